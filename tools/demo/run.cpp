/*
 * Runs the demo once the options are read, on either the Widgets window or the Qt Quick one, and
 * decides whether a person drives it or it runs on its own. On its own (an offscreen platform,
 * --screenshot, --save-form or --quit-after-show), the demo answers the message boxes itself,
 * shows a sample state or the given form, then writes the window and each box as PNG files and
 * prints a text description. Failures go to the error stream, prefixed "demo: ", with exit status
 * 1. A run driven by a person returns whatever Qt's event loop returns.
 */
#include "tools/demo/run.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImageWriter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <vector>

#include "host/qtgui/whole_file.h"
#include "tools/demo/demo_window.h"
#include "tools/demo/quick/quick_demo.h"
#include "tools/demo/sample.h"

namespace demo {

namespace {

// Each line is flushed at once, so output and error lines interleave in the order they were
// printed, even through pipes.
void Print(std::FILE* to, const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), to);
  std::fflush(to);
}

// "minimal" counts too: like "offscreen", it puts nothing on a real screen.
bool OnOffscreenPlatform() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

// Writes a picture whole or not at all, a full disk among the causes; gives the cause when it
// cannot.
QString WritePng(const QImage& image, const QString& path) {
  // The PNG is encoded in memory first, so an encoding failure creates no file and only a finished
  // image reaches WriteWhole.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return writer.errorString();
  return host::qtgui::WriteWhole(path, png);
}

// The boxes' pictures go beside the window's: shot.png, shot-message.png, shot-message-2.png...
QString BoxPath(const QString& windowPath, std::size_t index) {
  // For example, "shot.PNG" with index 0 gives "shot-message.png" and with index 1 gives
  // "shot-message-2.png". A path without .png, such as "shot", keeps its whole name as the stem.
  QString stem = windowPath;
  if (stem.endsWith(".png", Qt::CaseInsensitive)) stem.chop(4);
  return stem + (index == 0 ? QString("-message.png") : QString("-message-%1.png").arg(index + 1));
}

// How long the window system may take to show the window: as long as Qt's own tests give it.
constexpr int kExposeTimeoutMs = 5000;

// Polls every 10 ms inside a local event loop, so the window system's events keep being handled
// while waiting. Gives false for a null window or when 5000 ms pass unexposed, and skips the loop
// if the window is already exposed.
bool WaitUntilExposed(QWindow* handle) {
  if (handle == nullptr) return false;
  const QDeadlineTimer deadline(kExposeTimeoutMs);
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (handle->isExposed() || deadline.hasExpired()) loop.quit();
  });
  look.start(10);
  if (!handle->isExposed()) loop.exec();
  return handle->isExposed();
}

