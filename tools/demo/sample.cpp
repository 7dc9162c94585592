#include "tools/demo/sample.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "field/identity.h"
#include "tools/demo/demo_window.h"

namespace demo {

namespace {

QWidget& Constituent(host::qt::QtControl& control, std::string_view name) { return *control.widgetOf(name); }

// A left click in the middle of a widget: a press and a release.
void Click(QWidget& widget) {
  const QPointF centre = widget.rect().center();
  const QPointF global = widget.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QCoreApplication::sendEvent(&widget, &release);
}

// A message box's picture with a title bar over it, as a window manager would frame it: a grab
// shows only the inside.
QImage Framed(QMessageBox& box) {
  const QImage inside = box.grab().toImage();
  const qreal ratio = inside.devicePixelRatio();
  const QFontMetrics metrics(box.font());
  const int titleHeight = metrics.height() + 8;
  const QSize size(qRound(inside.width() / ratio) + 2, qRound(inside.height() / ratio) + titleHeight + 1);
  QImage framed(size * ratio, QImage::Format_ARGB32_Premultiplied);
  framed.setDevicePixelRatio(ratio);
  framed.fill(box.palette().color(QPalette::Dark));
  QPainter painter(&framed);
  const QRect title(1, 1, size.width() - 2, titleHeight - 1);
  painter.fillRect(title, box.palette().color(QPalette::Highlight));
  painter.setPen(box.palette().color(QPalette::HighlightedText));
  painter.setFont(box.font());
  painter.drawText(title.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, box.windowTitle());
  painter.drawImage(QPoint(1, titleHeight), inside);
  return framed;
}

}  // namespace

void Type(QObject& into, const QString& text) {
  for (const QChar c : text) {
    const int key = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u' ') ? c.toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&into, &press);
    QCoreApplication::sendEvent(&into, &release);
  }
}

int AnswerWithDefaultButton(QMessageBox& box, QImage& picture) {
  // Shown to Qt only, not to the window system: the box is laid out at its own size, and no
  // window appears, takes the focus or waits.
  box.setAttribute(Qt::WA_DontShowOnScreen);
  box.show();
  picture = Framed(box);
  QAbstractButton* button = box.defaultButton();
  for (QAbstractButton* b : box.buttons())
    if (auto* push = qobject_cast<QPushButton*>(b); button == nullptr && push != nullptr && push->isDefault())
      button = push;
  if (button == nullptr && !box.buttons().isEmpty()) button = box.buttons().front();
  if (button != nullptr) button->click();  // as a person would: the box records it and closes
  box.hide();
  return 0;
}

void ShowSample(DemoWindow& window) {
  window.SetBarValue(DemoWindow::kRefusedValue, QString("the sample tried Value %1").arg(DemoWindow::kRefusedValue));
  window.SetBarValue(kSampleValue, "the sample set a value");
  host::qt::QtControl& name = *window.form().Find("name");
  Click(Constituent(name, field::kLabelName));
  Type(Constituent(name, field::kTextBoxName), QString::fromUtf8(kSampleName));
  // Opening the date field closes the text box: the name's label then shows the typed name.
  Click(Constituent(*window.form().Find("date"), field::kLabelName));
  QApplication::processEvents();
}

}  // namespace demo
