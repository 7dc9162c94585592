// Pictures given with their rows: the bar's own pictures are made from the rows its build took
// from them, with no decode, and give the pixels of the decoded file; a picture whose bytes are
// not those the rows were taken from is decoded and, when its rows are not one colour, drawn whole.
#include <QBuffer>
#include <QPainter>

#include "gauge/gaugelet.h"
#include "host/qt/objects.h"
#include "host/qt/tests/fixture.h"
#include "host/qtgui/picture_cache.h"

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

QImage Decoded(std::span<const std::uint8_t> png) {
  return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
}

std::vector<std::uint8_t> ArtOf(const char* constituent) {
  for (const auto& s : gauge::GaugeletDesign().Find(constituent)->propertyBag)
    if (s.name == "data") return s.value.AsBytes();
  ADD_FAILURE() << constituent << " holds no picture";
  return {};
}

// The bar with another fill picture in its design, and its own rows still beside it.
class BarWithOtherFill : public gauge::Gaugelet {
 public:
  explicit BarWithOtherFill(const std::vector<std::uint8_t>& fill) : design_(gauge::GaugeletDesign()) {
    for (auto& s : design_.constituents[1].propertyBag)
      if (s.name == "data") s.value = Variant::Bytes(fill);
  }
  const host::ControlDesign& Design() const override { return design_; }

 private:
  host::ControlDesign design_;
};

class PictureRowsTest : public FormTest {
 protected:
  void SetUp() override { ASSERT_EQ(cache.pictures(), 0u) << "pictures held from before this test"; }

  QtControl& AddBar(std::function<std::shared_ptr<UserControl>()> make) {
    QtControl& bar = form.Add("bar", std::move(make), &window, QSizeF(6000, 600));
    bar.As<gauge::Gaugelet>().Value(50);
    return bar;
  }
  static QtImage& Image(QtControl& c, std::string_view name) { return dynamic_cast<QtImage&>(c.ObjectNamed(name)); }

  // The bar drawn, against the same bar drawing pictures decoded from its files.
  static int PixelsUnlikeTheDecodedPictures(QtControl& bar, qreal ratio) {
    QImage painted(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    bar.render(&painted);
    QImage expected(painted.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(ratio);
    expected.fill(bar.palette().color(QPalette::Window));
    QPainter painter(&expected);
    for (const char* name : {"pngBack", "pngFront"}) {
      if (!Image(bar, name).visible) continue;
      const QRect whole = Image(bar, name).whole();
      QImage scaled =
          Decoded(ArtOf(name)).scaled(whole.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled.setDevicePixelRatio(ratio);
      painter.drawImage(whole.topLeft(), scaled);
    }
    QWidget* label = bar.widgetOf("Label1");
    label->render(&painter, label->pos(), QRegion(), QWidget::DrawChildren);
    painter.end();
    int different = 0;
    for (int y = 0; y < painted.height(); ++y)
      for (int x = 0; x < painted.width(); ++x) different += painted.pixel(x, y) != expected.pixel(x, y);
    return different;
  }

  qtgui::PictureCache& cache = qtgui::PictureCache::Instance();
};

TEST_F(PictureRowsTest, TheBarsPicturesAreMadeFromTheirRowsWithoutADecode) {
  const auto decodes = cache.decodes(), fromRows = cache.madeFromRows();
  QtControl& bar = AddBar([] { return std::make_shared<gauge::Gaugelet>(); });
  EXPECT_EQ(cache.decodes(), decodes);
  EXPECT_EQ(cache.madeFromRows(), fromRows + 2);
  for (const char* name : {"pngBack", "pngFront"}) {
    SCOPED_TRACE(name);
    const auto& picture = Image(bar, name).picture();
    ASSERT_NE(picture, nullptr);
    const QImage file = Decoded(ArtOf(name));
    EXPECT_TRUE(picture->ramp());
    EXPECT_EQ(picture->size(), file.size());
    ASSERT_EQ(picture->image().height(), file.height());
    int different = 0;
    for (int y = 0; y < file.height(); ++y) different += picture->image().pixel(0, y) != file.pixel(0, y);
    EXPECT_EQ(different, 0);
  }
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    EXPECT_EQ(PixelsUnlikeTheDecodedPictures(bar, ratio), 0);
  }
}

// The rows beside the design are used only for the very bytes they were taken from: another fill
// is decoded, and one whose rows are not one colour is kept and drawn whole.
TEST_F(PictureRowsTest, APictureThatIsNotTheOneTheRowsCameFromIsDecoded) {
  struct Case {
    const char* name;
    QImage fill;
    bool ramp;
  };
  QImage gradient(96, 40, QImage::Format_RGB32), ramp(120, 200, QImage::Format_RGB32);
  for (int y = 0; y < gradient.height(); ++y)
    for (int x = 0; x < gradient.width(); ++x) gradient.setPixel(x, y, qRgb(x * 2, y * 6, (x * y) % 256));
  for (int y = 0; y < ramp.height(); ++y)
    for (int x = 0; x < ramp.width(); ++x) ramp.setPixel(x, y, qRgb(250 - y, 128 + y / 2, y));
  QImage backWithOneOddPixel = Decoded(ArtOf("pngBack")).convertToFormat(QImage::Format_RGB32);
  backWithOneOddPixel.setPixel(500, 100, qRgb(255, 0, 0));
  const Case cases[] = {{"TwoWayGradient", gradient, false},
                        {"OtherRamp", ramp, true},
                        {"BackWithOneOddPixel", backWithOneOddPixel, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> png = Png(c.fill);
    const auto decodes = cache.decodes(), fromRows = cache.madeFromRows();
    auto bar = std::unique_ptr<QtControl>(&AddBar([png] { return std::make_shared<BarWithOtherFill>(png); }));
    EXPECT_EQ(cache.decodes(), decodes + 1);
    EXPECT_EQ(cache.madeFromRows(), fromRows + 1);  // the back picture only
    const auto& picture = Image(*bar, "pngFront").picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ramp(), c.ramp);
    EXPECT_EQ(picture->image().width(), c.ramp ? 1 : c.fill.width());

    QImage painted(bar->size(), QImage::Format_ARGB32_Premultiplied);
    bar->render(&painted);
    const QRect whole = Image(*bar, "pngFront").whole();
    const QImage expected = c.fill.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect label = bar->widgetOf("Label1")->geometry();
    int different = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        if (!label.contains(x, y)) different += painted.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(different, 0);
  }
  EXPECT_EQ(cache.pictures(), 0u);
}

}  // namespace
}  // namespace host::qt::testing
