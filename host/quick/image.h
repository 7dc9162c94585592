// The image control Pictokit.ucAPNG on the Qt Quick host: the PNG picture held under "data" in its
// own saved state, stretched to its rectangle and drawn by the scene graph as a texture. Images
// with the same picture share it through the process's PictureCache, and in one window one
// texture of it: every bar in a window draws from the same two textures.
#pragma once

#include <QRectF>

#include <cstddef>

#include "host/object_constituent.h"
#include "host/qtgui/picture_cache.h"
#include "host/quick/constituents.h"

class QQuickWindow;

namespace host::quick {

class QuickImage : public QuickConstituent<ObjectConstituent> {
 public:
  QuickImage(QuickControl& owner, const ConstituentDesign& design);

  // Null when the saved state holds no picture.
  const qtgui::PictureCache::PictureRef& picture() const { return picture_; }
  // The item covers only the part of the rectangle inside the control; a fill set wider than the
  // control (a ratio above 1) must not become an item of that size.
  void Place() override;
  // The rectangle in logical pixels, before it is cut to the control.
  QRectF whole() const { return whole_; }

 private:
  qtgui::PictureCache::PictureRef picture_;
  QRectF whole_;
};

// How many textures of pictures the window holds now.
std::size_t PictureTexturesIn(const QQuickWindow& window);

}  // namespace host::quick
