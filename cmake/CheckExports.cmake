# cmake -DNM=nm -DLIBRARY=lib.so [-DONLY=symbol | -DNAMESPACE=ns] -P CheckExports.cmake
#
# Fails unless every symbol the shared library defines in its dynamic symbol table is ONLY, or
# belongs to NAMESPACE (demangled, so that typeinfo and vtables of its classes count too) and is
# not one of its private parts (a class named Private, a lambda, the anonymous namespace).
foreach(var NM LIBRARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckExports.cmake: ${var} is not set")
  endif()
endforeach()
execute_process(COMMAND "${NM}" -D -C --defined-only --format=posix "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(strays "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # POSIX format: name, type, value, size; the name is what comes before " <type> <value>".
  string(REGEX MATCH " ([A-Za-z]) [0-9a-f]+( [0-9a-f]+)?$" tail "${line}")
  set(type "${CMAKE_MATCH_1}")
  string(REGEX REPLACE " [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$" "" name "${line}")
  # Lower case is a local symbol (the sanitizers keep some typeinfo so), except u, v and w.
  if(type MATCHES "^[a-tx-z]$")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(DEFINED ONLY)
    if(NOT name STREQUAL ONLY)
      list(APPEND strays "${name}")
    endif()
  elseif(NOT name MATCHES "${NAMESPACE}::")
    list(APPEND strays "${name}")
  elseif(name MATCHES "::Private([^A-Za-z0-9_]|$)|\\{lambda|anonymous namespace")
    # Within the namespace, what only the library's own code uses: the private classes behind
    # the public ones (their typeinfo and vtables), lambdas, the anonymous namespace.
    list(APPEND strays "${name}")
  endif()
endforeach()
if(strays)
  list(JOIN strays "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports more than it should:\n  ${shown}")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
message(STATUS "${LIBRARY}: ${count} exported symbols, all expected")
