// The demo: a progress bar and two edit fields on a real Qt form, with the events the host
// receives in a log pane, and form files to open and save.
//
//   demo [--form FILE] [--screenshot FILE]
//
// --form loads a form file at start; --screenshot sets the controls to a sample state, saves a
// picture of the window as PNG and quits, for looking at the demo without a person at it.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <cstdio>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/qt/form.h"

namespace {

using host::qt::QtControl;
using host::qt::QtForm;
using host::qt::QtHost;

// Places on the form, in twips.
constexpr QSizeF kBarExtent(11475, 1020);
constexpr QSizeF kFieldExtent(3600, 330);
constexpr int kRefusedValue = 150;

// Key presses with the characters' text, as a keyboard sends them: Qt's key codes of letters,
// digits and space are their upper-case ASCII codes; other characters come from an input method
// and carry no key.
void Type(QWidget& into, const QString& text) {
  for (const QChar c : text) {
    const int key = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u' ') ? c.toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&into, &press);
    QCoreApplication::sendEvent(&into, &release);
  }
}

class DemoWindow : public QMainWindow {
 public:
  DemoWindow() : form_(host_) {
    setWindowTitle("Desklets demo");
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);

    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(2000);
    host_.trace = [this](QtControl& c, const QString& line) { Log(QString::fromStdString(c.name()) + ": " + line); };
    host_.onError = [this](QtControl& c, const std::string& where, const platform::RuntimeError& e) {
      Log(QString("%1: %2 failed with error %3: %4")
              .arg(QString::fromStdString(c.name()), QString::fromStdString(where))
              .arg(e.number())
              .arg(e.what()));
    };

    column->addWidget(BarGroup());
    column->addWidget(FieldGroup());
    column->addWidget(new QLabel("Events the host receives:"));
    column->addWidget(log_, 1);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open form...", QKeySequence::Open, this, [this] { Open(); });
    file->addAction("&Save form...", QKeySequence::Save, this, [this] { Save(); });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, qApp, &QApplication::quit);
    resize(820, 640);
  }

  void LoadForm(const QString& path) {
    try {
      form_.Load(path);
      Log("Loaded " + path);
      SyncSlider();
    } catch (const host::qt::FormFileError& e) {
      Log(QString("Not loaded: ") + e.what());
      throw;
    }
  }

  // A state worth a picture: a value on the bar, a date in one field, the other being typed in.
  // On the way, a refused value's message box is saved as a picture of its own.
  bool ShowSample(const QString& messagePath) {
    bool boxSaved = false;
    host_.showMessageBox = [&](QMessageBox& box) {
      box.show();
      QApplication::processEvents();
      boxSaved = box.grab().save(messagePath, "PNG");
      box.close();
      return 1;
    };
    Bar().Value(kRefusedValue);
    host_.showMessageBox = [](QMessageBox& box) { return box.exec(); };
    Bar().Value(60);
    SyncSlider();
    Name().Caption(u"Click to type a name");
    QtControl& name = *form_.Find("name");
    QTest::mouseClick(name.widgetOf("Lb"), Qt::LeftButton);
    Type(*name.widgetOf("Txt"), QString::fromUtf8("张三 Zhang"));
    QApplication::processEvents();
    return boxSaved;
  }

 private:
  gauge::Gaugelet& Bar() { return form_.Find("progress")->As<gauge::Gaugelet>(); }
  field::Fieldlet& Name() { return form_.Find("name")->As<field::Fieldlet>(); }

  QWidget* BarGroup() {
    auto* group = new QGroupBox("Progress bar (Gaugelet)");
    auto* column = new QVBoxLayout(group);
    QtControl& bar = form_.Add("progress", [] { return std::make_shared<gauge::Gaugelet>(); }, group, kBarExtent);
    bar.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(&bar);

    auto* row = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, 100);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
      if (!syncing_) Bar().Value(v);
    });
    row->addWidget(new QLabel("Value:"));
    row->addWidget(slider_, 1);
    auto* value = new QSpinBox;
    value->setRange(-1000, 1000);
    value->setValue(kRefusedValue);
    auto* set = new QPushButton("Set value");
    connect(set, &QPushButton::clicked, this, [this, value] {
      Bar().Value(value->value());
      SyncSlider();
    });
    auto* refused = new QPushButton(QString("Try %1 (refused)").arg(kRefusedValue));
    connect(refused, &QPushButton::clicked, this, [this] { Bar().Value(kRefusedValue); });
    row->addWidget(value);
    row->addWidget(set);
    row->addWidget(refused);
    column->addLayout(row);
    return group;
  }

  QWidget* FieldGroup() {
    auto* group = new QGroupBox("Edit fields (Fieldlet)");
    auto* rows = new QFormLayout(group);
    auto add = [&](const char* name) -> QtControl& {
      QtControl& c = form_.Add(name, [] { return std::make_shared<field::Fieldlet>(); }, group, kFieldExtent);
      c.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      return c;
    };
    QtControl& name = add("name");
    rows->addRow("Name (text):", &name);
    QtControl& date = add("date");
    rows->addRow("Date (calendar):", &date);
    auto& when = date.As<field::Fieldlet>();
    when.setDate(QDate::currentDate().toString("yyyy-MM-dd").toStdU16String());
    when.DataType(1);  // shows the picker's date in the label
    return group;
  }

  void SyncSlider() {
    syncing_ = true;
    slider_->setValue(Bar().Value());
    syncing_ = false;
  }

  void Log(const QString& line) { log_->appendPlainText(QTime::currentTime().toString("HH:mm:ss  ") + line); }

  void Open() {
    const QString path = QFileDialog::getOpenFileName(this, "Open form", {}, "Form files (*.dsk);;All files (*)");
    if (path.isEmpty()) return;
    try {
      LoadForm(path);
    } catch (const host::qt::FormFileError& e) {
      QMessageBox::warning(this, "Open form", QString("%1 was not loaded:\n%2").arg(path, e.what()));
    }
  }

  void Save() {
    const QString path = QFileDialog::getSaveFileName(this, "Save form", "form.dsk", "Form files (*.dsk)");
    if (path.isEmpty()) return;
    try {
      form_.Save(path);
      Log("Saved " + path);
    } catch (const host::qt::FormFileError& e) {
      QMessageBox::warning(this, "Save form", QString("%1 was not saved:\n%2").arg(path, e.what()));
    }
  }

  QtHost host_;
  QtForm form_;
  QPlainTextEdit* log_ = nullptr;
  QSlider* slider_ = nullptr;
  bool syncing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Desklets demo");
  QCommandLineParser options;
  options.setApplicationDescription("A progress bar and two edit fields on the Qt host.");
  options.addHelpOption();
  options.addOption({"form", "Load the form file <file> at start.", "file"});
  options.addOption({"screenshot", "Show a sample state, save the window as PNG <file>, quit.", "file"});
  options.process(app);

  DemoWindow window;
  window.show();
  QApplication::processEvents();
  try {
    if (options.isSet("form")) window.LoadForm(options.value("form"));
  } catch (const host::qt::FormFileError& e) {
    std::fprintf(stderr, "demo: %s\n", e.what());
    return 1;
  }
  if (options.isSet("screenshot")) {
    QApplication::setActiveWindow(&window);
    const QString path = options.value("screenshot");
    QString boxPath = path;
    boxPath.replace(".png", "") += "-message.png";
    bool saved = window.ShowSample(boxPath) && window.grab().save(path, "PNG");
    if (!saved) {
      std::fprintf(stderr, "demo: cannot write %s\n", path.toLocal8Bit().constData());
      return 1;
    }
    return 0;
  }
  return QApplication::exec();
}
