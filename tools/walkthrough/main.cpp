// A walk-through on the reference host: what a user would see of the controls, as text.
//
// The bar is drawn from what the control asked of its host (the fill picture's width and
// visibility, the label's caption), not from the control's own numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gauge/gaugelet.h"
#include "host/memory/control_instance.h"
#include "host/memory/property_bag.h"
#include "platform/text.h"

namespace {

using host::memory::Action;
using host::memory::ControlInstance;
using host::memory::MemoryHost;

constexpr int kCells = 40;

std::string BarLine(ControlInstance& bar) {
  auto& front = bar.object("pngFront");
  double fraction = front.visible && bar.width > 0 ? front.width / bar.width : 0.0;
  int filled = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kCells));
  std::string cells;
  for (int i = 0; i < kCells; ++i) cells += i < filled ? "\u2588" : "\u2591";
  std::string line = "[" + cells + "] " + platform::ToUtf8(bar.label("Label1").caption);
  if (fraction > 1.0) line += "  (fill wider than the bar)";
  return line;
}

// Prints what the host showed since the last call: message boxes, and the bar after a repaint.
void Show(MemoryHost& host, ControlInstance& bar, const std::string& what) {
  std::printf("%-28s ", what.c_str());
  bool message = false;
  for (const auto& e : host.log.entries())
    if (e.action == Action::MsgBox) {
      // "MsgBox "<prompt>", <buttons>": button set 0 is a lone OK button.
      auto open = e.text.find('"'), close = e.text.rfind('"');
      std::printf("message box: %s  [ OK ]\n", e.text.substr(open + 1, close - open - 1).c_str());
      message = true;
    }
  if (!message) std::printf("%s\n", BarLine(bar).c_str());
  host.log.Clear();
}

void ProgressBar() {
  MemoryHost host;
  ControlInstance bar(host, std::make_shared<gauge::Gaugelet>());
  bar.Initialize();
  bar.Resize(11475, 1020);
  auto& g = bar.As<gauge::Gaugelet>();
  host.log.Clear();

  std::printf("Progress bar (Gaugelet), %g x %g twips\n", bar.width, bar.height);
  Show(host, bar, "new bar");
  for (int v = 0; v <= 100; v += 10) {
    g.Value(v);
    Show(host, bar, "Value = " + std::to_string(v));
  }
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
  g.Value(8);
  g.Max(4);
  Show(host, bar, "Value = 8, then Max = 4");

  host::memory::MemoryPropertyBag bag;
  bar.WriteProperties(bag);
  ControlInstance copy(host, std::make_shared<gauge::Gaugelet>());
  copy.Initialize();
  copy.ReadProperties(bag);
  host.log.Clear();
  Show(host, copy, "saved and loaded again");
}

}  // namespace

int main() {
  ProgressBar();
  return 0;
}
