// The edit field widget against QLineEdit, in the same run, on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise: 1,000 of them created in a window, shown and painted, then
// deleted with it. Reported: the time of one such form (process CPU time, and wall time) and the
// heap each widget holds while shown (beyond what the empty window holds); the ratios to
// QLineEdit are printed after the table. The edit field's control on the Qt host without the
// Widgets face (one widget for the control, its label and underline drawn by it, and the text
// box) is measured beside them.
// Goal: within 3x of QLineEdit in both.
#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include <desklets/widgets.h>

#include "field/fieldlet.h"
#include "host/qt/qt_control.h"
#include "host/qt/qt_host.h"
#include "qt_main.h"

namespace {

constexpr int kWidgets = 1000;
constexpr int kColumns = 10, kCellWidth = 130, kCellHeight = 22;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The edit field's control, as a container places it, initialized.
class FieldletControl : public host::qt::QtControl {
 public:
  explicit FieldletControl(QWidget* parent) : QtControl(Host(), "field", std::make_shared<field::Fieldlet>(), parent) {
    Initialize();
  }

 private:
  static host::qt::QtHost& Host() {
    static host::qt::QtHost host;
    return host;
  }
};

// The heap a shown window of the form's size holds with nothing in it (its backing store among
// it), which the figure per widget leaves out.
std::size_t EmptyWindowHeap() {
  const std::size_t before = HeapInUse();
  QWidget window;
  window.resize(kColumns * kCellWidth, (kWidgets / kColumns) * kCellHeight);
  window.show();
  QCoreApplication::processEvents();
  window.repaint();
  return HeapInUse() - before;
}

template <class W>
void CreateAndShow(benchmark::State& state) {
  double heapPerWidget = 0;
  const std::size_t emptyWindow = EmptyWindowHeap();
  for (auto _ : state) {
    const std::size_t before = HeapInUse() + emptyWindow;
    {
      QWidget window;
      window.resize(kColumns * kCellWidth, (kWidgets / kColumns) * kCellHeight);
      for (int i = 0; i < kWidgets; ++i) {
        auto* w = new W(&window);
        w->setGeometry((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth - 4, kCellHeight - 2);
      }
      window.show();
      QCoreApplication::processEvents();  // laid out and painted
      window.repaint();
      heapPerWidget = static_cast<double>(HeapInUse() - before) / kWidgets;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["heap_bytes/widget"] = heapPerWidget;
}

void FieldletWidget(benchmark::State& state) { CreateAndShow<desklets::FieldletWidget>(state); }
void LineEdit(benchmark::State& state) { CreateAndShow<QLineEdit>(state); }
void OnTheQtHost(benchmark::State& state) { CreateAndShow<FieldletControl>(state); }
BENCHMARK(FieldletWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LineEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OnTheQtHost)->Name("FieldletControl")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PrintRatios(const bench::Runs& runs) {
  auto ours = runs.find("FieldletWidget"), peer = runs.find("LineEdit");
  if (ours == runs.end() || peer == runs.end()) return;
  const auto& a = ours->second;
  const auto& b = peer->second;
  const double heapA = a.counters.at("heap_bytes/widget").value, heapB = b.counters.at("heap_bytes/widget").value;
  std::printf("\n1,000 widgets created and shown, FieldletWidget vs QLineEdit (goal: within 3x):\n");
  std::printf("  CPU  %8.1f ms vs %8.1f ms = %5.2fx\n", a.GetAdjustedCPUTime(), b.GetAdjustedCPUTime(),
              a.GetAdjustedCPUTime() / b.GetAdjustedCPUTime());
  std::printf("  wall %8.1f ms vs %8.1f ms = %5.2fx\n", a.GetAdjustedRealTime(), b.GetAdjustedRealTime(),
              a.GetAdjustedRealTime() / b.GetAdjustedRealTime());
  std::printf("  heap %8.0f B  vs %8.0f B  per widget = %5.2fx\n", heapA, heapB, heapA / heapB);
  if (auto control = runs.find("FieldletControl"); control != runs.end()) {
    const double heapC = control->second.counters.at("heap_bytes/widget").value;
    std::printf("  the control on the Qt host, without the Widgets face: heap %8.0f B per control = %5.2fx\n", heapC,
                heapC / heapB);
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunOnQt(argc, argv, PrintRatios); }
