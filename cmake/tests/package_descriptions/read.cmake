# Reads CPackConfig.cmake as cpack does, so that whatever CMake says about it is seen.
include("${CONFIG}")
