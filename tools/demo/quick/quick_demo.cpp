#include "tools/demo/quick/quick_demo.h"

#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <string_view>
#include <utility>

#include "tools/demo/sample.h"

namespace demo {

namespace {

// The answers a message box's buttons give, by their usual names.
constexpr std::pair<int, const char*> kAnswerNames[] = {{1, "OK"},     {2, "Cancel"}, {3, "Abort"}, {4, "Retry"},
                                                        {5, "Ignore"}, {6, "Yes"},    {7, "No"}};

QString AnswerName(int answer) {
  for (const auto& [value, name] : kAnswerNames)
    if (value == answer) return name;
  return QString("answer %1").arg(answer);
}

QString Quoted(const QString& text) { return "\"" + text + "\""; }

void SendKey(QObject& to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&to, &press);
  QCoreApplication::sendEvent(&to, &release);
}

// The topmost item under a point of the scene that takes left clicks, as a click finds it.
QQuickItem* ItemTakingClicksAt(QQuickItem& in, QPointF scenePoint) {
  const QList<QQuickItem*> children = in.childItems();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->isVisible() && (*it)->isEnabled())
      if (QQuickItem* found = ItemTakingClicksAt(**it, scenePoint)) return found;
  const bool under = in.contains(in.mapFromScene(scenePoint));
  return under && (in.acceptedMouseButtons() & Qt::LeftButton) ? &in : nullptr;
}

}  // namespace

QuickDemo::QuickDemo(const QString& importPath) { engine_.addImportPath(importPath); }

QuickDemo::~QuickDemo() = default;

QString QuickDemo::Load() {
  engine_.rootContext()->setContextProperty("demo", this);
  QQmlComponent component(&engine_, QUrl("qrc:/demo/quick/DemoWindow.qml"));
  root_.reset(component.create());
  window_ = qobject_cast<QQuickWindow*>(root_.get());
  if (window_ == nullptr) return "the Qt Quick window could not be made: " + component.errorString().trimmed();
  for (const char* name : {"progress", "name", "date"})
    if (root_->property(std::string_view(name) == "progress" ? "bar" : name).value<QQuickItem*>() == nullptr)
      return QString("the Qt Quick window has no %1").arg(name);
  window_->setProperty("started", true);
  return {};
}

QQuickItem& QuickDemo::Item(const char* name) const {
  return *root_->property(std::string_view(name) == "progress" ? "bar" : name).value<QQuickItem*>();
}

void QuickDemo::SetBarValue(int value, const QString& how) {
  QMetaObject::invokeMethod(root_.get(), "setBarValue", Q_ARG(QVariant, value), Q_ARG(QVariant, how));
  AnswerShownBoxes();
}

void QuickDemo::Click(QQuickItem& item) {
  const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
  QQuickItem* target = ItemTakingClicksAt(*window_->contentItem(), centre);
  if (target == nullptr) return;
  // Straight to the item: a release sent to the window reaches no item, for the press's grab is
  // kept only for presses from the window system.
  const QPointF local = target->mapFromScene(centre);
  const QPointF global = window_->mapToGlobal(centre.toPoint());
  QMouseEvent press(QEvent::MouseButtonPress, local, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::sendEvent(target, &release);
}

void QuickDemo::boxCameUp(QObject* box, const QString& doing) {
  boxes_.push_back({box->property("title").toString(), box->property("text").toString(), "in the dialog", doing, {}});
  if (!onItsOwn_) return;
  const QList<int> answers = box->property("answers").value<QList<int>>();
  boxes_.back().answer = answers.isEmpty() ? QString("nothing") : AnswerName(answers.front());
  // The dialog comes up once this handler returns, and stays while the set that asked for it
  // returns: it is answered when the set has returned (SetBarValue), or at the next pass of the
  // event loop for a set the window made.
  unanswered_.push_back(boxes_.size() - 1);
  QTimer::singleShot(0, this, [this] { AnswerShownBoxes(); });
}

void QuickDemo::AnswerShownBoxes() {
  for (const std::size_t index : std::exchange(unanswered_, {})) PictureAndAnswer(index);
}

void QuickDemo::PictureAndAnswer(std::size_t index) {
  boxes_[index].picture = window_->grabWindow();
  SendKey(*window_, Qt::Key_Return);
}

QString QuickDemo::FieldShows(const char* name) const {
  QQuickItem& field = Item(name);
  const QQuickItem* focus = window_->activeFocusItem();
  const bool editing = focus != nullptr && (focus == &field || field.isAncestorOf(focus));
  if (!editing) return "shows " + Quoted(field.property("caption").toString());
  if (field.property("dataType").toInt() == 0)
    return "editing, the text box holds " + Quoted(field.property("text").toString());
  return "editing, the date picker shows " + field.property("date").toDate().toString("yyyy-MM-dd");
}

QStringList QuickDemo::Describe() const {
  const QQuickItem& bar = Item("progress");
  QStringList lines;
  lines << QString("progress bar: shows %1 (Value %2, Min %3, Max %4)")
               .arg(bar.property("text").toString())
               .arg(bar.property("value").toInt())
               .arg(bar.property("minimum").toInt())
               .arg(bar.property("maximum").toInt());
  lines << "name field: " + FieldShows("name");
  lines << "date field: " + FieldShows("date");
  const QStringList log = LogLines();
  lines << QString("event log: %1 lines%2").arg(log.size()).arg(log.isEmpty() ? "" : ", the last: " + log.back());
  return lines;
}

QStringList QuickDemo::LogLines() const { return root_->property("log").toStringList(); }

void ShowSample(QuickDemo& demo) {
  const int refused = demo.window()->property("refusedValue").toInt();
  demo.SetBarValue(refused, QString("the sample tried Value %1").arg(refused));
  demo.SetBarValue(kSampleValue, "the sample set a value");
  demo.Click(demo.Item("name"));
  Type(*demo.window(), QString::fromUtf8(kSampleName));
  // Opening the date field closes the text box: the name's label then shows the typed name.
  demo.Click(demo.Item("date"));
  QCoreApplication::processEvents();
}

}  // namespace demo
