// The reference host's ordered record of everything a control asked of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace host::memory {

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

struct LogEntry {
  Action action;
  std::string text;
};

// Values as the log writes them: strings quoted (UTF-8), numbers in their shortest form,
// booleans True/False, dates #yyyy-MM-dd#.
std::string Describe(const platform::Variant& v);
std::string Describe(float v);
std::string Quote(std::u16string_view text);

class Log {
 public:
  void Add(Action action, std::string text) { entries_.push_back({action, std::move(text)}); }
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
