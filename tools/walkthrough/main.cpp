// A walk-through on the reference host: what a user would see of the controls, as text.
//
// The bar is drawn from what the control asked of its host (the fill picture's width and
// visibility, the label's caption), not from the control's own numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/memory/constituents.h"
#include "host/memory/control_instance.h"
#include "host/memory/property_bag.h"
#include "host/memory/user_input.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/text.h"

namespace {

using host::memory::Action;
using host::memory::ControlInstance;
using host::memory::MemoryHost;

// Width of the drawn bar in character cells; each cell stands for 1/40 of the control's extent, so
// a fill half as wide as the extent lights 20 cells.
constexpr int kCells = 40;

// Pads UTF-8 text to a number of terminal columns; CJK characters take two.
std::string Pad(const std::string& text, std::size_t columns) {
  // Columns are counted per decoded code point, not per UTF-8 byte, so a caption of two three-byte
  // characters counts 4 columns, not 6.
  std::size_t used = 0;
  // Every code point from U+1100 upward counts two columns; everything below counts one.
  for (char32_t c : platform::FromUtf8(text)) used += c >= 0x1100 ? 2 : 1;
  // Text already as wide as the column, or wider, still gets one space so the next printed part
  // does not touch it; a 30-column label padded to 29 gets just that one space.
  return used >= columns ? text + " " : text + std::string(columns - used, ' ');
}

std::string BarLine(ControlInstance& bar) {
  auto& front = bar.object(gauge::kFillPictureName);
  // A hidden fill picture counts as empty, and a zero or negative extent gives 0 instead of
  // dividing by it. Example: a fill 5737.5 twips wide in an extent of 11475 gives 0.5.
  double fraction = front.visible && bar.extentWidth > 0 ? front.width / bar.extentWidth : 0.0;
  // The fraction is clamped before rounding, so a fill wider than the bar still draws exactly
  // kCells cells; 0.5 gives lround(20.0) = 20 filled cells.
  int filled = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kCells));
  std::string cells;
  for (int i = 0; i < kCells; ++i) cells += i < filled ? "\u2588" : "\u2591";
  std::string line = "[" + cells + "] " + platform::ToUtf8(bar.label(gauge::kTextLabelName).caption);
  // Tested on the unclamped fraction, so an overflow still shows in the text even though the cells
  // stop at full.
  if (fraction > 1.0) line += "  (fill wider than the bar)";
  return line;
}

// Prints what the host showed since the last call: message boxes, and the bar after a repaint.
void Show(MemoryHost& host, ControlInstance& bar, const std::string& what) {
  // 29 columns keep the bar or the message box starting in the same column on every line.
  std::printf("%s", Pad(what, 29).c_str());
  bool message = false;
  // Only message boxes are picked out of the log; every other entry goes unprinted and is dropped
  // by the Clear below.
  for (const auto& e : host.log.entries())
    if (e.action == Action::MsgBox) {
      // Button set 0 is a lone OK button.
      std::printf("message box: %s  [ OK ]\n", platform::ToUtf8(e.prompt).c_str());
      message = true;
    }
  // When the step raised a message box, the bar is not drawn for that step.
  if (!message) std::printf("%s\n", BarLine(bar).c_str());
  // Clearing after every call makes each line report only what the step just before it caused.
  host.log.Clear();
}

void ProgressBar() {
  MemoryHost host;
  ControlInstance bar(host, std::make_shared<gauge::Gaugelet>());
  // Initialize comes before Resize; the setup's log entries are then cleared so they do not show
  // with the first line.
  bar.Initialize();
  bar.Resize(11475, 1020);
  auto& g = bar.As<gauge::Gaugelet>();
  host.log.Clear();

  std::printf("Progress bar (Gaugelet), %g x %g twips\n", bar.extentWidth, bar.extentHeight);
  Show(host, bar, "new bar");
  // Eleven steps, 0 through 100 in tens, each followed by one printed line.
  for (int v = 0; v <= 100; v += 10) {
    g.Value(v);
    Show(host, bar, "Value = " + std::to_string(v));
  }
  // From here on, values outside Min..Max and Min or Max settings that would leave Min not below
  // Max are tried; whatever the control reports for them prints as a message box line instead of
  // the bar.
  g.Value(101);
  Show(host, bar, "Value = 101 (above Max)");
  for (int v = 90; v >= 0; v -= 30) {
    g.Value(v);
    Show(host, bar, "Value = " + std::to_string(v));
  }
  g.Value(-1);
  Show(host, bar, "Value = -1 (below Min)");
  g.Max(0);
  Show(host, bar, "Max = 0");
  g.Min(100);
  Show(host, bar, "Min = 100 (not below Max)");
  g.Max(8);
  g.Value(1);
  Show(host, bar, "Max = 8, Value = 1");
  // Value 8 is set first, so the following Max = 4 lands below the current value.
  g.Value(8);
  g.Max(4);
  Show(host, bar, "Value = 8, then Max = 4");

  // The bar's properties go through a property bag into a second instance on the same host; the
  // copy is never resized, so it is drawn with whatever extent it has after Initialize.
  host::memory::MemoryPropertyBag bag;
  bar.WriteProperties(bag);
  ControlInstance copy(host, std::make_shared<gauge::Gaugelet>());
  copy.Initialize();
  copy.ReadProperties(bag);
  // Cleared so that nothing logged while loading is reported on the copy's line.
  host.log.Clear();
  Show(host, copy, "saved and loaded again");
}

