// The demo: a progress bar and two edit fields on a real Qt form, with the events the host
// receives in a log pane, and form files to open and save.
//
//   demo [--quick] [--form FILE] [--screenshot FILE] [--save-form FILE] [--trace] [--quit-after-show]
//
// With a display it opens the window. Without one (neither DISPLAY nor WAYLAND_DISPLAY set) it
// runs on Qt's offscreen platform, writes the window and its message boxes to PNG files and
// says where; so does --screenshot with a display.
#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>

#include "tools/demo/run.h"

namespace {

// Two notes Qt prints on a machine without a desktop session, which say nothing about the demo.
void QuietAboutNoDesktop(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set") ||
      message == "This plugin does not support propagateSizeHints()")
    return;
  qt_message_output(type, context, message);
}

void NameTheApplication() {
  QCoreApplication::setApplicationName("Desklets demo");
  QCoreApplication::setApplicationVersion(DESKLETS_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) makes a write fail with "File too large", which the demo reports
  // naming the file, instead of killing it without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  demo::Options options;
  // The options are read before any window system is reached, so that --help, --version and a
  // wrong option work without a display. They are read with no application object: one made
  // and destroyed here would take Qt's accessibility factories with it (Qt Quick's among them),
  // and the real application would show a reader nothing. Only --help, --version and a wrong
  // option, which end the demo, get an application of their own to print with.
  QStringList arguments;
  for (int k = 0; k < argc; ++k) arguments << QString::fromLocal8Bit(argv[k]);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "A progress bar and two edit fields on the Qt host, with the events their host receives.\n"
      "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the demo runs on Qt's offscreen\n"
      "platform: it shows a sample state (or the form given), writes the window and each message box\n"
      "to PNG files, prints their paths and what they show, and exits.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"form", "Load the form file <file> at start.", "file"});
  parser.addOption({"screenshot",
                    "Show a sample state (or the form given with --form), save the window as PNG <file> "
                    "and each message box beside it (<file>-message.png), print what they show, quit. "
                    "Message boxes are answered by the demo.",
                    "file"});
  parser.addOption({"save-form",
                    "Show a sample state (or the form given with --form), save it as the form file <file>, "
                    "say where, quit (after writing the pictures when --screenshot is given).",
                    "file"});
  parser.addOption({"trace", "Add the host's low-level trace to the event log."});
  parser.addOption({"quit-after-show", "Quit as soon as the window is on the screen, saying where it opened."});
  parser.addOption({"quick", "The same window on Qt Quick, made of the QML module Desklets (no form files)."});
  if (!parser.parse(arguments) || parser.isSet("help") || parser.isSet("help-all") || parser.isSet("version")) {
    QCoreApplication application(argc, argv);
    NameTheApplication();
    parser.process(application);  // prints the help, the version or the error, and exits
    return 1;
  }
  options.form = parser.value("form");
  options.screenshot = parser.value("screenshot");
  options.saveForm = parser.value("save-form");
  options.trace = parser.isSet("trace");
  options.quitAfterShow = parser.isSet("quit-after-show");
  options.quick = parser.isSet("quick");
  if (!demo::HasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietAboutNoDesktop);
  QApplication app(argc, argv);
  NameTheApplication();
  return demo::Run(options, stdout, stderr);
}
