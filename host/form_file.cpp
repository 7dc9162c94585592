/*
 * Turns a form's saved controls into the text of a form file and back, and gives a control a
 * property bag over its saved entries. WriteFormFile checks each control's name, class and limits,
 * then writes a header line followed by one block per control, rendering every value through
 * ValueText. ReadFormFile walks the text line by line, keeping track of whether the header has
 * been seen and whether a control block is open. It hands each entry's type and the rest of its
 * line to a Reader bound to that line's number, so every fault names its line. SavedBag reads and
 * edits one SavedControl's entries in place, storing only values that differ from their defaults.
 */
#include "host/form_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "host/base64.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/quote.h"
#include "platform/text.h"

namespace host {

using platform::Variant;
using platform::VarType;

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's, as some editors begin a file

// Type names as the file writes them.
struct TypeName {
  VarType type;
  std::string_view name;
};
// Used only to list the known types in the error for an unknown one; Reader::Value matches type
// names with its own comparisons.
constexpr TypeName kTypeNames[] = {
    {VarType::Integer, "integer"}, {VarType::Long, "long"},     {VarType::Single, "single"},
    {VarType::Double, "double"},   {VarType::String, "string"}, {VarType::Boolean, "boolean"},
    {VarType::Date, "date"},       {VarType::Bytes, "bytes"},   {VarType::Empty, "empty"},
};

bool IsNameChar(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return letter || (!first && c >= '0' && c <= '9');
}

// Control names and keys: the first character must be a letter or underscore, so "x2" passes and
// "2x" is refused.
bool IsName(std::string_view s) {
  if (s.empty() || !IsNameChar(s[0], true)) return false;
  for (char c : s.substr(1))
    if (!IsNameChar(c, false)) return false;
  return true;
}

// Looser than IsName: a digit may come first and dots may appear anywhere, so "Gaugekit.Gaugelet"
// passes; an empty class is refused.
bool IsProgId(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsNameChar(c, false) && c != '.') return false;
  return true;
}

// Only a trailing carriage return is trimmed, which is how a CR LF line loses its CR; a CR left
// inside the line is reported later as a fault.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of `rest`, taken off it.
std::string_view Word(std::string_view& rest) {
  // The rest is trimmed again after the word, so once the key and type are taken, what remains is
  // the whole value, spaces inside a quoted string included. For example, "Max long 250" yields
  // "Max" and leaves "long 250".
  rest = Trim(rest);
  const auto end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : Trim(rest.substr(end));
  return word;
}

bool IsNumber(VarType t) {
  return t == VarType::Integer || t == VarType::Long || t == VarType::Single || t == VarType::Double;
}

// Values compare as the language compares them: 100 as a 32-bit integer equals a 16-bit 100.
bool SameValue(const Variant& a, const Variant& b) {
  if (IsNumber(a.type()) && IsNumber(b.type())) return platform::ToDouble(a) == platform::ToDouble(b);
  return a == b;
}

// ---- writing ----

template <class T>
std::string Number(T v) {
  // to_chars without a format writes the shortest text that reads back to the same value, so 10.5f
  // becomes "10.5"; 64 bytes hold any such float or double.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

const char* Escape(char16_t c) {
  switch (c) {
    case u'"': return "\\\"";
    case u'\\': return "\\\\";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    case u'\t': return "\\t";
    default: return nullptr;
  }
}

// Runs of characters go out as UTF-8 in one piece; a 1 MB form is written in milliseconds.
std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  // Each escaped character first flushes the pending run, then moves `plain` past itself. For
  // "a<tab>b", "a" is flushed, \t is appended, and the final flush writes "b".
  std::size_t plain = 0;  // start of the run of characters written as they are
  const auto flush = [&](std::size_t end) {
    if (end > plain) out += platform::ToUtf8(std::u16string_view(text).substr(plain, end - plain));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a pair, written as it is
      continue;
    }
    const char* escape = Escape(c);
    // Control characters and unpaired surrogates, which UTF-8 cannot carry as they are.
    const bool coded = escape == nullptr && (c < 0x20 || c == 0x7F || high || low);
    if (escape == nullptr && !coded) continue;
    flush(i);
    plain = i + 1;
    if (escape != nullptr) {
      out += escape;
    } else {
      char unit[8];
      std::snprintf(unit, sizeof unit, "\\u%04X", static_cast<unsigned>(c));
      out += unit;
    }
  }
  flush(text.size());
  return out + "\"";
}

