// Shared pictures on the Qt host: image controls with the same picture share one decoded picture
// and one scaled copy for each size, the cache empties when the last holder goes, and a bar
// drawn through the cache shows the very pixels of the picture scaled whole.
#include <QBuffer>
#include <QPainter>

#include "gauge/gaugelet.h"
#include "host/qt/objects.h"
#include "host/qt/tests/fixture.h"
#include "host/qtgui/picture_cache.h"
#include "platform/error.h"

// Sizes in failure messages as sizes, not bytes.
inline void PrintTo(const QSize& size, std::ostream* os) { *os << size.width() << " x " << size.height(); }

namespace host::qt::testing {
namespace {

using platform::Variant;

std::vector<std::uint8_t> Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return {bytes.begin(), bytes.end()};
}

QImage Decoded(const std::vector<std::uint8_t>& png) {
  return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
}

// The picture bytes an image constituent of the bar's design holds.
std::vector<std::uint8_t> ArtOf(const char* constituent) {
  for (const auto& s : gauge::GaugeletDesign().Find(constituent)->propertyBag)
    if (s.name == "data") return s.value.AsBytes();
  ADD_FAILURE() << constituent << " holds no picture";
  return {};
}

// Pictures that are not the bar's own, each taking another way through the cache.
QImage TwoWayGradient() {  // rows are not one colour: kept and scaled whole
  QImage image(96, 40, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 2, y * 6, (x * y) % 256));
  return image;
}

QImage VerticalRamp() {  // every row one colour: kept as a column
  QImage image(120, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(250 - y, 128 + y / 2, y));
  return image;
}

QImage TranslucentRamp() {  // rows are one colour, but with alpha: kept and scaled whole
  QImage image(50, 30, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(200, y * 8, 40, 60 + y * 6));
  return image;
}

QImage RampWithOneOddPixel() {  // a ramp, but one pixel breaks its row
  QImage image = VerticalRamp();
  image.setPixel(70, 150, qRgb(255, 0, 0));
  return image;
}

// The progress bar with other pictures in its design.
class PicturedBar : public gauge::Gaugelet {
 public:
  PicturedBar(const std::vector<std::uint8_t>& back, const std::vector<std::uint8_t>& fill)
      : design_(gauge::GaugeletDesign()) {
    for (auto& c : design_.constituents)
      for (auto& s : c.propertyBag)
        if (s.name == "data") s.value = Variant::Bytes(c.name == "pngBack" ? back : fill);
  }
  const host::ControlDesign& Design() const override { return design_; }

 private:
  host::ControlDesign design_;
};

struct Pictures {
  const char* name;
  std::vector<std::uint8_t> back, fill;
};

std::vector<Pictures> AllPictures() {
  return {
      {"BarArt", ArtOf("pngBack"), ArtOf("pngFront")},
      {"TwoWayGradient", Png(TwoWayGradient()), Png(VerticalRamp())},
      {"TranslucentRamp", ArtOf("pngBack"), Png(TranslucentRamp())},
      {"RampWithOneOddPixel", ArtOf("pngBack"), Png(RampWithOneOddPixel())},
  };
}

// The pictures as they are, decoded apart from the cache.
struct Expected {
  QImage back, fill;
  explicit Expected(const Pictures& p) : back(Decoded(p.back)), fill(Decoded(p.fill)) {}
};

// Pixels that differ between two pictures of the same size; -1 when the sizes differ.
int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  int different = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col)
      if (x.pixel(col, row) != y.pixel(col, row)) ++different;
  return different;
}

class PictureCacheTest : public FormTest {
 protected:
  void SetUp() override { ASSERT_EQ(cache.pictures(), 0u) << "pictures held from before this test"; }

