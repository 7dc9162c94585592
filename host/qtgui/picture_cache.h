// The pictures of the process's image controls, decoded and scaled once however many show them.
//
// Decoded pictures are keyed by the SHA-256 digest of their PNG bytes, scaled copies by picture
// and size in device pixels. The cache hands out shared references and keeps only weak ones: a
// picture or a scaled copy leaves the cache when its last holder lets go of it.
//
// A picture whose every row is one colour, a vertical ramp like the progress bar's, is kept as
// one column of pixels, and so are its scaled copies: every width of it shares the column of its
// height, whose rows are filled across when drawn. Smooth scaling averages within a row only
// pixels that are all alike there, so this gives the very pixels of the whole picture scaled.
// Only opaque 32-bit pictures are taken for ramps: with alpha, Qt's scaling rounds a narrowed row
// differently from a column, and other formats go through conversions first.
//
// Used from the GUI thread only, like the widgets that hold the references.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <tuple>

namespace host::qtgui {

class PictureCache {
 public:
  class Picture;
  class Scaled;
  using PictureRef = std::shared_ptr<const Picture>;
  using ScaledRef = std::shared_ptr<const Scaled>;

  // A decoded picture.
  class Picture {
   public:
    Picture(QByteArray key, QSize size, QImage image, bool ramp);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    QSize size() const { return size_; }  // as in the file
    bool ramp() const { return ramp_; }   // opaque, and every row one colour
    // The whole picture, or for a ramp its first column.
    const QImage& image() const { return image_; }

   private:
    QByteArray key_;
    QSize size_;
    QImage image_;
    bool ramp_;
  };

  // A picture scaled smoothly to a size in device pixels, ignoring its aspect ratio.
  class Scaled {
   public:
    Scaled(PictureRef picture, QSize size, QImage image);
    ~Scaled();
    Scaled(const Scaled&) = delete;
    Scaled& operator=(const Scaled&) = delete;

    const PictureRef& picture() const { return picture_; }
    // The size it was made for; a ramp's copies are made for width 1, whatever they are drawn at.
    QSize size() const { return size_; }
    // The scaled pixels; one column to be stretched across when the picture is a ramp.
    const QImage& image() const { return image_; }

   private:
    PictureRef picture_;  // keeps the key below valid
    QSize size_;
    QImage image_;
  };

  static PictureCache& Instance();

  // The picture of these PNG bytes, decoded only when nobody holds it; null for bytes that are
  // not a readable PNG file.
  PictureRef Decode(std::span<const std::uint8_t> png);
  // `picture` scaled to `size` device pixels (both sides above 0); a ramp's copy is shared by
  // every width of that height.
  ScaledRef Scale(const PictureRef& picture, QSize size);

  // What the cache holds now, and how often it decoded or scaled since the process started.
  std::size_t pictures() const { return pictures_.size(); }
  std::size_t scaledCopies() const { return scaled_.size(); }
  std::uint64_t decodes() const { return decodes_; }
  std::uint64_t scales() const { return scales_; }

 private:
  PictureCache() = default;
  using ScaledKey = std::tuple<const Picture*, int, int>;
  static ScaledKey KeyOf(const Picture& picture, QSize size);
  void Forget(const QByteArray& key);
  void Forget(const ScaledKey& key);

  std::map<QByteArray, std::weak_ptr<const Picture>> pictures_;
  std::map<ScaledKey, std::weak_ptr<const Scaled>> scaled_;
  std::uint64_t decodes_ = 0;
  std::uint64_t scales_ = 0;
};

}  // namespace host::qtgui
