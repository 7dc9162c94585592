// The constituent classes the Qt host knows, and the image control.
#include "host/qt/objects.h"

#include <QPaintEvent>
#include <QPainter>

#include "host/qt/label.h"
#include "host/qt/line.h"
#include "host/qt/qt_control.h"
#include "host/qt/text_box.h"
#include "platform/error.h"

namespace host::qt {

namespace {

// Larger than this in device pixels, a scaled copy of the picture is not kept; the visible part
// is drawn scaled.
constexpr int kLargestCachedSide = 4096;
constexpr double kDisabledOpacity = 0.4;

class ImageWidget : public QWidget {
 public:
  ImageWidget(QWidget* parent, QtImage& image) : QWidget(parent), image_(image) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);  // faded over the control's background
    image_.Paint(painter, image_.whole().translated(-geometry().topLeft()));
  }

 private:
  QtImage& image_;
};

}  // namespace

const ConstituentClasses& QtClasses() {
  static const ConstituentClasses classes = ClassesOf<QtControl, QtLabel, QtTextBox, QtLine, QtImage, QtDatePicker>();
  return classes;
}

QtImage::QtImage(QtControl& owner, const ConstituentDesign& design) : QtObject(owner, design) {
  for (const auto& entry : design.propertyBag) {
    if (entry.name != "data" || entry.value.type() != platform::VarType::Bytes) continue;
    picture_ = qtgui::PictureCache::Instance().Decode(entry.value.AsBytes());
    if (!picture_)
      platform::Raise(platform::kInvalidPropertyValue, "The picture of " + design.name + " is not a readable PNG file");
  }
  Adopt(new ImageWidget(&owner, *this));
}

void QtImage::Place() {
  const QRect before = whole_;
  whole_ = PixelsOf(owner_, *this);
  if (whole_.width() < 0) whole_.setWidth(0);
  if (whole_.height() < 0) whole_.setHeight(0);
  // A copy for the old size is let go of now, not at the next paint, which a hidden image may
  // never get; a ramp's copy serves every width.
  if (scaled_ && (whole_.height() != before.height() || (!picture_->ramp() && whole_.width() != before.width())))
    scaled_.reset();
  if (widget() == nullptr) return;
  widget()->setGeometry(whole_.intersected(owner_.rect()));
  widget()->update();
}

void QtImage::Paint(QPainter& painter, const QRect& target) {
  if (!picture_ || target.isEmpty()) return;
  // Scaled for the device's pixels: on a 2x screen a copy twice the size, not one blown up.
  const QTransform& toDevice = painter.deviceTransform();
  const QRect device = toDevice.mapRect(QRectF(target)).toRect();
  const int keptWidth = picture_->ramp() ? 1 : device.width();
  if (toDevice.type() > QTransform::TxScale || device.isEmpty() || keptWidth > kLargestCachedSide ||
      device.height() > kLargestCachedSide) {
    // Rotated, sheared, or larger than a copy is worth keeping: drawn scaled as it goes.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), picture_->image());
    return;
  }
  if (!scaled_ || scaled_->size() != QSize(keptWidth, device.height()))
    scaled_ = qtgui::PictureCache::Instance().Scale(picture_, device.size());
  const QImage& scaled = scaled_->image();
  if (!picture_->ramp()) {
    painter.drawImage(QRectF(target), scaled, QRectF(scaled.rect()));  // device pixel for device pixel
    return;
  }
  // Each device row of a ramp is one opaque colour: filled as such, in device pixels, which is
  // many times quicker than stretching the column across and gives the same pixels.
  painter.save();
  painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
  for (int y = 0; y < scaled.height(); ++y)
    painter.fillRect(QRect(device.left(), device.top() + y, device.width(), 1), QColor::fromRgb(scaled.pixel(0, y)));
  painter.restore();
}

}  // namespace host::qt
