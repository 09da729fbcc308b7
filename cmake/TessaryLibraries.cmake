# The checker as libraries, from the sources in TESSARY_CORE_SOURCES.
#
# The sources are compiled once, position-independent and with every symbol
# hidden but the public API of include/tessary/ (marked TESSARY_EXPORT).
# From those objects come
#   tessary_core    the static library libtessary.a, always; the program, the
#                   tests and the tools link it;
#   tessary_shared  the shared library libtessary.so.1 (SONAME), when
#                   BUILD_SHARED_LIBS is ON: one configuration makes both.
# The installed CMake package calls the shared one Tessary::core when it was
# built, and the static one Tessary::core_static; without the shared library
# Tessary::core is the static one.

set(TESSARY_GENERATED_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/include)

# The tables that depend on the rules alone (the scanner's dispatch table, the
# parse loop's tables of both grammars) are derived by a program the build
# runs first, made of the rest of the core, and compiled in as data.
set(TESSARY_BUILT_TABLE_SOURCES src/scanner/built_dispatch.cpp src/grammar/built_tables.cpp)
list(FILTER TESSARY_CORE_SOURCES EXCLUDE REGEX "src/(scanner/built_dispatch|grammar/built_tables)\\.cpp$")
set(TESSARY_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(TESSARY_GENERATED_TABLES ${TESSARY_GENERATED_DIR}/rule_dispatch_data.inc
  ${TESSARY_GENERATED_DIR}/grammar_tables_data.inc)
set_source_files_properties(${TESSARY_GENERATED_TABLES} PROPERTIES HEADER_FILE_ONLY ON)

# Both object sets are compiled alike.
function(tessary_library_objects target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/include ${TESSARY_GENERATED_INCLUDE} ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()
add_library(tessary_objects OBJECT ${TESSARY_CORE_SOURCES})
tessary_library_objects(tessary_objects)
add_library(tessary_table_objects OBJECT ${TESSARY_BUILT_TABLE_SOURCES} ${TESSARY_GENERATED_TABLES})
tessary_library_objects(tessary_table_objects)
target_include_directories(tessary_table_objects PRIVATE ${TESSARY_GENERATED_DIR})
set(TESSARY_LIBRARY_OBJECTS $<TARGET_OBJECTS:tessary_objects> $<TARGET_OBJECTS:tessary_table_objects>)

add_executable(tessary_gen_tables tools/gen_tables.cpp tools/derive_tables.cpp
  $<TARGET_OBJECTS:tessary_objects>)
target_include_directories(tessary_gen_tables PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
  ${TESSARY_GENERATED_INCLUDE} ${CMAKE_CURRENT_SOURCE_DIR}/src)
add_custom_command(OUTPUT ${TESSARY_GENERATED_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSARY_GENERATED_DIR}
  COMMAND tessary_gen_tables ${TESSARY_GENERATED_TABLES}
  DEPENDS tessary_gen_tables
  COMMENT "Deriving the tables of the rules")

# The symbol that says "building the library": the same for both kinds, as
# they share their objects.
set_target_properties(tessary_objects tessary_table_objects PROPERTIES
  DEFINE_SYMBOL TESSARY_BUILDING_LIBRARY)
target_compile_definitions(tessary_objects PRIVATE TESSARY_BUILDING_LIBRARY)
target_compile_definitions(tessary_table_objects PRIVATE TESSARY_BUILDING_LIBRARY)
include(GenerateExportHeader)
generate_export_header(tessary_objects BASE_NAME tessary
  EXPORT_MACRO_NAME TESSARY_EXPORT
  DEFINE_NO_DEPRECATED
  EXPORT_FILE_NAME ${TESSARY_GENERATED_INCLUDE}/tessary/export.hpp)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/version.hpp.in
  ${TESSARY_GENERATED_INCLUDE}/tessary/version.hpp @ONLY)

# Include directories of a library made from the objects: include/ and the
# generated headers for every user; src/ inside this tree only, for the tests
# and tools that reach into the stages.
function(tessary_library_interface target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${TESSARY_GENERATED_INCLUDE}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/src>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tessary)
endfunction()

include(GNUInstallDirs)
add_library(tessary_core STATIC ${TESSARY_LIBRARY_OBJECTS})
tessary_library_interface(tessary_core)
add_library(Tessary::core_static ALIAS tessary_core)
# A program that links the static library uses the headers as if importing.
target_compile_definitions(tessary_core INTERFACE TESSARY_STATIC_DEFINE)

if(BUILD_SHARED_LIBS)
  add_library(tessary_shared SHARED ${TESSARY_LIBRARY_OBJECTS})
  tessary_library_interface(tessary_shared)
  set_target_properties(tessary_shared PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME core)
  # Only the names of the public API leave the library: the version script
  # also keeps in the instantiations of the standard library's templates.
  target_link_options(tessary_shared PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/cmake/tessary.map -Wl,--no-undefined)
  set_property(TARGET tessary_shared APPEND PROPERTY
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/tessary.map)
  add_library(Tessary::core ALIAS tessary_shared)
  set_target_properties(tessary_core PROPERTIES EXPORT_NAME core_static)
else()
  set_target_properties(tessary_core PROPERTIES EXPORT_NAME core)
  add_library(Tessary::core ALIAS tessary_core)
endif()