// The edit field as a person sees it: the label over its underline, or the open editor.
std::string FieldLine(ControlInstance& field) {
  auto& txt = field.textBox(field::kTextBoxName);
  // A dynamic_cast to a reference throws std::bad_cast if the date picker object is not a
  // MemoryDatePicker.
  auto& picker = dynamic_cast<host::memory::MemoryDatePicker&>(field.object(field::kDatePickerName));
  // An open text box takes precedence over an open date picker, and either one over the label.
  if (txt.visible) return "[" + platform::ToUtf8(txt.text) + "_]  (text box open)";
  if (picker.visible)
    return "[" + platform::ToUtf8(platform::ToString(platform::Variant::Date(picker.value))) +
           " \u25BE]  (date picker open)";
  std::string caption = platform::ToUtf8(field.label(field::kLabelName).caption);
  // An empty caption prints as a visible placeholder instead of blank space.
  return caption.empty() ? "(empty)  (label)" : caption + "  (label)";
}

// Prints the field and the events its host received since the last call.
void ShowField(MemoryHost& host, ControlInstance& field, const std::string& what) {
  std::printf("%s%s\n", Pad(what, 35).c_str(), FieldLine(field).c_str());
  std::string events;
  for (const auto& e : host.log.entries()) {
    // Only RaiseEvent entries are printed, joined as Name(arg, arg), for example KeyUp(76, 0).
    if (e.action != Action::RaiseEvent) continue;
    std::string arguments;
    for (const auto& v : e.values) arguments += (arguments.empty() ? "" : ", ") + host::memory::Describe(v);
    events += (events.empty() ? "" : ", ") + e.member + "(" + arguments + ")";
  }
  // The event line is printed only when at least one event arrived, indented to line up under the
  // field column.
  if (!events.empty()) std::printf("%shost got: %s\n", Pad("", 35).c_str(), events.c_str());
  host.log.Clear();
}

void EditField() {
  MemoryHost host;
  // A fixed clock keeps date-dependent output the same on every run.
  host.clock = [] { return platform::DateSerial(2026, 12, 13); };
  // The host's KeyPress handler: letters in upper case, and "!" refused.
  host.onEvent = [](std::int32_t dispid, host::ByRefArgs args) {
    if (dispid != field::kEventKeyPress) return;
    // The key is a reference into the event's arguments, so changing it changes what the control
    // receives: 'l' (108) becomes 'L' (76), and '!' becomes 0, which refuses it.
    std::int16_t& key = args[0]->IntegerRef();
    if (key >= 'a' && key <= 'z') key = static_cast<std::int16_t>(key - 'a' + 'A');
    if (key == '!') key = 0;
  };
  ControlInstance field(host, std::make_shared<field::Fieldlet>());
  field.Initialize();
  field.Resize(3000, 400);
  // User feeds clicks, keys and focus moves into this field's constituents.
  host::memory::User user(field);
  auto& f = field.As<field::Fieldlet>();

  std::printf("\nEdit field (Fieldlet), text mode; the host upper-cases letters and refuses \"!\"\n");
  f.Caption(u"姓名");
  host.log.Clear();
  ShowField(host, field, "Caption = \"姓名\"");
  user.Click(field::kLabelName);
  ShowField(host, field, "click the label");
  user.Type(u"li!");
  ShowField(host, field, "type \"li!\"");
  user.DoubleClick(field::kTextBoxName);
  ShowField(host, field, "double click the text box");
  user.Leave();
  ShowField(host, field, "focus leaves the field");
  std::printf("%sText = \"%s\"\n", Pad("", 35).c_str(), platform::ToUtf8(f.Text()).c_str());

  std::printf("\nEdit field, date mode\n");
  f.DataType(1);
  // Cleared so that only events from the following steps are listed.
  host.log.Clear();
  ShowField(host, field, "DataType = 1");
  user.Click(field::kLabelName);
  ShowField(host, field, "click the label");
  user.PickDate(2026, 12, 24);
  ShowField(host, field, "pick 2026-12-24 in the calendar");
  user.Leave();
  ShowField(host, field, "focus leaves the field");
  // The click that follows shows what a locked field opens, if anything, when its label is
  // clicked.
  f.Locked(platform::kTrue);
  host.log.Clear();
  user.Click(field::kLabelName);
  ShowField(host, field, "Locked = True, click the label");

  host::memory::MemoryPropertyBag bag;
  field.WriteProperties(bag);
  // A second host with a later clock loads the saved bag, so the shown caption and setDate can be
  // compared with the day the field was saved.
  MemoryHost later;
  later.clock = [] { return platform::DateSerial(2027, 1, 5); };
  ControlInstance copy(later, std::make_shared<field::Fieldlet>());
  copy.Initialize();
  // Resized before ReadProperties, unlike the bar's copy.
  copy.Resize(3000, 400);
  copy.ReadProperties(bag);
  later.log.Clear();
  ShowField(later, copy, "saved, loaded on 2027-01-05");
  std::printf("%ssetDate = \"%s\", Locked = %s\n", Pad("", 35).c_str(),
              platform::ToUtf8(copy.As<field::Fieldlet>().setDate()).c_str(),
              copy.As<field::Fieldlet>().Locked() ? "True" : "False");
}

}  // namespace

int main() {
  // The bar walk runs first, then the field walk; each builds its own host.
  ProgressBar();
  EditField();
  return 0;
}