  QtControl& AddBar(const std::string& name, QSizeF twips = {11475, 1020}) {
    return form.Add(
        name, [] { return std::make_shared<gauge::Gaugelet>(); }, &window, twips);
  }
  QtControl& AddBar(const std::string& name, const Pictures& pictures, QSizeF twips) {
    return form.Add(
        name, [back = pictures.back, fill = pictures.fill] { return std::make_shared<PicturedBar>(back, fill); },
        &window, twips);
  }
  static gauge::Gaugelet& G(QtControl& c) { return c.As<gauge::Gaugelet>(); }
  static QtImage& Image(QtControl& c, std::string_view name) { return dynamic_cast<QtImage&>(c.ObjectNamed(name)); }

  // What the image control drew before pictures were shared: each picture scaled whole to its
  // rectangle in device pixels, then the label over both.
  static QImage Straightforward(QtControl& bar, const Expected& pictures, qreal ratio) {
    QImage out(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(bar.palette().color(QPalette::Window));
    QPainter painter(&out);
    painter.setClipRect(bar.rect());
    for (const auto& [name, picture] : {std::pair{"pngBack", &pictures.back}, std::pair{"pngFront", &pictures.fill}}) {
      if (!bar.widgetOf(name)->isVisibleTo(&bar)) continue;
      const QRect whole = Image(bar, name).whole();
      QImage scaled = picture->scaled(whole.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled.setDevicePixelRatio(ratio);
      painter.drawImage(whole.topLeft(), scaled);
    }
    QWidget* label = bar.widgetOf("Label1");
    label->render(&painter, label->pos(), QRegion(), QWidget::DrawChildren);
    return out;
  }

  static QImage Painted(QtControl& bar, qreal ratio) {
    QImage out(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    bar.render(&out);
    return out;
  }

  qtgui::PictureCache& cache = qtgui::PictureCache::Instance();
};

TEST_F(PictureCacheTest, TwoBarsShareOneDecodedPictureAndOneScaledCopyOfEach) {
  Show();
  QtControl& first = AddBar("first");
  G(first).Value(50);
  Painted(first, 1);
  ASSERT_EQ(cache.pictures(), 2u);      // the back and the fill
  ASSERT_EQ(cache.scaledCopies(), 2u);  // one of each, at the bar's size
  const auto decodes = cache.decodes(), scales = cache.scales();

  QtControl& second = AddBar("second");
  G(second).Value(50);
  Painted(second, 1);
  EXPECT_EQ(cache.pictures(), 2u);
  EXPECT_EQ(cache.scaledCopies(), 2u);
  EXPECT_EQ(cache.decodes(), decodes);
  EXPECT_EQ(cache.scales(), scales);
  for (const char* name : {"pngBack", "pngFront"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Image(first, name).picture(), Image(second, name).picture());
    ASSERT_NE(Image(first, name).scaledCopy(), nullptr);
    EXPECT_EQ(Image(first, name).scaledCopy(), Image(second, name).scaledCopy());
  }
  EXPECT_NE(Image(first, "pngBack").picture(), Image(first, "pngFront").picture());
}

TEST_F(PictureCacheTest, BarsOfOneSizeShareAWholeScaledCopyOfAPictureThatIsNoRamp) {
  const Pictures gradient{"TwoWayGradient", Png(TwoWayGradient()), Png(TwoWayGradient())};
  QtControl& first = AddBar("first", gradient, {6000, 600});
  QtControl& second = AddBar("second", gradient, {6000, 600});
  Painted(first, 1);
  Painted(second, 1);
  EXPECT_EQ(cache.pictures(), 1u);  // both images of both bars show the same bytes
  EXPECT_EQ(cache.scaledCopies(), 1u);
  const auto& copy = Image(first, "pngBack").scaledCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, Image(second, "pngBack").scaledCopy());
  EXPECT_FALSE(copy->picture()->ramp());
  EXPECT_EQ(copy->image().size(), QSize(400, 40));
}

TEST_F(PictureCacheTest, AResizedBarLeavesNoOldSizesBehind) {
  const Pictures gradient{"TwoWayGradient", Png(TwoWayGradient()), Png(VerticalRamp())};
  QtControl& bar = AddBar("bar", gradient, {6000, 600});
  G(bar).Value(50);
  Painted(bar, 1);
  ASSERT_EQ(cache.scaledCopies(), 2u);
  // A new width: the gradient needs a new copy, the fill's column still fits.
  bar.Resize(9000, 600);
  G(bar).Value(50);
  Painted(bar, 1);
  EXPECT_EQ(cache.scaledCopies(), 2u);
  EXPECT_EQ(Image(bar, "pngBack").scaledCopy()->image().size(), QSize(600, 40));
  // A new height: both are made again, and the old ones go.
  bar.Resize(9000, 900);
  G(bar).Value(50);
  Painted(bar, 1);
  EXPECT_EQ(cache.scaledCopies(), 2u);
  EXPECT_EQ(Image(bar, "pngBack").scaledCopy()->image().size(), QSize(600, 60));
  EXPECT_EQ(Image(bar, "pngFront").scaledCopy()->image().size(), QSize(1, 60));
  // A hidden fill gets no paint, yet lets go of a copy that no longer fits.
  G(bar).Value(0);
  bar.Resize(9000, 450);
  Painted(bar, 1);
  EXPECT_EQ(Image(bar, "pngFront").scaledCopy(), nullptr);
  EXPECT_EQ(cache.scaledCopies(), 1u);
}

TEST_F(PictureCacheTest, TheCacheIsEmptyAgainWhenAllBarsAreGone) {
  const Pictures gradient{"TwoWayGradient", Png(TwoWayGradient()), Png(TranslucentRamp())};
  std::vector<QtControl*> bars = {&AddBar("a"), &AddBar("b", {3000, 450}), &AddBar("c", gradient, {6000, 600})};
  for (QtControl* bar : bars) {
    G(*bar).Value(40);
    Painted(*bar, 1);
    Painted(*bar, 2);
  }
  EXPECT_EQ(cache.pictures(), 4u);
  EXPECT_GT(cache.scaledCopies(), 0u);
  delete bars[0];
  delete bars[1];
  EXPECT_EQ(cache.pictures(), 2u);  // the bar's own two are gone with their last holder
  delete bars[2];
  EXPECT_EQ(cache.pictures(), 0u);
  EXPECT_EQ(cache.scaledCopies(), 0u);
}

TEST_F(PictureCacheTest, APictureThatIsNotAPngIsRefusedAndNothingIsKept) {
  const Pictures broken{"Broken", ArtOf("pngBack"), {0x89, 'P', 'N', 'G', 1, 2, 3}};
  try {
    AddBar("bar", broken, {6000, 600});
    ADD_FAILURE() << "a bar was made with a broken picture";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kInvalidPropertyValue);
  }
  EXPECT_EQ(cache.pictures(), 0u);  // nor the good back picture decoded before it
  EXPECT_EQ(cache.Decode(broken.fill), nullptr);
  EXPECT_EQ(cache.pictures(), 0u);
}

TEST_F(PictureCacheTest, RampsAreToldFromTheirPixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> png;
    bool ramp;
    int keptWidth;
  };
  const Case cases[] = {
      {"VerticalRamp", Png(VerticalRamp()), true, 1},
      // The bar's own pictures: every row one colour, kept as one column.
      {"BarBack", ArtOf("pngBack"), true, 1},
      {"BarFill", ArtOf("pngFront"), true, 1},
      {"OneOddPixel", Png(RampWithOneOddPixel()), false, 120},
      {"TwoWayGradient", Png(TwoWayGradient()), false, 96},
      {"TranslucentRamp", Png(TranslucentRamp()), false, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = cache.Decode(c.png);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ramp(), c.ramp);
    EXPECT_EQ(picture->image().width(), c.keptWidth);
    EXPECT_EQ(picture->size(), Decoded(c.png).size());
  }
}

