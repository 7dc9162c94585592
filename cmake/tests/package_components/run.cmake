# The components of the CMake package as the Debian packages split them: the build's install
# components go into prefixes of their own and an application asks for components there.
#   cmake -DBUILD_DIR=<build> -DGENERATOR=<generator> -DSOURCE_DIR=<this folder> [-DBUILD_PROGRAM=ON]
#         [-DWIDGETS=ON, the build made the widgets] -P run.cmake
set(work "${BUILD_DIR}/package_components_test")
file(REMOVE_RECURSE "${work}")
set(failures "")

function(install_components prefix)
  foreach(component IN LISTS ARGN)
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component ${component}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
    if(failed)
      message(FATAL_ERROR "cannot install ${component} into ${prefix}: ${err}")
    endif()
  endforeach()
endfunction()

# application(<name> <prefix> <found: TRUE|FALSE> <what found.txt must say, or the error> <cmake args>...)
function(application name prefix expected expect)
  set(dir "${work}/${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}"
                          "-DCMAKE_PREFIX_PATH=${prefix}" ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected AND failed)
    string(APPEND failures "${name}: not configured:\n${out}${err}\n")
  elseif(NOT expected AND NOT failed)
    string(APPEND failures "${name}: configured, which it must not\n")
  elseif(expected)
    file(READ "${dir}/found.txt" found)
    if(NOT found MATCHES "${expect}")
      string(APPEND failures "${name}: found \"${found}\", expected \"${expect}\"\n")
    endif()
  elseif(NOT "${out}${err}" MATCHES "${expect}")
    string(APPEND failures "${name}: failed without saying \"${expect}\":\n${err}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The digest's packages alone: Sealtext is found, and Qt is not even looked for.
set(digest "${work}/digest")
install_components("${digest}" SealtextLibrary SealtextDevelopment)
application(sealtext_without_qt "${digest}" TRUE "^Sealtext=TRUE;Widgets=;Qt6_DIR=$"
            "-DREQUEST=COMPONENTS|Sealtext" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON "-DBUILD_PROGRAM=${BUILD_PROGRAM}")
application(widgets_optional_not_installed "${digest}" TRUE "^Sealtext=TRUE;Widgets=FALSE;Qt6_DIR=$"
            "-DREQUEST=COMPONENTS|Sealtext|OPTIONAL_COMPONENTS|Widgets")
application(widgets_not_installed "${digest}" FALSE "components not found: Widgets \\(not installed\\)"
            "-DREQUEST=COMPONENTS|Widgets")
application(everything_not_installed "${digest}" FALSE "components not found: Widgets \\(not installed\\)")
application(unknown_component "${digest}" FALSE "Gaugelet \\(no such component\\)" "-DREQUEST=COMPONENTS|Gaugelet")
if(BUILD_PROGRAM AND NOT failures)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}/sealtext_without_qt" RESULT_VARIABLE failed
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    string(APPEND failures "the program over Desklets::Sealtext does not build:\n${out}${err}\n")
  else()
    execute_process(COMMAND "${work}/sealtext_without_qt/digest" RESULT_VARIABLE failed)
    if(failed)
      string(APPEND failures "the program over Desklets::Sealtext fails: ${failed}\n")
    endif()
  endif()
endif()

# With the widgets' packages too: no components is both, as it always was, with Qt; Widgets
# without Qt is not found.
if(WIDGETS)
  set(all "${work}/all")
  install_components("${all}" SealtextLibrary SealtextDevelopment WidgetsLibrary WidgetsDevelopment)
  application(everything "${all}" TRUE "^Sealtext=TRUE;Widgets=TRUE;Qt6_DIR=/")
  application(widgets_without_qt "${all}" FALSE "Qt6" "-DREQUEST=COMPONENTS|Widgets" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  application(sealtext_beside_widgets "${all}" TRUE "^Sealtext=TRUE;Widgets=;Qt6_DIR=$"
              "-DREQUEST=COMPONENTS|Sealtext" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE "${work}")
