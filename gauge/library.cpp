// The Gaugekit component library's one entry point.
#include "platform/library.h"
#include "gauge/art/art.h"
#include "gauge/gaugelet.h"

namespace {
// The library exposes this one class.
const platform::ClassInfo* const kClasses[] = {&gauge::GaugeletClass()};

// Gives the toolbox bitmap for the class's resource id, 30000. Any other id gets an empty span.
std::span<const std::uint8_t> Resource(std::int32_t id) {
  if (id == gauge::GaugeletClass().toolboxBitmapResource) return gauge::art::ToolboxBitmap();
  return {};
}
}  // namespace

extern "C" DESKLETS_ENTRY_POINT_VISIBLE const platform::ComponentLibrary* DeskletsComponentLibrary() {
  // Built once, on the first call; every call returns the same pointer.
  static const platform::ComponentLibrary library{gauge::GaugeletClass().typeLib, kClasses, Resource};
  return &library;
}
