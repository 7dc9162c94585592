// The Fieldkit component library's one entry point.
#include "platform/library.h"
#include "field/art/art.h"
#include "field/fieldlet.h"

namespace {
const platform::ClassInfo* const kClasses[] = {&field::FieldletClass()};

std::span<const std::uint8_t> Resource(std::int32_t id) {
  // Only the id that the Fieldlet class names as its toolbox bitmap has data; any other id yields
  // an empty span.
  if (id == field::FieldletClass().toolboxBitmapResource) return field::art::ToolboxBitmap();
  return {};
}
}  // namespace

extern "C" DESKLETS_ENTRY_POINT_VISIBLE const platform::ComponentLibrary* DeskletsComponentLibrary() {
  // A function-local static, built on the first call, so every call returns the same address.
  static const platform::ComponentLibrary library{field::FieldletClass().typeLib, kClasses, Resource};
  return &library;
}
