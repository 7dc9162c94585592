# The installed package: the CMake package Desklets with the components Sealtext and Widgets,
# pkg-config files beside it, and Debian packages of it through CPack, one for each install
# component, so that a server that wants the digest installs no Qt:
#
#   install component    Debian package              what it holds
#   SealtextLibrary      libdesklets-sealtext0       libDeskletsSealtext, the component library Sealtext
#   SealtextCommand      sealtext                    the sealtext command and its manual page
#   Python               python3-sealtext            the Python package sealtext
#   Postgres             postgresql-<N>-sealtext     the PostgreSQL extension sealtext
#   SealtextDevelopment  libdesklets-sealtext-dev    <desklets/sealtext.h>, <desklets/export.h>, the
#                                                    CMake package with its Sealtext component, pkg-config
#   WidgetsLibrary       libdesklets-widgets0        libDeskletsWidgets, the component libraries Gaugekit
#                                                    and Fieldkit
#   Designer             desklets-designer           the Qt Designer plugin
#   WidgetsDevelopment   libdesklets-widgets-dev     <desklets/widgets.h>, the Widgets component, pkg-config
#   quick                qml6-module-desklets        the QML module
#
# `cmake --install` without --component installs them all, as before.

include(CMakePackageConfigHelpers)

set(DESKLETS_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Desklets")
# The components this build makes: Widgets only where Qt is.
set(desklets_components Sealtext)
if(TARGET DeskletsWidgets)
  list(APPEND desklets_components Widgets)
endif()

# One file of imported targets for each component of the CMake package, in the development
# component of its library; DeskletsConfig.cmake includes those that are asked for.
foreach(component IN LISTS desklets_components)
  install(EXPORT Desklets${component}Targets NAMESPACE Desklets:: DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}"
          COMPONENT ${component}Development)
endforeach()
configure_package_config_file(cmake/DeskletsConfig.cmake.in "${PROJECT_BINARY_DIR}/DeskletsConfig.cmake"
                              INSTALL_DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}")
# SameMajorVersion: a request for 0.2 is met by 0.2 and any later 0.x, never by 1.0, and a request
# for a later version than this one is not met.
set(DESKLETS_VERSION_COMPATIBILITY SameMajorVersion)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake"
                                 COMPATIBILITY ${DESKLETS_VERSION_COMPATIBILITY})
