# The layer check on a small tree of its own, with faults planted among files that keep to their
# layers: it must fail, name every planted fault and nothing else.
#   cmake -DWORK=<empty folder to write the tree in> -P run.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED WORK)
  message(FATAL_ERROR "run.cmake: WORK is not set")
endif()
file(REMOVE_RECURSE "${WORK}")

# path, then its lines joined with "|"
set(tree
  "platform/text.h|#include <string>"
  "platform/text.cpp|#include \"text.h\"|#include \"platform/text.h\""
  "host/site.h|#include \"platform/text.h\""
  "host/qt/widget.h|#include <QWidget>|#include \"host/site.h\""
  "digest/include/desklets/sealtext.h|#include <desklets/export.h>"
  "digest/engine.h|#include <cstdint>"
  "digest/engine.cpp|#include \"engine.h\"|#include \"../platform/text.h\"|#include <desklets/sealtext.h>"
  "bindings/python/module.cpp|#include <desklets/sealtext.h>|#include <pybind11/pybind11.h>"
  # A build tree inside the source tree is not read.
  "build/CMakeCache.txt|"
  "build/moc_widget.cpp|#include <QWidget>|#include \"host/qt/widget.h\""
  # The faults.
  "platform/locale.cpp|#include <QLocale>"
  "digest/md5.cpp|#include \"host/site.h\""
  "digest/batch.cpp|  #  include \"../host/site.h\""
  "host/form.cpp|#include \"host/qt/widget.h\""
  "bindings/python/digest.cpp|#include \"digest/engine.h\""
  "stray/tool.cpp|#include <string>")
set(expected
  "platform/locale.cpp: includes Qt \\(QLocale\\), and platform is not built on Qt"
  "digest/md5.cpp: includes host/site.h \\(host\\), which digest does not build on"
  "digest/batch.cpp: includes host/site.h \\(host\\), which digest does not build on"
  "host/form.cpp: includes host/qt/widget.h \\(host/qt\\), which host does not build on"
  "bindings/python/digest.cpp: includes digest/engine.h \\(digest\\), which bindings/python does not build on"
  "stray/tool.cpp: lies in no layer")
foreach(entry IN LISTS tree)
  string(REPLACE "|" ";" entry "${entry}")
  list(POP_FRONT entry path)
  list(JOIN entry "\n" text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK} -P "${CMAKE_CURRENT_LIST_DIR}/../../CheckLayers.cmake"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
if(NOT failed)
  message(FATAL_ERROR "the check passed a tree with faults:\n${out}")
endif()
set(missed "")
foreach(fault IN LISTS expected)
  if(NOT out MATCHES "${fault}")
    string(APPEND missed "\n  ${fault}")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT out MATCHES "[^0-9]${count} includes outside their layers:")
  string(APPEND missed "\n  (exactly ${count} faults)")
endif()
if(missed)
  message(FATAL_ERROR "the check did not report:${missed}\nIt said:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the check named the ${count} planted faults and nothing else")
