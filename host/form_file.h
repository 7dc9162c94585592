// Form files: the saved properties of every control on a form, as readable UTF-8 text.
//
//   desklets-form 1
//   # comment lines and blank lines are ignored
//   control progress Gaugekit.Gaugelet
//     Max long 250
//     Value long 40
//   end
//   control name Fieldkit.Fieldlet
//     PCaption string "张三 \"the first\""
//     PFontSize single 10.5
//     PLocked boolean false
//     PDate date 2024-05-01
//     Blob bytes AAEC/w==
//   end
//
// One control block per control: its name and class, then one entry a line: key, type, value.
// Types: integer (16-bit), long (32-bit), single, double, string (quoted; \" \\ \n \r \t and
// \uXXXX escapes), boolean (true/false), date (yyyy-MM-dd, optionally followed by THH:mm:ss),
// bytes (base64), empty. Numbers are written in their shortest form that reads back the same.
// Reading checks the whole text first: any fault is an error naming its line. A UTF-8 byte order
// mark at the start is skipped; lines end in LF or CR LF, and a carriage return inside a line is a
// fault. A message quotes the input it refuses in a short excerpt (platform::Quote).
//
// Limits. A form file holds at most:
//   - 1 MiB (1048576 bytes) in all,
//   - 16384 characters (UTF-16 code units) in one string value,
//   - 65536 bytes in one bytes value,
//   - 1000 controls, and 256 entries in one control.
// No real form comes near them; they keep a damaged or hostile file from costing gigabytes or
// reaching a widget with a text no toolkit draws (Qt's text drawing fails on captions of some
// megabytes). A file beyond a limit is refused before anything is built, with an error naming
// the line and the limit; saving refuses a form beyond them, and the file on disk stays as it was.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/property_bag.h"
#include "platform/variant.h"

namespace host {

inline constexpr std::string_view kFormFileMagic = "desklets-form";
inline constexpr int kFormFileVersion = 1;

inline constexpr std::size_t kFormFileMaxSize = std::size_t{1} << 20;  // bytes of the whole file
inline constexpr std::size_t kFormFileMaxStringLength = 16384;         // UTF-16 code units
inline constexpr std::size_t kFormFileMaxBytesLength = 65536;          // bytes of one bytes value
inline constexpr std::size_t kFormFileMaxControls = 1000;
inline constexpr std::size_t kFormFileMaxEntries = 256;  // of one control

// "form.dsk: line 3: message"; the file and the line are left out when unknown.
class FormFileError : public std::runtime_error {
 public:
  FormFileError(int line, const std::string& message) : FormFileError(std::string(), line, message) {}
  FormFileError(const std::string& file, int line, const std::string& message)
      : std::runtime_error((file.empty() ? std::string() : file + ": ") +
                           (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + message),
        file_(file),
        line_(line),
        message_(message) {}

  // The same fault, naming the file it was found in.
  FormFileError InFile(const std::string& file) const { return {file, line_, message_}; }

  const std::string& file() const { return file_; }  // empty when the text came from no file
  int line() const { return line_; }                 // 0 when the fault is not on one line
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

struct SavedEntry {
  std::string key;
  platform::Variant value;
  int line = 0;
};

struct SavedControl {
  std::string name;
  std::string progId;
  std::vector<SavedEntry> entries;  // in the order written
  int line = 0;                     // of the "control" line
};

// Control names and property keys: a letter or "_", then letters, digits and "_".
bool IsFormName(std::string_view name);

// The text of a form; error 13 for a value of a type a form file cannot hold (an object), error 5
// for a form beyond the limits above.
std::string WriteFormFile(const std::vector<SavedControl>& controls);
// Throws FormFileError naming the first faulty line, or the line where a limit is passed.
std::vector<SavedControl> ReadFormFile(std::string_view text);

// A property bag over one control's saved entries.
class SavedBag : public PropertyBag {
 public:
  explicit SavedBag(SavedControl& saved) : saved_(saved) {}

  platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) override;
  // A value equal to its default is not stored (and an older entry of the key goes).
  void WriteProperty(std::string_view name, const platform::Variant& value,
                     const platform::Variant& defaultValue) override;

 private:
  SavedControl& saved_;
};

}  // namespace host
