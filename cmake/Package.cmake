# The installed package: the CMake package Desklets with Desklets::Widgets and
# Desklets::Sealtext, pkg-config files beside it, and a Debian package of it all through CPack.

include(CMakePackageConfigHelpers)

set(DESKLETS_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Desklets")

install(EXPORT DeskletsTargets NAMESPACE Desklets:: DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}"
        COMPONENT Development)
configure_package_config_file(cmake/DeskletsConfig.cmake.in "${PROJECT_BINARY_DIR}/DeskletsConfig.cmake"
                              INSTALL_DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}")
# SameMajorVersion: a request for 0.2 is met by 0.2 and any later 0.x, never by 1.0, and a request
# for a later version than this one is not met.
set(DESKLETS_VERSION_COMPATIBILITY SameMajorVersion)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake"
                                 COMPATIBILITY ${DESKLETS_VERSION_COMPATIBILITY})
add_test(NAME package_version
         COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/cmake/tests/package_version
                 -B ${PROJECT_BINARY_DIR}/package_version_test
                 -DTHIS_VERSION_FILE=${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake
                 -DCOMPATIBILITY=${DESKLETS_VERSION_COMPATIBILITY})
install(FILES "${PROJECT_BINARY_DIR}/DeskletsConfig.cmake" "${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake"
        DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}" COMPONENT Development)

# The files find their prefix from where they lie, so that an installation can move.
file(RELATIVE_PATH DESKLETS_PC_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
foreach(pc desklets-widgets desklets-sealtext)
  configure_file(cmake/${pc}.pc.in "${PROJECT_BINARY_DIR}/${pc}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT Development)
endforeach()

# The sealtext command and its manual page.
install(TARGETS sealtext RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES tools/sealtext/sealtext.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)

set(CPACK_PACKAGE_NAME desklets)
# The package installs where the build was configured to (-DCMAKE_INSTALL_PREFIX=/usr for a
# Debian package), so that the paths in the pkg-config files and the plugin folder hold.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_VENDOR "Desklets developers")
set(CPACK_PACKAGE_CONTACT "Desklets developers <desklets@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Progress bar and inline edit field widgets for Qt 6, and Sealtext digests")
set(CPACK_PACKAGE_DESCRIPTION
    "A progress bar drawn from pictures and an inline edit field as Qt 6 widgets, with a Qt Designer plugin, the component libraries Gaugekit, Fieldkit and Sealtext, and the sealtext command.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The package's run-time dependencies, as dpkg-shlibdeps finds them from the installed binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Building against the package needs the Qt development files as well.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-base-dev")
if(DESKLETS_PYTHON_VERSION)
  # The Python module is built for one Python version; sealtext.dask needs Dask with distributed.
  string(REPLACE "." ";" python_version "${DESKLETS_PYTHON_VERSION}")
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next_minor "${python_minor} + 1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "python3 (>= ${python_major}.${python_minor}), python3 (<< ${python_major}.${python_next_minor})")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${CPACK_DEBIAN_PACKAGE_SUGGESTS}, python3-dask, python3-distributed")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
