// The reference host's ordered record of everything a control asked of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/constituent.h"
#include "platform/variant.h"

namespace host::memory {

using host::Access;

enum class Action : std::uint8_t {
  Get,              // "Label1.Height -> 255"
  Set,              // "Label1.Caption = \"33%\""
  Call,             // "pngBack.Move 0, 0, 11475, 1020"
  PropertyChanged,  // "PropertyChanged \"Value\""
  MsgBox,           // "MsgBox \"无效的值\", 0"
  DoEvents,         // "DoEvents"
  RaiseEvent,       // "RaiseEvent KeyPress(65)" (name from the control's event interface)
  Bag,              // "ReadProperty \"Max\"", "WriteProperty \"Max\" = 100"
  Host,             // what the host itself did: "Initialize", "Resize 3000 x 400", focus moves
};

// One entry: its text, as tests compare it, and the same in fields, for tools that read the log.
struct LogEntry {
  Action action = Action::Host;
  std::string text = {};
  // The constituent, or "UserControl" for the site; empty for the host's and the bag's entries.
  std::string subject = {};
  // The member used, the property changed, read or written, the event raised.
  std::string member = {};
  // The value read or set or written, the arguments of the call or the event.
  std::vector<platform::Variant> values = {};
  // MsgBox: the prompt and the button set.
  platform::BStr prompt = {};
  std::int32_t buttons = 0;

  // A Get ("Label1.Height -> 255"), Set ("Label1.Caption = \"33%\"") or Call ("pngBack.Move 0, 0")
  // of a member of a constituent or of the site.
  static LogEntry Use(std::string_view subject, Access access, std::string_view member,
                      std::span<const platform::Variant> values);
};

// Values as the log writes them: strings quoted (UTF-8), numbers in their shortest form,
// booleans True/False, dates #yyyy-MM-dd#, a font object <font>.
std::string Describe(const platform::Variant& v);
std::string Describe(float v);
std::string Quote(std::u16string_view text);

class Log {
 public:
  void Add(Action action, std::string text) { entries_.push_back({.action = action, .text = std::move(text)}); }
  void Add(LogEntry entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  const std::vector<LogEntry>& entries() const { return entries_; }

  // Every entry but reads: what the control did.
  std::vector<std::string> Actions() const;
  // Only entries of the given kinds.
  std::vector<std::string> Only(std::initializer_list<Action> kinds) const;
  std::vector<std::string> All() const;
  std::size_t Count(std::string_view text) const;

 private:
  std::vector<LogEntry> entries_;
};

}  // namespace host::memory