std::string DateText(double serial) {
  // Infinity or NaN has no calendar day.
  if (!std::isfinite(serial)) platform::Raise(platform::kOverflow, "A date out of range cannot be saved");
  // The whole days give the date, and the absolute fraction gives the time of day, matching
  // Reader::Date, which subtracts the time for a negative day. For example, -1.25 is written as
  // the date of serial -1 with 0.25 × 86400 = 21600 seconds, T06:00:00, and is read back as -1 -
  // 0.25.
  const double day = std::trunc(serial);
  const platform::CivilDate d = platform::CivilFromSerial(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  long seconds = std::lround(std::abs(serial - day) * kSecondsPerDay);
  if (seconds == 0) return text;
  // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds. That is held to
  // 86399, T23:59:59, because the reader refuses an hour of 24.
  seconds = std::min<long>(seconds, static_cast<long>(kSecondsPerDay) - 1);
  char time[32];
  std::snprintf(time, sizeof time, "T%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return std::string(text) + time;
}

std::string ValueText(const Variant& v) {
  // Every keyword written here is one that Reader::Value accepts. Missing and Object fall out of
  // the switch to kTypeMismatch, and SavedBag::WriteProperty calls this only to get that refusal
  // early.
  switch (v.type()) {
    case VarType::Integer: return "integer " + Number(v.AsInteger());
    case VarType::Long: return "long " + Number(v.AsLong());
    case VarType::Single: return "single " + Number(v.AsSingle());
    case VarType::Double: return "double " + Number(v.AsDouble());
    case VarType::String: return "string " + Quoted(v.AsString());
    case VarType::Boolean: return std::string("boolean ") + (v.AsBoolean() != 0 ? "true" : "false");
    case VarType::Date: return "date " + DateText(v.AsDate());
    case VarType::Bytes: return "bytes " + EncodeBase64(v.AsBytes());
    case VarType::Empty: return "empty";
    case VarType::Missing:
    case VarType::Object: break;
  }
  platform::Raise(platform::kTypeMismatch,
                  std::string("A value of type ") + platform::TypeName(v.type()) + " cannot be saved in a form file");
}

// ---- reading ----

class Reader {
 public:
  // The line number is 1-based and goes into every FormFileError this reader throws.
  explicit Reader(int line) : line_(line) {}

  [[noreturn]] void Fail(const std::string& message) const { throw FormFileError(line_, message); }

  template <class T>
  T Integral(std::string_view text, const char* type) const {
    T v{};
    // Out-of-range is tested first, so "integer 40000" reports out of range for integer rather
    // than not a whole number. Trailing text such as "12x" stops end short of the text and fails
    // as not a whole number.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) Fail(platform::Quote(text) + " is out of range for " + type);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      Fail(platform::Quote(text) + " is not a whole number");
    return v;
  }

  template <class T>
  T Floating(std::string_view text) const {
    T v{};
    // std::from_chars ignores the locale, so the decimal separator is always '.' whatever locale
    // the program runs in.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) Fail(platform::Quote(text) + " is out of range");
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      Fail(platform::Quote(text) + " is not a number");
    return v;
  }

  std::u16string String(std::string_view text) const {
    // The text is everything after the type, so it must begin and end with the quotes themselves.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') Fail("a string must be in double quotes");
    text = text.substr(1, text.size() - 2);
    std::u16string out;
    // Unescaped bytes collect in `run` and are decoded from UTF-8 in one piece at each escape and
    // at the end, so a malformed sequence is reported as invalid UTF-8 rather than passed on.
    std::string run;
    auto flush = [&] {
      try {
        out += platform::FromUtf8(run);
      } catch (const platform::RuntimeError&) {
        Fail("the string is not valid UTF-8");
      }
      run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') Fail("a double quote inside a string must be written \\\"");
      if (c != '\\') {
        run += c;
        continue;
      }
      flush();
      if (++i == text.size()) Fail("the string ends in the middle of an escape");
      switch (text[i]) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          if (i + 4 >= text.size()) Fail("\\u needs four hexadecimal digits");
          unsigned unit = 0;
          const std::string_view hex = text.substr(i + 1, 4);
          auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), unit, 16);
          if (ec != std::errc() || end != hex.data() + 4) Fail("\\u needs four hexadecimal digits");
          out += static_cast<char16_t>(unit);
          i += 4;
          break;
        }
        default: Fail("unknown escape: a backslash before " + platform::Quote(text.substr(i, 1)));
      }
    }
    flush();
    // The limit counts UTF-16 code units after decoding, so an escape counts as one, and a
    // character outside the BMP counts as two.
    if (out.size() > kFormFileMaxStringLength)
      Fail("the string is longer than the limit of " + std::to_string(kFormFileMaxStringLength) + " characters");
    return out;
  }

  double Date(std::string_view text) const {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const std::string t(text);
    // The exact lengths and the trailing %c make sscanf refuse extra or misplaced characters.
    // "2024-5-01x" has ten characters but leaves 'x' for %c, so sscanf returns 4 and the text is
    // refused.
    const bool dateOnly = t.size() == 10 && std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3;
    const bool withTime =
        t.size() == 19 && std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6;
    if (!dateOnly && !withTime) Fail(platform::Quote(t) + " is not a date (yyyy-MM-dd or yyyy-MM-ddTHH:mm:ss)");
    // %d accepts a sign, so negative time fields are refused here along with impossible days such
    // as February 30.
    if (!platform::IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
      Fail(platform::Quote(t) + " is not a day of the calendar");
    const double day = platform::DateSerial(y, mo, d);
    // For example, 06:00:00 gives 21600 / 86400 = 0.25 of a day.
    const double time = (h * 3600 + mi * 60 + s) / kSecondsPerDay;
    return day < 0 ? day - time : day + time;
  }

  Variant Value(std::string_view type, std::string_view text) const {
    if (type == "empty") {
      if (!text.empty()) Fail("an empty value takes nothing after its type");
      return {};
    }
    if (type == "bytes" && text.empty()) return Variant::Bytes({});  // as an empty array is written
    if (text.empty()) Fail("the value is missing");
    // Each number type is parsed at its own width: integer holds -32768 to 32767, and long holds
    // 32-bit values.
    if (type == "integer") return Variant::Integer(Integral<std::int16_t>(text, "integer"));
    if (type == "long") return Variant::Long(Integral<std::int32_t>(text, "long"));
    if (type == "single") return Variant::Single(Floating<float>(text));
    if (type == "double") return Variant::Double(Floating<double>(text));
    if (type == "string") return Variant::String(String(text));
    if (type == "boolean") {
      if (text == "true") return Variant::Boolean(true);
      if (text == "false") return Variant::Boolean(false);
      Fail("a boolean is true or false, not " + platform::Quote(text));
    }
    if (type == "date") return Variant::Date(Date(text));
    if (type == "bytes") {
      std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(text);
      if (!bytes) Fail("the bytes are not valid base64");
      if (bytes->size() > kFormFileMaxBytesLength)
        Fail("the bytes value is longer than the limit of " + std::to_string(kFormFileMaxBytesLength) + " bytes");
      return Variant::Bytes(std::move(*bytes));
    }
    std::string known;
    // The list is built only for this error, joined with commas in table order.
    for (const auto& t : kTypeNames) known += (known.empty() ? "" : ", ") + std::string(t.name);
    Fail("unknown type " + platform::Quote(type) + " (a type is one of " + known + ")");
  }

 private:
  int line_;
};

}  // namespace

