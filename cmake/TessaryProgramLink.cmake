# How the command-line program (and the floor program measured beside it) is
# linked: tessary_link_as_program(<target>) gives a target the link options
# that make a run over a small file start and end quickly.
#
# Most of the time of such a run goes to starting the process: loading the
# shared C and C++ libraries, binding their symbols and fixing up pointers.
# So, where the toolchain can, the program carries all of its libraries
# (-static-pie): the kernel maps one file and the program fixes up its own
# pointers, with no loader run before main.  It stays position-independent
# (its addresses change from run to run as a shared-library build's do), and
# unlike a plain -static link it keeps the sorted index of its unwind tables,
# so the first exception thrown costs a look-up, not a sort of every frame
# description of the program.  The program names no other library at run
# time: no user or host look-ups, no loaded modules, only the "C" locale.
#
# TESSARY_STATIC_PROGRAM=OFF keeps the C library shared (as Debian's package
# does, so that the program takes the system's updates of it); the C++
# runtime is then still carried by the program.  The sanitizer and fuzzer
# builds link as their runtimes need and are left alone.
include(CheckLinkerFlag)
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

option(TESSARY_STATIC_PROGRAM
  "Link the tessary program with every library it uses (static-pie), for a quicker start" ON)

set(TESSARY_PROGRAM_LINK_OPTIONS)
# The loader (or the program itself) fixes up the program's pointers into its
# own tables at every start; packed, the list of fix-ups is a few hundred
# bytes to read instead of some 90 KB.
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TESSARY_LINKER_PACKS_RELOCATIONS)
if(TESSARY_LINKER_PACKS_RELOCATIONS)
  list(APPEND TESSARY_PROGRAM_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
endif()
if(NOT TESSARY_SANITIZE AND NOT TESSARY_FUZZ)
  # Left out: the functions and tables the program never reaches (a quarter
  # of its code and of the tables fixed up at every start).
  check_linker_flag(CXX "-Wl,--gc-sections" TESSARY_LINKER_COLLECTS_SECTIONS)
  if(TESSARY_LINKER_COLLECTS_SECTIONS)
    list(APPEND TESSARY_PROGRAM_LINK_OPTIONS -Wl,--gc-sections)
  endif()

  set(TESSARY_PROGRAM_IS_STATIC OFF)
  if(TESSARY_STATIC_PROGRAM)
    # The libraries' objects are built as the compiler builds them by default;
    # a static-pie link needs them position-independent.
    check_cxx_source_compiles("
      #if !defined(__PIE__) && !defined(__pie__)
      #error not position-independent by default
      #endif
      int main() { return 0; }" TESSARY_COMPILER_MAKES_PIE)
    if(TESSARY_COMPILER_MAKES_PIE)
      # Linked so, a program must start, fix up a table of pointers, run a
      # second thread under a lock and catch an exception; where the static
      # C library, its start-up code or the linker cannot do one of these the
      # program keeps the shared C library.
      set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie ${TESSARY_PROGRAM_LINK_OPTIONS})
      set(CMAKE_REQUIRED_LIBRARIES Threads::Threads)
      check_cxx_source_runs("
        #include <mutex>
        #include <stdexcept>
        #include <thread>
        namespace {
        const char* const words[] = {\"one\", \"two\"};
        std::mutex lock;
        int count = 0;
        }
        int main() {
          std::thread worker([] { std::lock_guard<std::mutex> hold(lock); ++count; });
          worker.join();
          try {
            throw std::runtime_error(words[1]);
          } catch (const std::exception& e) {
            return count == 1 && e.what()[0] == 't' && words[0][0] == 'o' ? 0 : 1;
          }
          return 1;
        }" TESSARY_LINKER_MAKES_STATIC_PIE)
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
      unset(CMAKE_REQUIRED_LIBRARIES)
      if(TESSARY_LINKER_MAKES_STATIC_PIE)
        set(TESSARY_PROGRAM_IS_STATIC ON)
        list(APPEND TESSARY_PROGRAM_LINK_OPTIONS -static-pie)
      endif()
    endif()
  endif()
  # Otherwise the program still carries the C++ runtime: binding the symbols
  # of the shared one takes a good part of a small file's run.
  if(NOT TESSARY_PROGRAM_IS_STATIC AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TESSARY_PROGRAM_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  endif()
endif()

function(tessary_link_as_program target)
  target_link_options(${target} PRIVATE ${TESSARY_PROGRAM_LINK_OPTIONS})
endfunction()
