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
// Reading checks the whole text first: any fault is an error naming its line.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/property_bag.h"
#include "platform/variant.h"

namespace host::qt {

inline constexpr std::string_view kFormFileMagic = "desklets-form";
inline constexpr int kFormFileVersion = 1;

class FormFileError : public std::runtime_error {
 public:
  FormFileError(int line, const std::string& message)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
        line_(line) {}
  int line() const { return line_; }  // 0 when the fault is not on one line

 private:
  int line_;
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

// The text of a form; error 13 for a value of a type a form file cannot hold (an object).
std::string WriteFormFile(const std::vector<SavedControl>& controls);
// Throws FormFileError naming the first faulty line.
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

}  // namespace host::qt
