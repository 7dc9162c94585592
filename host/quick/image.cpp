#include "host/quick/image.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <map>
#include <memory>
#include <mutex>

#include "platform/error.h"

namespace host::quick {

using qtgui::PictureCache;

namespace {

// The textures of one window, by picture. The holder is made on the GUI thread when an image enters
// the window, as a child of the window (a render thread may not give the window children); the
// textures are made and used on the window's render thread, while the GUI thread waits
// (updatePaintNode), and let go of with the scene graph.
class WindowTextures : public QObject {
 public:
  explicit WindowTextures(QQuickWindow& window) : QObject(&window), window_(window) {
    setObjectName(kName);
    connect(&window, &QQuickWindow::sceneGraphInvalidated, this, &WindowTextures::Clear, Qt::DirectConnection);
  }
  ~WindowTextures() override { Clear(); }

  // Found by name: the class has no meta-object of its own for findChild to tell it by.
  static WindowTextures* Find(const QQuickWindow& window) {
    return static_cast<WindowTextures*>(window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }
  static WindowTextures& Of(QQuickWindow& window) {
    WindowTextures* textures = Find(window);
    return textures != nullptr ? *textures : *new WindowTextures(window);
  }

  QSGTexture* For(const PictureCache::PictureRef& picture) {
    const std::lock_guard lock(mutex_);
    auto& kept = textures_[picture.get()];
    if (kept.texture == nullptr) {
      kept.picture = picture;  // the key stays valid while the texture is kept
      kept.texture.reset(window_.createTextureFromImage(picture->image()));
      kept.texture->setFiltering(QSGTexture::Linear);
    }
    return kept.texture.get();
  }
  std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return textures_.size();
  }

 private:
  struct Kept {
    PictureCache::PictureRef picture;
    std::unique_ptr<QSGTexture> texture;
  };
  void Clear() {
    const std::lock_guard lock(mutex_);
    textures_.clear();
  }

  static constexpr char kName[] = "desklets-picture-textures";
  QQuickWindow& window_;
  mutable std::mutex mutex_;
  std::map<const PictureCache::Picture*, Kept> textures_;
};

class ImageItem : public QQuickItem {
 public:
  ImageItem(QuickControl& owner, QuickImage& image) : QQuickItem(&owner), image_(image) {
    setFlag(ItemHasContents);
    if (window() != nullptr) WindowTextures::Of(*window());
  }

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override {
    if (change == ItemSceneChange && data.window != nullptr) WindowTextures::Of(*data.window);
    QQuickItem::itemChange(change, data);
  }
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    const auto& picture = image_.picture();
    if (!picture || width() <= 0 || height() <= 0 || window() == nullptr) {
      delete old;
      return nullptr;
    }
    WindowTextures* textures = WindowTextures::Find(*window());
    if (textures == nullptr) {  // made when the item entered the window; never here
      delete old;
      return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (node == nullptr) {
      node = window()->createImageNode();
      node->setOwnsTexture(false);
    }
    node->setTexture(textures->For(picture));
    node->setFiltering(QSGTexture::Linear);
    // The part of the whole rectangle this item shows, and the same part of the picture; a ramp
    // is kept as one column, which serves every part across.
    const QRectF whole = image_.whole();
    const QRectF shown(position(), size());
    const QSizeF source = picture->image().size();
    const double across = picture->ramp() || whole.width() <= 0 ? 0 : source.width() / whole.width();
    const double down = whole.height() <= 0 ? 0 : source.height() / whole.height();
    node->setRect(QRectF(QPointF(0, 0), shown.size()));
    node->setSourceRect(picture->ramp()
                            ? QRectF(0, (shown.top() - whole.top()) * down, source.width(), shown.height() * down)
                            : QRectF((shown.left() - whole.left()) * across, (shown.top() - whole.top()) * down,
                                     shown.width() * across, shown.height() * down));
    return node;
  }

 private:
  QuickImage& image_;
};

}  // namespace

std::size_t PictureTexturesIn(const QQuickWindow& window) {
  const WindowTextures* textures = WindowTextures::Find(window);
  return textures != nullptr ? textures->size() : 0;
}

QuickImage::QuickImage(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {
  for (const auto& entry : design.propertyBag) {
    if (entry.name != "data" || entry.value.type() != platform::VarType::Bytes) continue;
    picture_ = PictureCache::Instance().Decode(entry.value.AsBytes());
    if (!picture_)
      platform::Raise(platform::kInvalidPropertyValue, "The picture of " + design.name + " is not a readable PNG file");
  }
  Adopt(new ImageItem(owner, *this));
}

void QuickImage::Place() {
  whole_ = owner_.ToPixels(left, top, width, height);
  if (whole_.width() < 0) whole_.setWidth(0);
  if (whole_.height() < 0) whole_.setHeight(0);
  if (item() == nullptr) return;
  const QRectF shown = whole_.intersected(QRectF(QPointF(0, 0), owner_.size()));
  item()->setPosition(shown.topLeft());
  item()->setSize(shown.size());
  item()->update();
}

}  // namespace host::quick
