// The main of the tests that need a QApplication. They run on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, so they need no display (test discovery included). Each test
// program compiles this file with its own TEST_APPLICATION_NAME: the title its message boxes show.
#include <QApplication>

#include <gtest/gtest.h>

#ifndef TEST_APPLICATION_NAME
#error "TEST_APPLICATION_NAME: the test program's application name, set by desklets_qt_tests()"
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(TEST_APPLICATION_NAME);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