bool IsFormName(std::string_view name) { return IsName(name); }

namespace {
// Raised as kInvalidCall, with a message such as "A form of 1001 controls is beyond the limit of a
// form file, 1000 controls".
[[noreturn]] void RaiseLimit(const std::string& what, std::size_t limit, const char* unit) {
  platform::Raise(platform::kInvalidCall,
                  what + " is beyond the limit of a form file, " + std::to_string(limit) + " " + unit);
}

// What the reader would refuse, refused before anything is written.
void CheckLimits(const SavedControl& c) {
  // Applies the reader's per-control limits on the writing side, so a form that saves is not one
  // the reader would refuse for its size.
  if (c.entries.size() > kFormFileMaxEntries)
    RaiseLimit("Control " + platform::Quote(c.name) + " has " + std::to_string(c.entries.size()) + " entries, which",
               kFormFileMaxEntries, "entries a control");
  for (const auto& e : c.entries) {
    const std::string where = "Entry " + platform::Quote(e.key) + " of control " + platform::Quote(c.name);
    if (e.value.type() == VarType::String && e.value.AsString().size() > kFormFileMaxStringLength)
      RaiseLimit(where, kFormFileMaxStringLength, "characters a string");
    if (e.value.type() == VarType::Bytes && e.value.AsBytes().size() > kFormFileMaxBytesLength)
      RaiseLimit(where, kFormFileMaxBytesLength, "bytes a value");
  }
}
}  // namespace

