/*
 * Builds the demo's main window: a progress-bar group and an edit-field group whose controls live
 * in form_, an event log, and File commands that load and save the form. The host callbacks set in
 * the constructor send message boxes to ShowBox, control events to OnEvent and errors to the log.
 * SetBarValue sets doing_ around the bar's Value call, so a box the bar raises is recorded in
 * boxes_ and logged once, by SetBarValue. SyncValueWidgets then moves the slider and number box to
 * match the bar, with syncing_ keeping those moves from setting the value again. Date changes are
 * noticed on focus changes by comparing DateText with lastDate_.
 */
#include "tools/demo/demo_window.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>
#include <utility>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "gauge/gaugelet.h"
#include "platform/classinfo.h"
#include "platform/convert.h"

namespace demo {

namespace {

using host::qt::QtControl;

// Places on the form, in twips.
constexpr QSizeF kBarExtent(11475, 1020);
constexpr QSizeF kFieldExtent(3600, 330);
// The number box takes at least this span, and always the bar's value.
constexpr int kNumberSpan = 99999;

// The size is passed, so the view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

QString Quoted(const QString& text) { return "\"" + text + "\""; }

// Only these four variant types count as numbers here.
bool IsNumber(const platform::Variant& v) {
  using platform::VarType;
  return v.type() == VarType::Integer || v.type() == VarType::Long || v.type() == VarType::Single ||
         v.type() == VarType::Double;
}

// ToString throws for a type with no text form; the type name in angle brackets is shown instead.
QString Shown(const platform::Variant& v) {
  try {
    return Q(platform::ToString(v));
  } catch (const platform::RuntimeError&) {
    return QString("<%1>").arg(Q(platform::TypeName(v.type())));
  }
}

// Gives empty text when the constituent has no widget, or one of another kind.
QString WidgetText(const QtControl& control, std::string_view constituent) {
  QWidget* w = control.widgetOf(constituent);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* date = qobject_cast<QDateEdit*>(w)) return date->text();
  return {};
}

// Visible relative to the control, so the answer does not depend on whether the window itself is
// shown.
bool Shows(const QtControl& control, std::string_view constituent) {
  QWidget* w = control.widgetOf(constituent);
  return w != nullptr && w->isVisibleTo(&const_cast<QtControl&>(control));
}

// The field as the user sees it: the open editor, or the label.
QString FieldShows(const QtControl& field) {
  // The editors are checked before the label, which is the fallback.
  if (Shows(field, field::kTextBoxName))
    return "editing, the text box holds " + Quoted(WidgetText(field, field::kTextBoxName));
  if (Shows(field, field::kDatePickerName))
    return "editing, the date picker shows " + WidgetText(field, field::kDatePickerName);
  return "shows " + Quoted(WidgetText(field, field::kLabelName));
}

}  // namespace

// Keeps a message that already names the path as it is; any other message gets the path and a
// colon in front.
QString FormFileFailure(const QString& path, const std::exception& error) {
  const QString why = QString::fromUtf8(error.what());
  return why.contains(path) ? why : path + ": " + why;
}

// host_ must be constructed before form_, since form_ is built from it.
DemoWindow::DemoWindow(bool trace) : form_(host_) {
  setWindowTitle("Desklets demo");
  log_ = new QPlainTextEdit;
  log_->setReadOnly(true);
  // The log keeps at most 2000 lines, dropping the oldest, so LogLines never returns more.
  log_->setMaximumBlockCount(2000);

  // All callbacks are set before BarGroup and FieldGroup add the controls below.
  host_.showMessageBox = [this](QMessageBox& box) { return ShowBox(box); };
  host_.onEvent = [this](QtControl& c, std::int32_t dispid, host::ByRefArgs args) { OnEvent(c, dispid, args); };
  host_.onError = [this](QtControl& c, const std::string& where, const platform::RuntimeError& e) {
    Log(QString("%1: %2 failed with error %3: %4").arg(Q(c.name()), Q(where)).arg(e.number()).arg(e.what()));
  };
  if (trace) host_.trace = [this](QtControl& c, const QString& line) { Log("  trace " + Q(c.name()) + ": " + line); };

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->addWidget(BarGroup());
  column->addWidget(FieldGroup());
  auto* logLabel = new QLabel("&Events the host receives:");
  logLabel->setBuddy(log_);
  column->addWidget(logLabel);
  column->addWidget(log_, 1);
  setCentralWidget(central);

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open form...", QKeySequence::Open, this, [this] { Open(); });
  file->addAction("&Save form...", QKeySequence::Save, this, [this] { Save(); });
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, qApp, &QApplication::quit);

  // The picker raises no event for a new date: the application reads it when the focus moves on.
  connect(qApp, &QApplication::focusChanged, this, [this] { NoteDateChange(); });
  // Taken after FieldGroup set today's date, so the first focus change logs nothing unless the
  // date really changed.
  lastDate_ = DateText();
  // Needs slider_ and numberBox_, so it must come after BarGroup.
  SyncValueWidgets();
  // At least 820 x 700, and never smaller than the layout needs.
  resize(QSize(820, 700).expandedTo(minimumSizeHint()));
}