// A bar at several sizes and values, with each kind of picture, at 1x and 2x: the pixels drawn
// through the cache are those of the pictures scaled whole.
struct Shown {
  const char* name;
  QSizeF twips;
  std::int32_t max, value;
};

TEST_F(PictureCacheTest, PaintedPixelsEqualThePicturesScaledWhole) {
  const Shown shown[] = {
      {"DesignSizeHalf", {11475, 1020}, 100, 50},       {"DesignSizeEmpty", {11475, 1020}, 100, 0},
      {"DesignSizeFull", {11475, 1020}, 100, 100},      {"SmallOneThird", {3000, 450}, 3, 1},
      {"OddPixelsOnePercent", {1000, 400}, 100, 1},     {"WiderThanThePicture", {22500, 1500}, 100, 77},
      {"TallerThanThePicture", {4500, 12000}, 100, 60}, {"FillFiveTimesWider", {6000, 600}, 10, 50},
  };
  int made = 0;
  for (const auto& pictures : AllPictures()) {
    const Expected expected(pictures);
    std::vector<std::unique_ptr<QtControl>> bars;  // held, so that the cache decodes each picture once
    for (const auto& s : shown) {
      QtControl& bar = *bars.emplace_back(&AddBar("bar" + std::to_string(made++), pictures, s.twips));
      if (s.value > s.max) {
        G(bar).Value(s.value);
        G(bar).Max(s.max);
      } else {
        G(bar).Max(s.max);
        G(bar).Value(s.value);
      }
      for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(std::string(pictures.name) + " " + s.name + " at " + std::to_string(ratio));
        EXPECT_EQ(DifferentPixels(Painted(bar, ratio), Straightforward(bar, expected, ratio)), 0);
      }
    }
  }
  EXPECT_EQ(cache.pictures(), 0u);
}

