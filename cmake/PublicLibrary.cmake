# desklets_public_library(<target> <export name> <public header>...)
#
# A shared library that applications link: versioned with an SONAME, its public API marked with
# DESKLETS_EXPORT from the one generated header <desklets/export.h> (hidden visibility for the
# rest, and a version script for the standard library's instantiations, which its headers mark
# visible), installed with its headers and exported as Desklets::<export name>. The library goes
# in the install component <export name>Library, its headers and link in <export name>Development,
# its imported target in the export set Desklets<export name>Targets (one package component each,
# cmake/Package.cmake).

include(GenerateExportHeader)

set(_desklets_public_api_map "${CMAKE_CURRENT_LIST_DIR}/public_api.map")

set(DESKLETS_EXPORT_HEADER "${PROJECT_BINARY_DIR}/include/desklets/export.h")

function(desklets_public_library target export_name)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${export_name}
    # One export macro for every public library: the header decides on this symbol alone.
    DEFINE_SYMBOL DESKLETS_BUILDING_LIBRARY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${_desklets_public_api_map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_desklets_public_api_map}")
  get_property(generated GLOBAL PROPERTY DESKLETS_EXPORT_HEADER_GENERATED)
  if(NOT generated)
    # Installed by cmake/Package.cmake, with the development files that every other one needs.
    generate_export_header(${target} BASE_NAME DESKLETS EXPORT_FILE_NAME "${DESKLETS_EXPORT_HEADER}")
    set_property(GLOBAL PROPERTY DESKLETS_EXPORT_HEADER_GENERATED TRUE)
  endif()
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_17)
  desklets_check_exports(${target} NAMESPACE desklets)
  install(TARGETS ${target} EXPORT Desklets${export_name}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${export_name}Library
    NAMELINK_COMPONENT ${export_name}Development)
  install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desklets COMPONENT ${export_name}Development)
endfunction()