int ReportOpened(QWindow* window, std::FILE* out, std::FILE* err) {
  const QString platform = QGuiApplication::platformName();
  if (!WaitUntilExposed(window)) {
    Print(err, "demo: the window did not appear on Qt platform " + platform);
    return 1;
  }
  // Names WAYLAND_DISPLAY on the wayland platform and DISPLAY on any other; an empty value is left
  // out of the message.
  const QString display = qEnvironmentVariable(platform == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
  Print(out, QString("The window opened on Qt platform %1%2, %3 x %4; closing it as asked.")
                 .arg(platform, display.isEmpty() ? QString() : " (display " + display + ")")
                 .arg(window->width())
                 .arg(window->height()));
  return 0;
}

// The window's picture and each box's, with what the window shows.
struct Shown {
  QImage window;
  // A reference to the window's own list, so a Shown must not outlive the window whose boxes it
  // names.
  const std::vector<ShownBox>& boxes;
  QStringList described;
};

int WritePictures(const Shown& shown, const Options& options, std::FILE* out, std::FILE* err) {
  QString path = options.screenshot;
  if (path.isEmpty()) {
    // With no --screenshot path, the pictures go into a new temporary folder that is kept after
    // exit, since the printed paths point into it.
    QTemporaryDir dir(QDir::temp().filePath("desklets-demo-XXXXXX"));
    if (!dir.isValid()) {
      Print(err, "demo: cannot make a folder for the pictures in " + QDir::tempPath() + ": " + dir.errorString());
      return 1;
    }
    dir.setAutoRemove(false);
    path = dir.filePath("demo.png");
  }
  std::vector<std::pair<QString, QImage>> pictures{{path, shown.window}};
  // pictures[0] is the window and box i sits at pictures[i + 1]; the report below relies on this
  // layout.
  for (std::size_t i = 0; i < shown.boxes.size(); ++i) pictures.emplace_back(BoxPath(path, i), shown.boxes[i].picture);
  // Stops at the first failed write; files already written stay on disk.
  for (const auto& [to, image] : pictures)
    if (const QString why = WritePng(image, to); !why.isEmpty()) {
      Print(err, "demo: cannot write " + to + ": " + why);
      return 1;
    }

  if (OnOffscreenPlatform())
    Print(out, HasDisplay() ? "The demo ran on Qt's offscreen platform."
                            : "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the demo ran on Qt's "
                              "offscreen platform.");
  Print(out, "The window: " + path);
  for (const QString& line : shown.described) Print(out, "  " + line);
  for (std::size_t i = 0; i < shown.boxes.size(); ++i) {
    const ShownBox& box = shown.boxes[i];
    Print(out, "A message box: " + pictures[i + 1].first);
    Print(out, QString("  titled \"%1\", saying \"%2\", after %3; answered %4")
                   .arg(box.title, box.text, box.after, box.answer));
  }
  if (shown.boxes.empty()) Print(out, "No message box came up.");
  return 0;
}

// Any one of these means no person is expected to answer a box.
bool OnItsOwn(const Options& options) {
  return OnOffscreenPlatform() || !options.screenshot.isEmpty() || !options.saveForm.isEmpty() || options.quitAfterShow;
}

// The same window on Qt Quick, from the QML module Desklets.
int RunQuick(const Options& options, std::FILE* out, std::FILE* err) {
  // These checks come before anything is made, so a wrong combination fails without opening a
  // window.
  if (!options.form.isEmpty() || !options.saveForm.isEmpty()) {
    Print(err, "demo: form files are opened and saved on the Widgets window only; leave out --quick");
    return 1;
  }
  QuickDemo demo(QStringLiteral(DESKLETS_QML_IMPORT_PATH));
  if (OnItsOwn(options)) demo.AnswerBoxesOnItsOwn();
  if (const QString failure = demo.Load(); !failure.isEmpty()) {
    Print(err, "demo: " + failure);
    return 1;
  }
  demo.window()->show();
  demo.window()->requestActivate();
  if (options.quitAfterShow) return ReportOpened(demo.window(), out, err);
  if (!OnItsOwn(options)) return QApplication::exec();
  // The sample's clicks and key presses are sent only once the window is exposed.
  if (!WaitUntilExposed(demo.window())) {
    Print(err, "demo: the window did not appear on Qt platform " + QGuiApplication::platformName());
    return 1;
  }
  ShowSample(demo);
  return WritePictures({demo.window()->grabWindow(), demo.boxes(), demo.Describe()}, options, out, err);
}

}  // namespace

bool HasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

int Run(const Options& options, std::FILE* out, std::FILE* err) {
  if (options.quick) return RunQuick(options, out, err);
  // Without a person at the window, nothing may wait for one.
  const bool onItsOwn = OnItsOwn(options);
  DemoWindow window(options.trace);
  // Boxes get AnswerWithDefaultButton's answer instead of running modally and waiting for a
  // person.
  if (onItsOwn) window.AnswerBoxesWith(AnswerWithDefaultButton);
  window.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  if (!options.form.isEmpty())
    if (const QString failure = window.LoadForm(options.form); !failure.isEmpty()) {
      Print(err, "demo: " + failure);
      return 1;
    }
  if (options.quitAfterShow) return ReportOpened(window.windowHandle(), out, err);
  if (!onItsOwn) return QApplication::exec();
  // A loaded form takes the place of the sample, so the sample runs only without --form.
  if (options.form.isEmpty()) ShowSample(window);
  if (!options.saveForm.isEmpty()) {
    if (const QString failure = window.SaveForm(options.saveForm); !failure.isEmpty()) {
      Print(err, "demo: " + failure);
      return 1;
    }
    Print(out, "The form: " + options.saveForm);
    // With --save-form alone the run ends here; with --screenshot as well, the pictures follow.
    if (options.screenshot.isEmpty()) return 0;
  }
  return WritePictures({window.grab().toImage(), window.boxes(), window.Describe()}, options, out, err);
}

}  // namespace demo
