/*
 * Renders values and uses as log text, and answers tests' questions about the log. Describe gives
 * each Variant kind a fixed form and spells out non-finite sizes. LogEntry::Use builds the text of
 * a Get, Set or Call from subject, member and values. Log filters entries by kind or counts exact
 * texts, always in logged order.
 */
#include "host/memory/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/font.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/dispatch.h"
#include "platform/text.h"

namespace host::memory {

using platform::Variant;
using platform::VarType;

std::string Quote(std::u16string_view text) { return "\"" + platform::ToUtf8(text) + "\""; }

namespace {
// Sizes may be infinite or not a number; the log shows them rather than failing to.
std::string NonFinite(double v) { return std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity"; }
}  // namespace

std::string Describe(float v) {
  // NaN and infinities print as NaN, Infinity or -Infinity. Finite values use the platform's
  // shortest string form.
  if (!std::isfinite(v)) return NonFinite(v);
  return platform::ToUtf8(platform::ToString(Variant::Single(v)));
}

std::string Describe(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return "Empty";
    case VarType::Missing: return "Missing";
    case VarType::String: return Quote(v.AsString());
    case VarType::Date: {
      platform::CivilDate d = platform::CivilFromSerial(v.AsDate());
      char buf[32];
      // Only year, month and day are written, so any time of day in the serial does not appear.
      std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d#", d.year, d.month, d.day);
      return buf;
    }
    case VarType::Single: return Describe(v.AsSingle());
    case VarType::Double:
      if (!std::isfinite(v.AsDouble())) return NonFinite(v.AsDouble());
      return platform::ToUtf8(platform::ToString(v));
    // A StdFont shows as <font>. Any other object, including a null one, shows as <object>.
    case VarType::Object: return std::dynamic_pointer_cast<StdFont>(v.AsObject()) ? "<font>" : "<object>";
    // Byte arrays show only their length, for example three bytes as <3 bytes>.
    case VarType::Bytes: return "<" + std::to_string(v.AsBytes().size()) + " bytes>";
    // Booleans and integer kinds use the platform's string conversion.
    default: return platform::ToUtf8(platform::ToString(v));
  }
}

LogEntry LogEntry::Use(std::string_view subject, Access access, std::string_view member,
                       std::span<const Variant> values) {
  LogEntry e{.subject = std::string(subject), .member = std::string(member)};
  e.values.assign(values.begin(), values.end());
  const std::string full = e.subject + "." + e.member;
  switch (access) {
    case Access::Get:
      e.action = Action::Get;
      // A Get or Set logs only the first value, so values must hold at least one.
      e.text = full + " -> " + Describe(values.front());
      break;
    case Access::Set:
      e.action = Action::Set;
      e.text = full + " = " + Describe(values.front());
      break;
    default:
      e.action = Action::Call;
      e.text = full;
      // With no values the text is just "Subject.Member". Arguments follow after one space and are
      // separated by commas, for example "pngBack.Move 0, 0".
      for (std::size_t i = 0; i < values.size(); ++i) e.text += (i ? ", " : " ") + Describe(values[i]);
      break;
  }
  return e;
}

std::vector<std::string> Log::Actions() const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.action != Action::Get) out.push_back(e.text);
  return out;
}

std::vector<std::string> Log::Only(std::initializer_list<Action> kinds) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (std::find(kinds.begin(), kinds.end(), e.action) != kinds.end()) out.push_back(e.text);
  return out;
}

std::vector<std::string> Log::All() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.text);
  return out;
}

std::size_t Log::Count(std::string_view text) const {
  // Matches whole texts only. For example, Count("DoEvents") counts each DoEvents entry.
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; }));
}

}  // namespace host::memory