TEST_F(PictureCacheTest, OnATwiceDenseDeviceCopiesAreScaledForDevicePixels) {
  const Pictures gradient{"TwoWayGradient", Png(TwoWayGradient()), Png(VerticalRamp())};
  QtControl& bar = AddBar("bar", gradient, {6000, 600});  // 400 x 40
  G(bar).Value(25);
  Painted(bar, 2);
  EXPECT_EQ(Image(bar, "pngBack").scaledCopy()->image().size(), QSize(800, 80));
  EXPECT_EQ(Image(bar, "pngFront").scaledCopy()->image().size(), QSize(1, 80));
  EXPECT_EQ(cache.scaledCopies(), 2u);
  // Back at 1x: copies of 1x sizes take their place.
  Painted(bar, 1);
  EXPECT_EQ(Image(bar, "pngBack").scaledCopy()->image().size(), QSize(400, 40));
  EXPECT_EQ(Image(bar, "pngFront").scaledCopy()->image().size(), QSize(1, 40));
  EXPECT_EQ(cache.scaledCopies(), 2u);
}

// ctest runs this suite once more on a screen of twice the density (QT_SCALE_FACTOR=2).
TEST_F(PictureCacheTest, OnTheScreenCopiesAreMadeForItsDevicePixels) {
  const auto pictures = AllPictures();
  const Pictures& gradient = pictures[1];
  QtControl& bar = AddBar("bar", gradient, {6000, 600});  // 400 x 40
  Show();
  G(bar).Value(25);
  const QImage shot = bar.grab().toImage();
  const qreal ratio = bar.devicePixelRatioF();
  ASSERT_EQ(shot.devicePixelRatio(), ratio);
  EXPECT_EQ(Image(bar, "pngBack").scaledCopy()->image().size(), QSize(400, 40) * ratio);
  EXPECT_EQ(Image(bar, "pngFront").scaledCopy()->image().size(), QSize(1, qRound(40 * ratio)));
  EXPECT_EQ(DifferentPixels(shot, Straightforward(bar, Expected(gradient), ratio)), 0);
}

}  // namespace
}  // namespace host::qt::testing
