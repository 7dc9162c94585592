/*
 * Reads and sets a font description by member name, matched through SameName; an unknown member
 * raises the no-such-member error, and no member can be called. Bold is not stored: it is read
 * from the weight and written as one.
 */
#include "host/font.h"

#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host {

using platform::Variant;

namespace {
constexpr double kMaxFontSize = 2048;
constexpr std::int16_t kBoldWeight = 700;
}  // namespace

Variant StdFont::Get(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Name")) return Variant::String(desc_.name);
  if (SameName(member, "Size")) return Variant::Single(desc_.size);
  // Any weight of 700 or more reads as bold, so a weight of 800 reports Bold true.
  if (SameName(member, "Bold")) return Variant::Boolean(desc_.weight >= kBoldWeight);
  if (SameName(member, "Weight")) return Variant::Integer(desc_.weight);
  if (SameName(member, "Charset")) return Variant::Integer(desc_.charset);
  if (SameName(member, "Italic")) return Variant::Boolean(desc_.italic);
  if (SameName(member, "Underline")) return Variant::Boolean(desc_.underline);
  if (SameName(member, "Strikethrough")) return Variant::Boolean(desc_.strikethrough);
  platform::RaiseNoSuchMember("Font", member);
}

void StdFont::Let(std::string_view member, const Variant& value) {
  using platform::SameName;
  if (SameName(member, "Size")) {
    double size = platform::ToDouble(value, locale_);
    // The negated test also refuses NaN; a size of 0 or 2049 raises 380 and leaves the old size.
    if (!(size > 0 && size <= kMaxFontSize)) platform::Raise(platform::kInvalidPropertyValue);
    desc_.size = static_cast<float>(size);
  } else if (SameName(member, "Name")) {
    desc_.name = platform::ToString(value, locale_);
  } else if (SameName(member, "Bold")) {
    // Bold false writes 400 whatever the weight was. Weight and Charset have no branch here, so
    // setting either raises the no-such-member error.
    desc_.weight = platform::ToBoolean(value, locale_) ? kBoldWeight : 400;
  } else if (SameName(member, "Italic")) {
    desc_.italic = platform::ToBoolean(value, locale_) != 0;
  } else if (SameName(member, "Underline")) {
    desc_.underline = platform::ToBoolean(value, locale_) != 0;
  } else if (SameName(member, "Strikethrough")) {
    desc_.strikethrough = platform::ToBoolean(value, locale_) != 0;
  } else {
    platform::RaiseNoSuchMember("Font", member);
  }
}

Variant StdFont::Call(std::string_view member, std::span<const Variant>) {
  platform::RaiseNoSuchMember("Font", member);
}

}  // namespace host
