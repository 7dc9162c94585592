// The object classes the Qt host knows, and the image control.
#include "host/qt/objects.h"

#include <QPainter>
#include <QPaintEvent>

#include <functional>
#include <map>

#include "host/qt/qt_control.h"
#include "platform/error.h"

namespace host::qt {

namespace {

// Larger than this, a scaled copy of the picture is not kept; the visible part is drawn scaled.
constexpr int kLargestCachedSide = 4096;

class ImageWidget : public QWidget {
 public:
  ImageWidget(QWidget* parent, const QtImage& image) : QWidget(parent), image_(image) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.picture().isNull()) return;
    // The picture is stretched to the rectangle the control gave it, whatever its own size:
    // the bar's pictures are drawn once, large, and the fill's width is what shows the ratio.
    const QRect whole = image_.whole().translated(-geometry().topLeft());
    if (whole.isEmpty()) return;
    QPainter painter(this);
    if (whole.width() <= kLargestCachedSide && whole.height() <= kLargestCachedSide) {
      if (scaled_.size() != whole.size())
        scaled_ = image_.picture().scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(whole.topLeft(), scaled_);
    } else {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(whole), image_.picture());
    }
  }

 private:
  const QtImage& image_;
  QImage scaled_;
};

using ObjectFactory = std::function<std::unique_ptr<QtObject>(QtControl&, const ConstituentDesign&)>;

template <class T>
ObjectFactory Make() {
  return [](QtControl& owner, const ConstituentDesign& d) { return std::make_unique<T>(owner, d); };
}

const std::map<std::string, ObjectFactory, std::less<>>& ObjectClasses() {
  static const std::map<std::string, ObjectFactory, std::less<>> classes = {
      {"Pictokit.ucAPNG", Make<QtImage>()},
      {"MSComCtl2.DTPicker", Make<QtDatePicker>()},
  };
  return classes;
}

}  // namespace

QtImage::QtImage(QtControl& owner, const ConstituentDesign& design) : QtObject(owner, design) {
  for (const auto& entry : design.propertyBag) {
    if (entry.name != "data" || entry.value.type() != platform::VarType::Bytes) continue;
    const auto& bytes = entry.value.AsBytes();
    if (!picture_.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"))
      platform::Raise(platform::kInvalidPropertyValue,
                      "The picture of " + design.name + " is not a readable PNG file");
  }
  Adopt(new ImageWidget(&owner, *this));
}

void QtImage::Place() {
  whole_ = owner_.ToPixels(left_, top_, width_, height_);
  if (whole_.width() < 0) whole_.setWidth(0);
  if (whole_.height() < 0) whole_.setHeight(0);
  if (widget() == nullptr) return;
  widget()->setGeometry(whole_.intersected(owner_.rect()));
  widget()->update();
}

std::unique_ptr<QtConstituent> CreateConstituent(QtControl& owner, const ConstituentDesign& design) {
  switch (design.kind) {
    case ConstituentKind::Label: return std::make_unique<QtLabel>(owner, design);
    case ConstituentKind::TextBox: return std::make_unique<QtTextBox>(owner, design);
    case ConstituentKind::Line: return std::make_unique<QtLine>(owner, design);
    case ConstituentKind::Object: break;
  }
  const auto& classes = ObjectClasses();
  auto it = classes.find(design.progId);
  if (it == classes.end()) platform::Raise(platform::kInvalidCall, "The host cannot create a " + design.progId);
  auto object = it->second(owner, design);
  object->ApplyDesignSettings(design);
  return object;
}

}  // namespace host::qt
