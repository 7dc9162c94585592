// The demo's window on Qt Quick: the sample gives what it gives on the Widgets window, the log has
// one line for each signal of the fields, and the pictures show the bar's fill and the dialog.
#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

#include "tools/demo/demo_window.h"
#include "tools/demo/quick/quick_demo.h"
#include "tools/demo/sample.h"

namespace demo {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

class QuickDemoTest : public ::testing::Test {
 protected:
  QuickDemoTest() : demo(QStringLiteral(DESKLETS_QML_IMPORT_PATH)) {
    demo.AnswerBoxesOnItsOwn();
    loaded = demo.Load();
    if (!loaded.isEmpty()) return;
    demo.window()->show();
    demo.window()->requestActivate();
    exposed = QTest::qWaitForWindowExposed(demo.window()) && QTest::qWaitForWindowActive(demo.window());
  }

  void SetUp() override {
    ASSERT_EQ(S(loaded), "");
    ASSERT_TRUE(exposed);
  }

  // The bar's place in the window's picture, in device pixels.
  QRect BarIn(const QImage& picture) {
    QQuickItem& bar = demo.Item("progress");
    const QRectF scene = bar.mapRectToScene(QRectF(0, 0, bar.width(), bar.height()));
    const qreal ratio = picture.devicePixelRatio();
    return QRectF(scene.topLeft() * ratio, scene.size() * ratio).toRect();
  }

  QuickDemo demo;
  QString loaded;
  bool exposed = false;
};

// The same user actions on both windows give the same bar and the same name field.
TEST_F(QuickDemoTest, TheSampleShowsWhatTheWidgetsWindowShows) {
  ShowSample(demo);
  // Read before the other window takes the focus away.
  const QStringList quick = demo.Describe();
  DemoWindow widgets;
  widgets.AnswerBoxesWith(AnswerWithDefaultButton);
  widgets.show();
  QApplication::setActiveWindow(&widgets);
  QCoreApplication::processEvents();
  ShowSample(widgets);

  const QStringList shown = widgets.Describe();
  ASSERT_EQ(quick.size(), 4);
  EXPECT_EQ(S(quick[0]), "progress bar: shows 60% (Value 60, Min 0, Max 100)");
  EXPECT_EQ(S(quick[0]), S(shown[0]));
  EXPECT_EQ(S(quick[1]), "name field: shows \"张三 Zhang\"");
  EXPECT_EQ(S(quick[1]), S(shown[1]));
  EXPECT_TRUE(quick[2].startsWith("date field: editing, the date picker shows ")) << S(quick[2]);
  ASSERT_EQ(demo.boxes().size(), 1u);
  EXPECT_EQ(S(demo.boxes()[0].text), "无效的值");
  EXPECT_EQ(S(demo.boxes()[0].answer), "OK");
  EXPECT_EQ(S(demo.boxes()[0].after), "the sample tried Value 150");
}

// One line a signal, with the key handed by reference shown as typed; a click that reached the
// label twice, or a key that went elsewhere, shows.
TEST_F(QuickDemoTest, TheLogHasOneLineASignalWithItsArguments) {
  ShowSample(demo);
  QStringList typed;
  const struct {
    const char* key;
    int ascii;
    int code;  // 0: from an input method, no keyUp
    const char* text;
  } keys[] = {{"张", 24352, 0, "张"},      {"三", 19977, 0, "张三"},    {" ", 32, 32, "张三 "},
              {"Z", 90, 90, "张三 Z"},     {"h", 104, 72, "张三 Zh"},   {"a", 97, 65, "张三 Zha"},
              {"n", 110, 78, "张三 Zhan"}, {"g", 103, 71, "张三 Zhang"}};
  for (const auto& k : keys) {
    typed << QString("name: keyPress key %1 (\"%2\")").arg(k.ascii).arg(k.key)
          << QString("name: textChanged, the text is now \"%1\"").arg(k.text);
    if (k.code != 0) typed << QString("name: keyUp keyCode %1, shift 0").arg(k.code);
  }
  EXPECT_EQ(demo.LogLines(), QStringList({"progress: Value 150 refused with the message box \"无效的值\", answered "
                                          "OK; the bar stays at 0 (0%)",
                                          "progress: Value set to 60; the bar shows 60%"}) +
                                 typed + QStringList({"name: editingFinished"}));
}

// The window's picture: the fill ends at 60% of the bar. Read along the bar's lowest rows, below
// its caption.
TEST_F(QuickDemoTest, TheWindowsPictureShowsTheBarFilledTo60Percent) {
  ShowSample(demo);
  const QImage picture = demo.window()->grabWindow();
  const QRect bar = BarIn(picture);
  const int y = bar.bottom() - 2;
  const QRgb fill = picture.pixel(bar.left() + 2, y);
  const QRgb back = picture.pixel(bar.right() - 2, y);
  ASSERT_NE(fill, back);
  int edge = bar.left();
  while (edge <= bar.right() && picture.pixel(edge, y) == fill) ++edge;
  EXPECT_NEAR(edge - bar.left(), bar.width() * 0.6, 1.5);
  for (int x = edge + 1; x < bar.right(); ++x) ASSERT_EQ(picture.pixel(x, y), back) << "at x " << x;
}

// The box's picture is the window with the dialog over it, dimmed, taken while the bar still
// showed 0%: no fill anywhere along it.
TEST_F(QuickDemoTest, TheBoxsPictureShowsTheDialogOverTheDimmedWindow) {
  const QImage before = demo.window()->grabWindow();
  ShowSample(demo);
  ASSERT_EQ(demo.boxes().size(), 1u);
  const QImage box = demo.boxes()[0].picture.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(box.size(), before.size());
  const QColor corner = before.pixelColor(2, before.height() - 3);
  const QColor dimmed = box.pixelColor(2, box.height() - 3);
  EXPECT_LT(dimmed.lightness(), corner.lightness());
  const QRect bar = BarIn(box);
  const int y = bar.bottom() - 2;
  for (int x = bar.left() + 1; x < bar.right(); ++x) ASSERT_EQ(box.pixel(x, y), box.pixel(bar.right() - 2, y));
  // The dialog's middle is lighter than the dimmed window around it.
  EXPECT_GT(box.pixelColor(box.width() / 2, box.height() / 2 - 10).lightness(), dimmed.lightness());
}

}  // namespace
}  // namespace demo
