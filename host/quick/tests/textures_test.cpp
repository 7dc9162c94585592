// The image item's pictures: one texture per window and picture, shared by every bar in it.
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gauge/gaugelet.h"
#include "host/quick/image.h"
#include "host/quick/quick_control.h"

namespace host::quick {
namespace {

std::size_t RenderedTextures(int bars) {
  QuickHost host;
  QQuickWindow window;
  window.resize(800, 600);
  std::vector<std::unique_ptr<QuickControl>> controls;
  for (int i = 0; i < bars; ++i) {
    auto& c = *controls.emplace_back(
        std::make_unique<QuickControl>(host, "Bar", std::make_shared<gauge::Gaugelet>(), window.contentItem()));
    c.Initialize();
    c.Resize(4500, 600);
    c.setY(i * 50);
    c.As<gauge::Gaugelet>().Value(40);
  }
  window.show();
  window.grabWindow();  // renders a frame
  const std::size_t textures = PictureTexturesIn(window);
  controls.clear();
  return textures;
}

TEST(QuickImageTest, OneTexturePerWindowAndPicture) {
  EXPECT_EQ(RenderedTextures(1), 2u);  // the back picture and the fill picture
  EXPECT_EQ(RenderedTextures(5), 2u);
}

}  // namespace
}  // namespace host::quick