DemoWindow::~DemoWindow() {
  // The controls go while their host is still here, and take no focus changes with them.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  // Deletes the controls now, in the destructor body, while host_ and form_ are still members.
  delete takeCentralWidget();
}

// Finds the controls by the names BarGroup and FieldGroup added them under.
gauge::Gaugelet& DemoWindow::Bar() const { return form_.Find("progress")->As<gauge::Gaugelet>(); }
field::Fieldlet& DemoWindow::Name() const { return form_.Find("name")->As<field::Fieldlet>(); }
field::Fieldlet& DemoWindow::Date() const { return form_.Find("date")->As<field::Fieldlet>(); }

QGroupBox* DemoWindow::BarGroup() {
  barGroup_ = new QGroupBox("Progress bar (Gaugelet)");
  auto* column = new QVBoxLayout(barGroup_);
  // The factory makes the control; the form places it in the group at the given twips extent.
  QtControl& bar = form_.Add(
      "progress", [] { return std::make_shared<gauge::Gaugelet>(); }, barGroup_, kBarExtent);
  bar.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column->addWidget(&bar, 0, Qt::AlignLeft);

  // The controls of the bar keep to the bar's width, whatever the window's.
  auto* controls = new QWidget;
  // The controls row takes its width from the bar's size hint once, when the group is built.
  controls->setFixedWidth(bar.sizeHint().width());
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(0, 0, 0, 0);
  slider_ = new QSlider(Qt::Horizontal);
  connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    if (!syncing_) SetBarValue(v, "the slider moved");
  });
  numberBox_ = new QSpinBox;
  numberBox_->setAccessibleName("Value (number)");
  setButton_ = new QPushButton("Set value");
  connect(setButton_, &QPushButton::clicked, this,
          [this] { SetBarValue(numberBox_->value(), "\"Set value\" was clicked"); });
  refusedButton_ = new QPushButton(QString("Try %1").arg(kRefusedValue));
  refusedButton_->setToolTip(
      QString("Sets Value to %1, which the bar refuses while its Max is lower").arg(kRefusedValue));
  connect(refusedButton_, &QPushButton::clicked, this,
          [this] { SetBarValue(kRefusedValue, QString("\"Try %1\" was clicked").arg(kRefusedValue)); });
  auto* valueLabel = new QLabel("&Value:");
  valueLabel->setBuddy(slider_);
  row->addWidget(valueLabel);
  row->addWidget(slider_, 1);
  row->addWidget(numberBox_);
  row->addWidget(setButton_);
  row->addWidget(refusedButton_);
  column->addWidget(controls, 0, Qt::AlignLeft);
  return barGroup_;
}

QGroupBox* DemoWindow::FieldGroup() {
  fieldGroup_ = new QGroupBox("Edit fields (Fieldlet)");
  auto* rows = new QFormLayout(fieldGroup_);
  auto add = [&](const char* name) -> QtControl& {
    QtControl& c = form_.Add(
        name, [] { return std::make_shared<field::Fieldlet>(); }, fieldGroup_, kFieldExtent);
    c.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return c;
  };
  QtControl& name = add("name");
  // Each caption is its field's buddy, with a shortcut to it.
  rows->addRow("&Name (text):", &name);
  // Name() finds the control just added as "name".
  Name().Caption(kNamePrompt);
  QtControl& date = add("date");
  rows->addRow("&Date (calendar):", &date);
  auto& when = date.As<field::Fieldlet>();
  // Today's date as yyyy-MM-dd text.
  when.setDate(QDate::currentDate().toString("yyyy-MM-dd").toStdU16String());
  when.DataType(1);  // shows the picker's date in the label
  return fieldGroup_;
}

