/*
 * Implements UserControl's site lookup and its conversions, which read values in the site's
 * locale.
 */
#include "host/user_control.h"

#include "platform/convert.h"
#include "platform/error.h"

namespace host {

// The base handles no constituent event, so each is reported as unhandled.
bool UserControl::OnConstituentEvent(std::string_view, std::string_view, ByRefArgs) { return false; }

ControlSite& UserControl::Site() {
  // Before SetSite, this raises kInvalidCall for every service and conversion that goes through
  // Site.
  if (site_ == nullptr) platform::Raise(platform::kInvalidCall, "The control has no container yet");
  return *site_;
}

std::int32_t UserControl::CLng(const Variant& v) { return platform::ToLong(v, Site().Locale()); }
std::int16_t UserControl::CBool(const Variant& v) { return platform::ToBoolean(v, Site().Locale()); }
platform::BStr UserControl::CStr(const Variant& v) { return platform::ToString(v, Site().Locale()); }
float UserControl::CSng(const platform::BStr& text) { return platform::StringToSingle(text, Site().Locale()); }

}  // namespace host
