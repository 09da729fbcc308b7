# Installation, in three components that become the three Debian packages:
#   runtime      the program, its compressed manual page          (tessary)
#   library      the shared library, when built                   (libtessary1)
#   development  the headers, the static library, the .so link
#                and the CMake package                            (libtessary-dev)
# Each package carries its copyright file and its Debian changelog under
# share/doc/<package>/.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

find_program(TESSARY_GZIP gzip REQUIRED)
# Compressed as Debian compresses: best ratio, no name or time stamp.
function(tessary_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TESSARY_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(TESSARY_PACKAGING ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${TESSARY_PACKAGING})
tessary_gzip(${CMAKE_CURRENT_SOURCE_DIR}/docs/tessary.1 ${TESSARY_PACKAGING}/tessary.1.gz)
tessary_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
  ${TESSARY_PACKAGING}/changelog.Debian.gz)
add_custom_target(tessary_compressed_docs ALL
  DEPENDS ${TESSARY_PACKAGING}/tessary.1.gz ${TESSARY_PACKAGING}/changelog.Debian.gz)

set(TESSARY_PACKAGE_runtime tessary)
set(TESSARY_PACKAGE_library libtessary${PROJECT_VERSION_MAJOR})
set(TESSARY_PACKAGE_development libtessary-dev)
set(TESSARY_COMPONENTS runtime development)
if(BUILD_SHARED_LIBS)
  list(APPEND TESSARY_COMPONENTS library)
endif()
# The lintian overrides of each package, with their reasons, are in
# packaging/<component>/lintian-overrides.
foreach(component IN LISTS TESSARY_COMPONENTS)
  set(package ${TESSARY_PACKAGE_${component}})
  install(FILES packaging/copyright ${TESSARY_PACKAGING}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES packaging/${component}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component})
endforeach()

install(TARGETS tessary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${TESSARY_PACKAGING}/tessary.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT runtime)

install(TARGETS tessary_core tessary_output tessary_deep tessary_report EXPORT TessaryTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(BUILD_SHARED_LIBS)
  install(TARGETS tessary_shared EXPORT TessaryTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
      NAMELINK_COMPONENT development)
endif()
install(DIRECTORY include/tessary ${TESSARY_GENERATED_INCLUDE}/tessary
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT TessaryTargets NAMESPACE Tessary:: FILE TessaryTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tessary COMPONENT development)
configure_package_config_file(cmake/TessaryConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TessaryConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tessary)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TessaryConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TessaryConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/TessaryConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tessary COMPONENT development)

# cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr and
# -DBUILD_SHARED_LIBS=ON (tests/packaging/run.sh does so) makes the three
# packages; without the shared library, the two others.
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR "The Tessary developers")
set(CPACK_PACKAGE_CONTACT "The Tessary developers <maintainers@users.noreply.c-seed-8b8959b9.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TESSARY_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(TESSARY_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

set(TESSARY_DESCRIPTION_TAIL
"ICM files describe connector and cable models: a header, a family with its\n\
model list, models with tree or nodal path descriptions, pin maps, node maps,\n\
and sections of RLGC matrices or S-parameter references.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TESSARY_PACKAGE_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"checker for IBIS ICM interconnect model files\n\
Tessary reads an IBIS ICM (interconnect model) file of version 1.0 or 1.1\n\
and reports every finding as a diagnostic with its line and column, then a\n\
count line and an exit status that says whether any error was found.\n\
Model authors run it before they publish a model.\n\
\n\
${TESSARY_DESCRIPTION_TAIL}")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${TESSARY_PACKAGE_library})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# dpkg's ldconfig trigger rebuilds the dynamic linker's cache (CPack also
# writes maintainer scripts that call ldconfig; see the lintian overrides).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/library/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"library for checking IBIS ICM interconnect model files\n\
The Tessary library checks an IBIS ICM file, from memory or from a path,\n\
and returns its diagnostics, their counts and an exit status, exactly as\n\
the tessary program reports them.  Calls may run on several threads.\n\
\n\
${TESSARY_DESCRIPTION_TAIL}\n\
\n\
This package contains the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TESSARY_PACKAGE_development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"library for checking IBIS ICM interconnect model files - development files\n\
The Tessary library checks an IBIS ICM file, from memory or from a path,\n\
and returns its diagnostics, their counts and an exit status, exactly as\n\
the tessary program reports them.\n\
\n\
This package contains the C++ headers, the static library and the CMake\n\
package (find_package(Tessary)).")
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${TESSARY_PACKAGE_library} (= ${TESSARY_DEB_VERSION})")
endif()
include(CPack)
