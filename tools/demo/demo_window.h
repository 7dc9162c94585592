// The demo's window: a progress bar and two edit fields on a real Qt form, with the events
// their host receives in a log pane, and form files to open and save.
//
// The window is the host application of the controls: its handlers do what an application
// would do with them (the name field's caption follows the typed text; the number box and the
// slider show the bar's value as it really is after every attempt), and its log reads as one
// line for each event with its arguments. The host's low-level trace joins the log on request.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "host/qt/form.h"
#include "tools/demo/shown_box.h"

class QGroupBox;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace field {
class Fieldlet;
}
namespace gauge {
class Gaugelet;
}

namespace demo {

class DemoWindow : public QMainWindow {
 public:
  explicit DemoWindow(bool trace = false);
  ~DemoWindow() override;
  DemoWindow(const DemoWindow&) = delete;
  DemoWindow& operator=(const DemoWindow&) = delete;

  // Message boxes go through this; by default a person answers them (the box runs modally). An
  // answerer given here runs each box instead, giving what the box's exec() would and taking its
  // picture if it can, so that nothing waits for a person.
  using BoxAnswerer = std::function<int(QMessageBox& box, QImage& picture)>;
  void AnswerBoxesWith(BoxAnswerer answerer);
  const std::vector<ShownBox>& boxes() const { return boxes_; }

  // Loads or saves a form file. Gives back what went wrong, naming the file and the cause, or
  // nothing when it worked; a form that is not loaded changes nothing.
  QString LoadForm(const QString& path);
  QString SaveForm(const QString& path);
  // The same as the File menu does them: a failure also comes up in a warning box.
  void OpenForm(const QString& path);
  void SaveFormAs(const QString& path);

  // The bar's value set as the user sets it, with what came of it in the log.
  void SetBarValue(int value, const QString& how);

  // What the window shows, in a few lines of text.
  QStringList Describe() const;
  QStringList LogLines() const;

  host::qt::QtForm& form() { return form_; }
  host::qt::QtHost& host() { return host_; }
  gauge::Gaugelet& Bar() const;
  field::Fieldlet& Name() const;
  field::Fieldlet& Date() const;

  // The widgets the user works with, for tests.
  QGroupBox* barGroup() const { return barGroup_; }
  QGroupBox* fieldGroup() const { return fieldGroup_; }
  QSpinBox* numberBox() const { return numberBox_; }
  QSlider* slider() const { return slider_; }
  QPushButton* setButton() const { return setButton_; }
  QPushButton* refusedButton() const { return refusedButton_; }

  static constexpr int kRefusedValue = 150;
  static constexpr char16_t kNamePrompt[] = u"Click to type a name";

 private:
  QGroupBox* BarGroup();
  QGroupBox* FieldGroup();
  int ShowBox(QMessageBox& box);
  void Warn(const QString& title, const QString& text);
  void OnEvent(host::qt::QtControl& control, std::int32_t dispid, host::ByRefArgs args);
  QString DateText() const;  // the date field's date as the host reads it
  void NoteDateChange();
  void SyncValueWidgets();
  void Log(const QString& line);
  void Open();
  void Save();

  host::qt::QtHost host_;
  host::qt::QtForm form_;
  BoxAnswerer answerBox_;
  std::vector<ShownBox> boxes_;
  QString doing_;  // what the current action is, for the boxes it brings up
  QString lastDate_;

  QGroupBox* barGroup_ = nullptr;
  QGroupBox* fieldGroup_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QSlider* slider_ = nullptr;
  QSpinBox* numberBox_ = nullptr;
  QPushButton* setButton_ = nullptr;
  QPushButton* refusedButton_ = nullptr;
  bool syncing_ = false;
};

// The error text of a form file that could not be loaded or saved, naming the file.
QString FormFileFailure(const QString& path, const std::exception& error);

}  // namespace demo
