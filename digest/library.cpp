// The Sealtext component library's one entry point.
#include "platform/library.h"
#include "digest/md5.h"

namespace {
// The classes the library offers: MD5 alone.
const platform::ClassInfo* const kClasses[] = {&digest::MD5Class()};

// Any resource number yields an empty span.
std::span<const std::uint8_t> NoResource(std::int32_t) { return {}; }
}  // namespace

extern "C" DESKLETS_ENTRY_POINT_VISIBLE const platform::ComponentLibrary* DeskletsComponentLibrary() {
  // Built on the first call and shared by later calls, with MD5's type library.
  static const platform::ComponentLibrary library{digest::MD5Class().typeLib, kClasses, NoResource};
  return &library;
}
