# desklets_embed(<target> <namespace> <function> <file>)
#
# Compiles the bytes of <file> into <target> as
#   std::span<const std::uint8_t> <namespace>::<function>();
# The source is generated at build time by running this same file in script
# mode, so editing <file> rebuilds the target without a new configure step.

if(NOT CMAKE_SCRIPT_MODE_FILE)

set(_desklets_embed_script "${CMAKE_CURRENT_LIST_FILE}")

function(desklets_embed target namespace function file)
  get_filename_component(input "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${input}" OR IS_DIRECTORY "${input}")
    message(FATAL_ERROR "desklets_embed: '${input}' is not a file (target ${target})")
  endif()
  if(NOT namespace MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
    message(FATAL_ERROR "desklets_embed: '${namespace}' is not a C++ namespace name")
  endif()
  if(NOT function MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "desklets_embed: '${function}' is not a C++ function name")
  endif()

  string(REPLACE "::" "_" stem "${namespace}_${function}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embed/${stem}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}"
            "-DINPUT=${input}" "-DOUTPUT=${output}"
            "-DNAMESPACE=${namespace}" "-DFUNCTION=${function}"
            -P "${_desklets_embed_script}"
    DEPENDS "${input}" "${_desklets_embed_script}"
    COMMENT "Embedding ${file} as ${namespace}::${function}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

else()  # script mode: INPUT -> OUTPUT (.cpp)

foreach(var INPUT OUTPUT NAMESPACE FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Embed.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${INPUT}" OR IS_DIRECTORY "${INPUT}")
  message(FATAL_ERROR "Embed.cmake: cannot read '${INPUT}'")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")

if(size EQUAL 0)
  # A zero-length array is not C++.
  set(body "    return {};")
else()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n        " bytes "${bytes}")
  string(STRIP "${bytes}" bytes)
  set(body "    static constexpr std::uint8_t bytes[${size}] = {\n        ${bytes}\n    };\n    return bytes;")
endif()

get_filename_component(name "${INPUT}" NAME)
set(text "// Generated from ${name} (${size} bytes); do not edit.
#include <cstdint>
#include <span>

namespace ${NAMESPACE} {

std::span<const std::uint8_t> ${FUNCTION}();

std::span<const std::uint8_t> ${FUNCTION}()
{
${body}
}

}  // namespace ${NAMESPACE}
")
# Written beside the target and renamed, so an interrupted run leaves no half file.
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

endif()
