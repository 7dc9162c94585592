# desklets_component_library(<target> <install component>)
#
# A component library exports its one entry point and nothing else: compiled with hidden
# visibility, and linked with a version script that keeps even the template instantiations of
# the standard library (which its headers mark visible) out of the dynamic symbol table.
# Installed beside the other libraries, in a folder of its own, to be loaded by path, in the
# install component (and so the package) of the public library of the same subsystem.

set(_desklets_entry_point_map "${CMAKE_CURRENT_LIST_DIR}/entry_point.map")

function(desklets_component_library target component)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${_desklets_entry_point_map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_desklets_entry_point_map}")
  install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/desklets" COMPONENT ${component})
  desklets_check_exports(${target} ONLY DeskletsComponentLibrary)
endfunction()

# desklets_check_exports(<target> ONLY <symbol> | NAMESPACE <namespace>)
# A test that reads the built library's dynamic symbol table (nm -D --defined-only).
function(desklets_check_exports target kind value)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME ${target}_exports
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}> -D${kind}=${value}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
endfunction()
