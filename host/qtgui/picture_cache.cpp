/*
 * Implements the cache of decoded and scaled pictures. Decode finds or decodes a PNG by its
 * SHA-256 digest, and Scale finds or makes a scaled copy by picture, width and height. Each map
 * entry is only a weak reference. The destructors of Picture and Scaled call Forget on the one
 * Instance, which erases an entry only once it has expired. Ramps are stored and scaled as a
 * single column.
 */
#include "host/qtgui/picture_cache.h"

#include <QCryptographicHash>

#include <algorithm>

namespace host::qtgui {

namespace {

// Whether the picture is opaque and every row of it one colour.
bool IsRamp(const QImage& image) {
  // Any other format is never taken for a ramp, so such a picture keeps all its columns.
  if (image.format() != QImage::Format_RGB32) return false;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Compares every pixel of a row with the row's first pixel; a picture one pixel wide passes at
    // once.
    if (!std::all_of(row + 1, row + width, [first = row[0]](QRgb p) { return p == first; })) return false;
  }
  return true;
}

}  // namespace

PictureCache::Picture::Picture(QByteArray key, QSize size, QImage image, bool ramp)
    : key_(std::move(key)), size_(size), image_(std::move(image)), ramp_(ramp) {}

// This runs once the last reference is gone, when the weak entry has already expired, so Forget
// removes it.
PictureCache::Picture::~Picture() { Instance().Forget(key_); }

PictureCache::Scaled::Scaled(PictureRef picture, QSize size, QImage image)
    : picture_(std::move(picture)), size_(size), image_(std::move(image)) {}

// picture_ is still alive here, because members are destroyed after the body runs, so the key
// rebuilt from its address matches the one Scale used.
PictureCache::Scaled::~Scaled() { Instance().Forget(KeyOf(*picture_, size_)); }

PictureCache& PictureCache::Instance() {
  // Never destroyed: a picture may still be let go of while static objects are torn down.
  static auto* cache = new PictureCache;
  return *cache;
}

PictureCache::PictureRef PictureCache::Decode(std::span<const std::uint8_t> png) {
  const QByteArrayView bytes(png.data(), static_cast<qsizetype>(png.size()));
  QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  // On a miss, operator[] creates an empty entry; it is filled below or erased if decoding fails.
  auto& entry = pictures_[key];
  if (auto held = entry.lock()) return held;

  QImage image;
  if (!image.loadFromData(bytes, "PNG")) {
    // Erased so that unreadable bytes leave no empty entry behind.
    pictures_.erase(key);
    return nullptr;
  }
  ++decodes_;
  const QSize size = image.size();
  const bool ramp = IsRamp(image);
  // Keeps column 0 with every row, so a 200 x 20 ramp is stored as 1 x 20.
  if (ramp) image = image.copy(0, 0, 1, size.height());  // the rest of each row is the same
  auto picture = std::make_shared<const Picture>(std::move(key), size, std::move(image), ramp);
  entry = picture;
  return picture;
}

PictureCache::ScaledKey PictureCache::KeyOf(const Picture& picture, QSize size) {
  // A ramp's width is forced to 1, so scaling one ramp to 300 x 10 and to 50 x 10 both use the key
  // (picture, 1, 10).
  return {&picture, picture.ramp() ? 1 : size.width(), size.height()};
}

PictureCache::ScaledRef PictureCache::Scale(const PictureRef& picture, QSize size) {
  const ScaledKey key = KeyOf(*picture, size);
  auto& entry = scaled_[key];
  if (auto held = entry.lock()) return held;

  // The size is built from the key, so a ramp is scaled to a column one pixel wide at the
  // requested height.
  const QSize made(std::get<1>(key), std::get<2>(key));
  ++scales_;
  // The Scaled holds a reference to picture, so the picture outlives every scaled copy of it.
  auto scaled = std::make_shared<const Scaled>(
      picture, made, picture->image().scaled(made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  entry = scaled;
  return scaled;
}

void PictureCache::Forget(const QByteArray& key) {
  auto it = pictures_.find(key);
  // The expired check means a live entry is never erased.
  if (it != pictures_.end() && it->second.expired()) pictures_.erase(it);
}

void PictureCache::Forget(const ScaledKey& key) {
  auto it = scaled_.find(key);
  if (it != scaled_.end() && it->second.expired()) scaled_.erase(it);
}

}  // namespace host::qtgui