std::string WriteFormFile(const std::vector<SavedControl>& controls) {
  // The control count is checked before anything is written. The text's size is known only at the
  // end, so it is checked last, and nothing is returned on failure.
  if (controls.size() > kFormFileMaxControls)
    RaiseLimit("A form of " + std::to_string(controls.size()) + " controls", kFormFileMaxControls, "controls");
  std::string out = std::string(kFormFileMagic) + " " + std::to_string(kFormFileVersion) + "\n";
  for (const auto& c : controls) {
    // Names and classes are held to the reader's rules, so a name that would break the line format
    // is refused rather than written.
    if (!IsName(c.name) || !IsProgId(c.progId))
      platform::Raise(platform::kInvalidCall,
                      "A control named " + platform::Quote(c.name) + " cannot be saved in a form file");
    CheckLimits(c);
    out += "control " + c.name + " " + c.progId + "\n";
    // The two-space indent is for people only; the reader trims it.
    for (const auto& e : c.entries) out += "  " + e.key + " " + ValueText(e.value) + "\n";
    out += "end\n";
  }
  if (out.size() > kFormFileMaxSize)
    RaiseLimit("The form's text of " + std::to_string(out.size()) + " bytes", kFormFileMaxSize, "bytes");
  return out;
}

std::vector<SavedControl> ReadFormFile(std::string_view text) {
  if (text.size() > kFormFileMaxSize) {
    // The error names the line in which the limit is crossed: the newlines within the first
    // kFormFileMaxSize bytes, plus one.
    const auto line = static_cast<int>(std::count(text.begin(), text.begin() + kFormFileMaxSize, '\n')) + 1;
    throw FormFileError(
        line, "the file is larger than the limit of a form file, " + std::to_string(kFormFileMaxSize) + " bytes");
  }
  // The size check above counts the byte order mark; the mark is skipped only after that check.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<SavedControl> controls;
  std::set<std::string, std::less<>> names;
  std::set<std::string, std::less<>> keys;
  bool sawHeader = false;
  bool inControl = false;
  // Counts every physical line, blank and comment lines included, so error line numbers match an
  // editor's.
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto newline = text.find('\n', start);
    const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = Trim(text.substr(start, stop - start));
    start = stop + 1;
    ++number;
    const Reader reader(number);
    if (line.empty() || line.front() == '#') continue;
    // Lines that end in CR alone read as one: say so, rather than quote the file back.
    if (line.find('\r') != std::string_view::npos)
      reader.Fail("a carriage return inside the line (lines end in LF or CR LF)");
    std::string_view rest = line;
    const std::string_view first = Word(rest);
    // The first line that is neither blank nor a comment must be the header: the magic word, then
    // exactly the version number.
    if (!sawHeader) {
      if (first != kFormFileMagic) reader.Fail("not a form file: it must begin with \"desklets-form 1\"");
      if (rest != std::to_string(kFormFileVersion))
        reader.Fail("unsupported form file version " + platform::Quote(rest) + "; this program reads version 1");
      sawHeader = true;
    } else if (first == "control") {
      if (inControl)
        reader.Fail("\"control\" inside control " + platform::Quote(controls.back().name) + ", which has no \"end\"");
      const std::string_view name = Word(rest), progId = Word(rest);
      if (!IsName(name)) reader.Fail(platform::Quote(name) + " is not a control name");
      if (!IsProgId(progId))
        reader.Fail("control " + platform::Quote(name) + " needs a class (such as Gaugekit.Gaugelet)");
      if (!rest.empty()) reader.Fail("unexpected " + platform::Quote(rest) + " after the class");
      // Names are tracked across the whole file, but keys are cleared at each control line, so a
      // key may repeat across controls but not within one.
      if (!names.insert(std::string(name)).second) reader.Fail("control " + platform::Quote(name) + " appears twice");
      // The limit is checked before adding, so the error names the line of the first control
      // beyond it.
      if (controls.size() == kFormFileMaxControls)
        reader.Fail("more controls than the limit of a form file, " + std::to_string(kFormFileMaxControls));
      controls.push_back({std::string(name), std::string(progId), {}, number});
      keys.clear();
      inControl = true;
    } else if (first == "end") {
      if (!inControl) reader.Fail("\"end\" without a control");
      if (!rest.empty()) reader.Fail("unexpected " + platform::Quote(rest) + " after \"end\"");
      inControl = false;
    } else {
      if (!inControl) reader.Fail(platform::Quote(first) + " outside a control block");
      if (!IsName(first)) reader.Fail(platform::Quote(first) + " is not a property name");
      const std::string_view type = Word(rest);
      if (type.empty()) reader.Fail("property " + platform::Quote(first) + " has no type");
      if (!keys.insert(std::string(first)).second) reader.Fail("property " + platform::Quote(first) + " appears twice");
      if (controls.back().entries.size() == kFormFileMaxEntries)
        reader.Fail("control " + platform::Quote(controls.back().name) +
                    " has more entries than the limit of a form file, " + std::to_string(kFormFileMaxEntries));
      // The value is parsed only after the key passes its duplicate and count checks; rest is
      // everything after the type.
      controls.back().entries.push_back({std::string(first), reader.Value(type, rest), number});
    }
  }
  if (!sawHeader) throw FormFileError(0, "not a form file: it is empty");
  // A block still open at the end of the text is reported on its control line.
  if (inControl)
    throw FormFileError(controls.back().line, "control " + platform::Quote(controls.back().name) + " has no \"end\"");
  return controls;
}

// Returns the first entry with that key, and the reader refuses duplicates; a key absent from the
// file yields the caller's default.
Variant SavedBag::ReadProperty(std::string_view name, const Variant& defaultValue) {
  for (const auto& e : saved_.entries)
    if (e.key == name) return e.value;
  return defaultValue;
}

void SavedBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) {
  if (!IsName(name)) platform::Raise(platform::kInvalidCall, platform::Quote(name) + " cannot be a key in a form file");
  ValueText(value);  // refuses what a form file cannot hold, before anything changes
  auto& entries = saved_.entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const SavedEntry& e) { return e.key == name; });
  // Numbers compare by value across widths, so a long 100 against an integer default of 100 is not
  // stored. Dropping the entry keeps the file minimal, and reading returns the default anyway.
  if (SameValue(value, defaultValue)) {
    if (it != entries.end()) entries.erase(it);
    return;
  }
  if (it != entries.end()) it->value = value;
  else entries.push_back({std::string(name), value, 0});
}

}  // namespace host