if(BUILD_TESTING)
  add_test(NAME package_version
           COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/cmake/tests/package_version
                   -B ${PROJECT_BINARY_DIR}/package_version_test
                   -DTHIS_VERSION_FILE=${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake
                   -DCOMPATIBILITY=${DESKLETS_VERSION_COMPATIBILITY})
endif()
# The package's files and the export header, which every public header includes, come with the
# digest's development files; the widgets' development package depends on those.
install(FILES "${PROJECT_BINARY_DIR}/DeskletsConfig.cmake" "${PROJECT_BINARY_DIR}/DeskletsConfigVersion.cmake"
        DESTINATION "${DESKLETS_INSTALL_CMAKEDIR}" COMPONENT SealtextDevelopment)
install(FILES "${DESKLETS_EXPORT_HEADER}" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desklets
        COMPONENT SealtextDevelopment)

# The files find their prefix from where they lie, so that an installation can move.
file(RELATIVE_PATH DESKLETS_PC_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
foreach(component IN LISTS desklets_components)
  string(TOLOWER "desklets-${component}" pc)
  configure_file(cmake/${pc}.pc.in "${PROJECT_BINARY_DIR}/${pc}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT ${component}Development)
endforeach()

# The components of the CMake package, installed into a prefix of their own the way the
# packages split them: Sealtext alone is found where Qt cannot be, Widgets needs its files.
if(BUILD_TESTING)
  add_test(NAME package_components
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DGENERATOR=${CMAKE_GENERATOR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/cmake/tests/package_components
                   -DBUILD_PROGRAM=$<NOT:$<BOOL:${DESKLETS_SANITIZE}>> -DWIDGETS=$<TARGET_EXISTS:DeskletsWidgets>
                   -P ${PROJECT_SOURCE_DIR}/cmake/tests/package_components/run.cmake)
endif()

# The sealtext command and its manual page.
install(TARGETS sealtext RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT SealtextCommand)
install(FILES tools/sealtext/sealtext.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT SealtextCommand)

# The Debian packages. CPack reads the values back from CPackConfig.cmake: written verbatim, a
# quote or a backslash in a description stays what it is.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME desklets)
# The packages install where the build was configured to (-DCMAKE_INSTALL_PREFIX=/usr for Debian
# packages), so that the paths in the pkg-config files and the plugin folder hold.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_VENDOR "Desklets developers")
set(CPACK_PACKAGE_CONTACT "Desklets developers <desklets@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Progress bar and inline edit field widgets for Qt 6, and Sealtext digests")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Each package's run-time dependencies, as dpkg-shlibdeps finds them from its binaries. A library
# of this project that another package links (libDeskletsSealtext in the extension, say) lies in
# no installed package: dpkg-shlibdeps finds it in the build tree, in the folders of every shared
# library the project builds, and the package depends on the library's package by the component
# dependencies below instead.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
function(desklets_shared_library_dirs out dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(dirs "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
      if(NOT output)
        get_target_property(output ${target} BINARY_DIR)
      endif()
      list(APPEND dirs "${output}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    desklets_shared_library_dirs(more "${subdir}")
    list(APPEND dirs ${more})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()
desklets_shared_library_dirs(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_SOURCE_DIR}")
# A component's DEPENDS become the package's Depends on that component's package at this version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

# desklets_package(<component> <package name> <description> [SECTION s] [DEPENDS component...]
#                  [DEBIAN_DEPENDS text] [RECOMMENDS text] [SUGGESTS text] [ENHANCES text])
# The Debian package of an install component; its description is a summary line and a paragraph.
function(desklets_package component name description)
  cmake_parse_arguments(PARSE_ARGV 3 package "" "SECTION;DEBIAN_DEPENDS;RECOMMENDS;SUGGESTS;ENHANCES" "DEPENDS")
  string(TOUPPER "${component}" upper)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${description}" PARENT_SCOPE)
  # The description as given, for the test package_descriptions to compare with what CPack reads.
  file(WRITE "${PROJECT_BINARY_DIR}/package_descriptions/${component}.txt" "${description}")
  set(CPACK_COMPONENT_${upper}_DEPENDS ${package_DEPENDS} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name} PARENT_SCOPE)
  foreach(field SECTION RECOMMENDS SUGGESTS ENHANCES)
    if(package_${field})
      set(CPACK_DEBIAN_${upper}_PACKAGE_${field} "${package_${field}}" PARENT_SCOPE)
    endif()
  endforeach()
  if(package_DEBIAN_DEPENDS)
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${package_DEBIAN_DEPENDS}" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE "${PROJECT_BINARY_DIR}/package_descriptions")
desklets_package(SealtextLibrary libdesklets-sealtext0
                 "Sealtext password digests: shared library\nThe digest library libDeskletsSealtext (digests, batches, Argon2id wrapping of stored digests) and the component library Sealtext. Needs no Qt.")
desklets_package(SealtextCommand sealtext
                 "Sealtext password digests: the sealtext command\nDigests passwords read from standard input, verifies one against a stored digest, audits stored digests and wraps them in Argon2id. Needs no Qt."
                 SECTION utils)
desklets_package(SealtextDevelopment libdesklets-sealtext-dev
                 "Sealtext password digests: development files\n<desklets/sealtext.h>, the CMake package Desklets with its component Sealtext (find_package(Desklets COMPONENTS Sealtext) needs no Qt) and desklets-sealtext.pc."
                 SECTION libdevel DEPENDS SealtextLibrary)
desklets_package(WidgetsLibrary libdesklets-widgets0
                 "Progress bar and inline edit field widgets for Qt 6: shared library\nlibDeskletsWidgets with GaugeletWidget and FieldletWidget, and the component libraries Gaugekit and Fieldkit.")
desklets_package(Designer desklets-designer
                 "Progress bar and inline edit field widgets for Qt 6: Qt Designer plugin\nBoth widgets under \"Desklets\" in Qt Designer's widget box."
                 SECTION devel DEPENDS WidgetsLibrary ENHANCES designer-qt6)
desklets_package(WidgetsDevelopment libdesklets-widgets-dev
                 "Progress bar and inline edit field widgets for Qt 6: development files\n<desklets/widgets.h>, the component Widgets of the CMake package Desklets and desklets-widgets.pc."
                 SECTION libdevel DEPENDS WidgetsLibrary SealtextDevelopment DEBIAN_DEPENDS qt6-base-dev)
# The QML module, where the QML module folder is: Qt Quick's own modules come as qml6-module-*.
desklets_package(quick qml6-module-desklets
                 "Progress bar and inline edit field for Qt Quick: QML module\nThe controls as QML types, for Qt 6 Quick applications."
                 SECTION libs)

if(DESKLETS_PYTHON_VERSION)
  # The module is built for one Python version; sealtext.dask needs Dask with distributed.
  string(REPLACE "." ";" python_version "${DESKLETS_PYTHON_VERSION}")
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next_minor "${python_minor} + 1")
  desklets_package(Python python3-sealtext
                   "Sealtext password digests: Python 3 module\nThe Python package sealtext (digests, verification, Argon2id wrapping), sealtext.dask for wrapping large files on a Dask cluster, and the adapters that log legacy users in and upgrade them: sealtext.django (password hashers and management commands) and sealtext.passlib (handlers). Needs no Qt."
                   SECTION python DEPENDS SealtextLibrary
                   DEBIAN_DEPENDS "python3 (>= ${python_major}.${python_minor}), python3 (<< ${python_major}.${python_next_minor})"
                   SUGGESTS "python3-dask, python3-distributed, python3-django, python3-passlib, python3-argon2")
endif()

if(TARGET sealtext_postgres)
  # postgresql-15-sealtext for PostgreSQL 15, as Debian names the extensions of each server version.
  execute_process(COMMAND "${PG_CONFIG}" --version OUTPUT_VARIABLE pg_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "[0-9]+" pg_major "${pg_version}")
  desklets_package(Postgres postgresql-${pg_major}-sealtext
                   "Sealtext password digests: PostgreSQL ${pg_major} extension\nThe extension sealtext: sealtext(), sealtext_verify() and sealtext_wrap() in SQL. Needs no Qt."
                   SECTION database DEPENDS SealtextLibrary DEBIAN_DEPENDS "postgresql-${pg_major}")
endif()

include(CPack)

# Every package's description as CPack reads it from CPackConfig.cmake: whole, and read without a
# warning.
add_test(NAME package_descriptions
         COMMAND ${CMAKE_COMMAND} -DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake
                 -DEXPECTED=${PROJECT_BINARY_DIR}/package_descriptions
                 -P ${PROJECT_SOURCE_DIR}/cmake/tests/package_descriptions/run.cmake)