void DemoWindow::AnswerBoxesWith(BoxAnswerer answerer) { answerBox_ = std::move(answerer); }

// With an answerer set, the box is answered without exec and the answerer can fill shown.picture.
// Ampersands are removed, so "&Yes" is recorded as "Yes". The box is logged only when doing_ is
// empty, because SetBarValue and Warn log for themselves.
int DemoWindow::ShowBox(QMessageBox& box) {
  ShownBox shown{box.windowTitle(), box.text(), {}, doing_, {}};
  const int answer = answerBox_ ? answerBox_(box, shown.picture) : box.exec();
  shown.answer = box.clickedButton() != nullptr ? box.clickedButton()->text().remove('&') : "nothing (closed)";
  if (doing_.isEmpty()) Log(QString("message box %1, answered %2").arg(Quoted(shown.text), shown.answer));
  boxes_.push_back(std::move(shown));
  return answer;
}

void DemoWindow::OnEvent(QtControl& control, std::int32_t dispid, host::ByRefArgs args) {
  // Only the edit fields raise events.
  QString line = Q(control.name()) + ": ";
  // An id the event interface does not know is shown as "event" and its number.
  const platform::MemberInfo* event = platform::FindMember(*field::FieldletClass().eventInterface, dispid);
  line += event != nullptr ? Q(event->name) : QString("event %1").arg(dispid);
  const auto parameters = field::EventParameters(dispid);
  for (std::size_t i = 0; i < args.size(); ++i) {
    // When there are more arguments than names, the extra ones show their value alone.
    const QString name = i < parameters.size() ? Q(parameters[i]) : "";
    line += (i == 0 ? " " : ", ") + (name.isEmpty() ? QString() : name + " ") + Shown(*args[i]);
    if (dispid == field::kEventKeyPress && IsNumber(*args[i])) {
      const double code = platform::ToDouble(*args[i]);
      // Only printable characters from 0x20 up to 0xFFFF get a quoted copy, so a code of 97 adds
      // ("a") while 13 adds nothing.
      if (code >= 0x20 && code < 0x10000 && QChar(static_cast<char16_t>(code)).isPrint())
        line += " (" + Quoted(QChar(static_cast<char16_t>(code))) + ")";
    }
  }
  // The application's own handler: the name's caption follows what is typed, so the label shows
  // the name once the text box closes.
  if (control.name() == "name" && dispid == field::kEventTextChange) {
    const std::u16string text = Name().Text();
    // An empty text brings the prompt back.
    Name().Caption(text.empty() ? std::u16string(kNamePrompt) : text);
    line += ", the text is now " + Quoted(Q(text));
  }
  Log(line);
}

QString DemoWindow::DateText() const {
  try {
    return Q(Date().setDate());
  } catch (const platform::RuntimeError& e) {
    return QString("unreadable (error %1: %2)").arg(e.number()).arg(e.what());
  }
}

void DemoWindow::NoteDateChange() {
  const QString date = DateText();
  // Focus changes are frequent; only a different date is logged.
  if (date == lastDate_) return;
  lastDate_ = date;
  Log("date: the date is now " + date);
}

void DemoWindow::SetBarValue(int value, const QString& how) {
  // A growth in boxes_ across the Value call shows that the bar raised a box.
  const auto boxesBefore = boxes_.size();
  // A set doing_ keeps ShowBox from logging the box; SetBarValue writes the line instead.
  doing_ = how;
  Bar().Value(value);
  doing_.clear();
  // Read after the set, so it is what the bar now shows.
  const QString shows = WidgetText(*form_.Find("progress"), gauge::kTextLabelName);
  if (boxes_.size() > boxesBefore) {
    const ShownBox& box = boxes_.back();
    Log(QString("progress: Value %1 refused with the message box %2, answered %3; the bar stays at %4 (%5)")
            .arg(value)
            .arg(Quoted(box.text), box.answer)
            .arg(Bar().Value())
            .arg(shows));
  } else Log(QString("progress: Value set to %1; the bar shows %2").arg(value).arg(shows));
  // Runs even after a refusal, which moves the slider back to the value the bar kept.
  SyncValueWidgets();
}

