# Every package's description as CPack reads it back from CPackConfig.cmake, against the one the
# packaging gave (a file per component, written as given): the same text, a summary line and a
# paragraph, and CPackConfig.cmake read without a warning (an unescaped quote ends the value early
# and makes CMake warn).
#   cmake -DCONFIG=<build>/CPackConfig.cmake -DEXPECTED=<build>/package_descriptions -P run.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -DCONFIG=${CONFIG} -P "${CMAKE_CURRENT_LIST_DIR}/read.cmake"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed OR NOT err STREQUAL "")
  message(FATAL_ERROR "CPackConfig.cmake is not read cleanly:\n${err}")
endif()

include("${CONFIG}")
file(GLOB given RELATIVE "${EXPECTED}" "${EXPECTED}/*.txt")
list(LENGTH given count)
if(count LESS 5)
  message(FATAL_ERROR "only ${count} package descriptions in ${EXPECTED}")
endif()
set(failures "")
foreach(file IN LISTS given)
  string(REGEX REPLACE "\\.txt$" "" component "${file}")
  string(TOUPPER "${component}" upper)
  file(READ "${EXPECTED}/${file}" expected)
  set(read "${CPACK_COMPONENT_${upper}_DESCRIPTION}")
  if(NOT read STREQUAL expected)
    string(APPEND failures "${component}: CPack reads\n  ${read}\nwhere the packaging gave\n  ${expected}\n")
  elseif(NOT read MATCHES "^[^\n]+\n[^\n]+$")
    string(APPEND failures "${component}: not a summary line and a paragraph:\n  ${read}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${count} package descriptions read back whole")
