# The layers of the source tree, as cmake/CheckLayers.cmake holds every C and C++ file to them.
#
# A layer is a folder (or one file) of the tree; a file belongs to the longest layer its path
# starts with. Each row names the layers it builds on directly: a file may include the files of
# its own layer and of every layer it builds on, directly or through others, and no other file of
# the tree. QT: the layer may include Qt's headers; a layer without it can build on none that has it.
#
#   layer                           builds on                                              Qt
set(DESKLETS_LAYERS
  "platform                        |                                                       |"
  "platform/tests                  | platform                                              |"
  "test_support                    |                                                       |"
  "test_support/qt_test_main.cpp   | test_support                                          | QT"
  "test_support/accessibility.h    | test_support                                          | QT"
  # The control host contract, the reference host and the Qt hosts.
  "host                            | platform                                              |"
  "host/memory                     | host                                                  |"
  "host/tests                      | host/memory gauge field                               |"
  "host/qtgui                      | host                                                  | QT"
  "host/qt                         | host/qtgui                                            | QT"
  "host/qt/tests                   | host/qt gauge field test_support/accessibility.h      | QT"
  "host/quick                      | host/qtgui                                            | QT"
  "host/quick/tests                | host/quick host/qt host/memory gauge field            | QT"
  # The controls: written once against the host contract, shown on any host.
  "gauge/art                       |                                                       |"
  "gauge/art/tests                 | gauge/art test_support                                |"
  "gauge                           | host gauge/art                                        |"
  "gauge/tests                     | gauge host/memory test_support                        |"
  "field/art                       |                                                       |"
  "field/art/tests                 | field/art test_support                                |"
  "field                           | host field/art                                        |"
  "field/tests                     | field host/memory test_support                        |"
  # The digest: the platform only, never a host or Qt.
  "digest/include                  |                                                       |"
  "digest                          | platform digest/include                               |"
  "digest/tests                    | digest platform/tests                                 |"
  # The faces on Qt.
  "widgets/include                 |                                                       | QT"
  "widgets/core                    | host/qtgui gauge field                                | QT"
  "widgets                         | widgets/core host/qt widgets/include                  | QT"
  "widgets/tests                   | widgets/include gauge field test_support/accessibility.h | QT"
  "qml                             | host/quick widgets/core                               | QT"
  "qml/tests                       | test_support/accessibility.h                          | QT"
  # The programs and the bindings.
  "tools/sealtext                  | digest                                                |"
  "tools/sealtext/tests            | digest/tests                                          |"
  "tools/artgen                    |                                                       |"
  "tools/walkthrough               | host/memory gauge field                               |"
  "tools/walkthrough/tests         | tools/walkthrough host/qt host/quick test_support     | QT"
  "tools/demo                      | host/qt gauge field                                   | QT"
  "tools/demo/tests                | tools/demo test_support                               | QT"
  "bindings/python                 | digest/include                                        |"
  "bindings/postgres               | digest/include                                        |"
  # Benchmarks, fuzz targets and the examples of the installed package.
  "bench                           | digest host/qt gauge field widgets/include            | QT"
  "fuzz                            | digest/tests host                                     |"
  "examples                        | digest/include widgets/include                        | QT"
)

# Where an include in angle brackets (<desklets/sealtext.h>) is looked for in the tree: the
# public headers' roots. Anything else in angle brackets is outside the tree.
set(DESKLETS_LAYER_INCLUDE_ROOTS digest/include widgets/include)