void DemoWindow::SyncValueWidgets() {
  const gauge::Gaugelet& bar = Bar();
  syncing_ = true;
  // The range is never inverted: with Min 10 and Max 5 it becomes 5 to 5.
  slider_->setRange(std::min(bar.Min(), bar.Max()), bar.Max());
  slider_->setValue(bar.Value());
  // At least -99999 to 99999, widened to hold the value; a value of 150000 gives -99999 to 150000.
  numberBox_->setRange(std::min(-kNumberSpan, bar.Value()), std::max(kNumberSpan, bar.Value()));
  numberBox_->setValue(bar.Value());
  syncing_ = false;
}

QStringList DemoWindow::Describe() const {
  const gauge::Gaugelet& bar = Bar();
  QStringList lines;
  lines << QString("progress bar: shows %1 (Value %2, Min %3, Max %4)")
               .arg(WidgetText(*form_.Find("progress"), gauge::kTextLabelName))
               .arg(bar.Value())
               .arg(bar.Min())
               .arg(bar.Max());
  lines << "name field: " + FieldShows(*form_.Find("name"));
  lines << "date field: " + FieldShows(*form_.Find("date"));
  const QStringList log = LogLines();
  // The last line is added only when the log has lines.
  lines << QString("event log: %1 lines%2").arg(log.size()).arg(log.isEmpty() ? "" : ", the last: " + log.back());
  return lines;
}

QStringList DemoWindow::LogLines() const {
  const QString text = log_->toPlainText();
  // Splitting an empty text would give one empty line, so zero lines is returned instead.
  return text.isEmpty() ? QStringList() : text.split('\n');
}

void DemoWindow::Log(const QString& line) { log_->appendPlainText(line); }

QString DemoWindow::LoadForm(const QString& path) {
  try {
    form_.Load(path);
  } catch (const std::exception& e) {
    const QString failure = FormFileFailure(path, e);
    Log("form not loaded, nothing changed: " + failure);
    return failure;
  }
  Log("form loaded from " + path);
  // The loaded form may hold other values. The widgets follow it, and lastDate_ is reset so the
  // load itself is not logged as a date change.
  SyncValueWidgets();
  lastDate_ = DateText();
  return {};
}

QString DemoWindow::SaveForm(const QString& path) {
  try {
    form_.Save(path);
  } catch (const std::exception& e) {
    const QString failure = FormFileFailure(path, e);
    Log("form not saved: " + failure);
    return failure;
  }
  Log("form saved to " + path);
  return {};
}

void DemoWindow::OpenForm(const QString& path) {
  // An empty failure means the form loaded.
  if (const QString failure = LoadForm(path); !failure.isEmpty())
    Warn("Open form", "The form was not loaded:\n" + failure);
}

void DemoWindow::SaveFormAs(const QString& path) {
  if (const QString failure = SaveForm(path); !failure.isEmpty())
    Warn("Save form", "The form was not saved:\n" + failure);
}

// The log has the failure already; the box is not logged again.
void DemoWindow::Warn(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
  // Setting doing_ to the title keeps ShowBox from logging the box; the earlier value is put back
  // afterwards.
  const QString was = std::exchange(doing_, title);
  ShowBox(box);
  doing_ = was;
}

void DemoWindow::Open() {
  // An empty path means the dialog was cancelled.
  const QString path = QFileDialog::getOpenFileName(this, "Open form", {}, "Form files (*.dsk);;All files (*)");
  if (!path.isEmpty()) OpenForm(path);
}

void DemoWindow::Save() {
  const QString path = QFileDialog::getSaveFileName(this, "Save form", "form.dsk", "Form files (*.dsk)");
  if (!path.isEmpty()) SaveFormAs(path);
}

}  // namespace demo
