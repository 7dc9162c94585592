// The progress bar on the Qt host against QProgressBar, in the same run, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
//
// Targets: resident memory for each bar after the first at most 64 KiB (goal 16 KiB), in forms
// of 1, 100 and 1,000 bars; an accepted Value set with its DoEvents repaint at most 1.0x
// QProgressBar's setValue plus processEvents, and at most 0.5x when it is one of 100 bars side by
// side in its window (the set shows that bar, not the window). The first bar shown and a resize to a new width,
// repainted, are reported against QProgressBar. Each timed subject sits alone in a shown window
// of the same size, and a paint counter on it shows that every iteration really painted. Times
// are process CPU time and the ratios are of it; the wall-clock ratio is printed beside it.
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gauge/gaugelet.h"
#include "host/property_bag.h"
#include "host/qt/qt_control.h"
#include "host/qt/qt_host.h"
#include "qt_main.h"

namespace {

using host::qt::QtControl;
using host::qt::QtHost;

constexpr double kTwipsPerPixel = 15;
constexpr int kBarWidth = 765, kBarHeight = 68;  // the design size at 96 DPI
constexpr QSize kWindowSize(800, 600);
constexpr double kKiB = 1024;

QtHost& Host() {
  static QtHost host = [] {
    QtHost h;
    h.twipsPerPixel = kTwipsPerPixel;
    h.showMessageBox = [](QMessageBox&) { return 1; };
    return h;
  }();
  return host;
}

// Saved state of a bar half full, as a form file would hold it.
class HalfFull : public host::PropertyBag {
 public:
  platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) override {
    return name == "Value" ? platform::Variant::Long(kHalf) : defaultValue;
  }
  void WriteProperty(std::string_view, const platform::Variant&, const platform::Variant&) override {}
  static constexpr std::int32_t kHalf = 50;
};

// A bar as the container makes one: constituents, Initialize, the saved state if any, then its
// extent, and shown.
QtControl* NewBar(QWidget* parent, host::PropertyBag* saved = nullptr) {
  auto* bar = new QtControl(Host(), "bar", std::make_shared<gauge::Gaugelet>(), parent);
  bar->Initialize();
  if (saved != nullptr) bar->ReadProperties(*saved);
  bar->Resize(static_cast<float>(kBarWidth * kTwipsPerPixel), static_cast<float>(kBarHeight * kTwipsPerPixel));
  bar->show();
  return bar;
}

// The same for QProgressBar, whose setValue repaints at once when shown: the value comes first.
QProgressBar* NewPeer(QWidget* parent, int value = 0) {
  auto* peer = new QProgressBar(parent);
  peer->setRange(0, 100);
  peer->setValue(value);
  peer->resize(kBarWidth, kBarHeight);
  peer->show();
  return peer;
}

gauge::Gaugelet& G(QtControl* bar) { return bar->As<gauge::Gaugelet>(); }

struct Window {
  Window() {
    widget.resize(kWindowSize);
    widget.show();
    QCoreApplication::processEvents();
  }
  QWidget widget;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  PaintCounter() = default;
  explicit PaintCounter(QWidget* watched) { Watch(watched); }
  void Watch(QWidget* watched) { watched->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void ReportPaints(benchmark::State& state, const PaintCounter& counter) {
  state.counters["paints/iter"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

// ---- memory ----

double ResidentKiB() {
  malloc_trim(0);  // freed heap pages go back, so that they do not hide what the next bars take
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kKiB;
}

// One window holding a form of N Gaugelet bars and N QProgressBars, all half full and loaded so,
// not set through a let (whose DoEvents, like QProgressBar's setValue on a shown bar, would
// repaint the whole crowded form each time). Every bar is painted once, into one scratch
// picture, so that whatever a bar keeps for painting is counted.
// The first bar of the process also pays for what any first widget loads (fonts, the style).
void Memory(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QImage scratch(kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied);
    Window window;
    auto place = [&](QWidget* w, int k) {
      w->move((k * 3) % (kWindowSize.width() - kBarWidth), (k * 5) % (kWindowSize.height() - kBarHeight));
      w->render(&scratch);
    };
    HalfFull saved;
    auto addBar = [&](int k) { place(NewBar(&window.widget, &saved), k); };
    auto addPeer = [&](int k) { place(NewPeer(&window.widget, HalfFull::kHalf), k); };
    const double start = ResidentKiB();
    addBar(0);
    QCoreApplication::processEvents();
    const double firstBar = ResidentKiB();
    addPeer(0);
    QCoreApplication::processEvents();
    const double firstPeer = ResidentKiB();
    for (int k = 1; k < count; ++k) addBar(k);
    QCoreApplication::processEvents();
    const double bars = ResidentKiB();
    for (int k = 1; k < count; ++k) addPeer(k);
    QCoreApplication::processEvents();
    const double peers = ResidentKiB();

    state.counters["Gaugelet_first_KiB"] = firstBar - start;
    state.counters["QProgressBar_first_KiB"] = firstPeer - firstBar;
    if (count > 1) {
      state.counters["Gaugelet_KiB/bar"] = (bars - firstPeer) / (count - 1);
      state.counters["QProgressBar_KiB/bar"] = (peers - bars) / (count - 1);
    }
  }
}
BENCHMARK(Memory)->Name("Memory/Form")->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Process CPU time, so that work Qt hands to its threads (smooth scaling) is counted, and the
// ratios below are of CPU time: on a shared machine the wall clock also counts others' work.
void Timed(benchmark::internal::Benchmark* b) { b->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond); }

// ---- accepted Value set ----

int NextValue(int v) { return v % 100 + 1; }

void GaugeletValueSet(benchmark::State& state) {
  Window window;
  QtControl* bar = NewBar(&window.widget);
  QCoreApplication::processEvents();
  PaintCounter counter(bar);  // the bar's one widget draws its pictures and its label
  int v = 0;
  for (auto _ : state) G(bar).Value(v = NextValue(v));  // DoEvents repaints the window
  ReportPaints(state, counter);
}
BENCHMARK(GaugeletValueSet)->Name("ValueSet/Gaugelet")->Apply(Timed);

void PeerValueSet(benchmark::State& state) {
  Window window;
  QProgressBar* peer = NewPeer(&window.widget);
  QCoreApplication::processEvents();
  PaintCounter counter(peer);
  int v = 0;
  for (auto _ : state) {
    peer->setValue(v = NextValue(v));
    QCoreApplication::processEvents();
  }
  ReportPaints(state, counter);
}
BENCHMARK(PeerValueSet)->Name("ValueSet/QProgressBar")->Apply(Timed);

// ---- accepted Value set in a window of 100 bars ----

// A window of 100 bars side by side, none overlapping (10 rows of 10), one of them set in turn:
// the set and its DoEvents should cost what one bar's change costs, not the window's.
constexpr int kGridSide = 10, kGridBarWidth = 120, kGridBarHeight = 24;

template <class Bar, class Make>
std::vector<Bar*> Grid(QWidget& window, Make make) {
  window.resize(kGridSide * kGridBarWidth, kGridSide * kGridBarHeight);
  std::vector<Bar*> bars;
  for (int k = 0; k < kGridSide * kGridSide; ++k) {
    Bar* bar = make(&window);
    bar->move(k % kGridSide * kGridBarWidth, k / kGridSide * kGridBarHeight);
    bars.push_back(bar);
  }
  QCoreApplication::processEvents();
  return bars;
}

void GaugeletValueSetAmong100(benchmark::State& state) {
  Window window;
  const auto bars = Grid<QtControl>(window.widget, [](QWidget* parent) {
    QtControl* bar = NewBar(parent);
    G(bar).Value(HalfFull::kHalf);
    bar->Resize(static_cast<float>(kGridBarWidth * kTwipsPerPixel),
                static_cast<float>(kGridBarHeight * kTwipsPerPixel));
    return bar;
  });
  PaintCounter counter;
  for (QtControl* bar : bars) counter.Watch(bar);
  std::vector<int> values(bars.size(), HalfFull::kHalf);  // each set a new value for its bar
  std::size_t k = 0;
  for (auto _ : state) {
    G(bars[k]).Value(values[k] = NextValue(values[k]));  // the let's DoEvents shows it
    k = (k + 1) % bars.size();
  }
  ReportPaints(state, counter);
}
BENCHMARK(GaugeletValueSetAmong100)->Name("ValueSetAmong100/Gaugelet")->Apply(Timed);

void PeerValueSetAmong100(benchmark::State& state) {
  Window window;
  const auto peers = Grid<QProgressBar>(window.widget, [](QWidget* parent) {
    QProgressBar* peer = NewPeer(parent, HalfFull::kHalf);
    peer->resize(kGridBarWidth, kGridBarHeight);
    return peer;
  });
  PaintCounter counter;
  for (QProgressBar* peer : peers) counter.Watch(peer);
  std::vector<int> values(peers.size(), HalfFull::kHalf);
  std::size_t k = 0;
  for (auto _ : state) {
    peers[k]->setValue(values[k] = NextValue(values[k]));
    QCoreApplication::processEvents();
    k = (k + 1) % peers.size();
  }
  ReportPaints(state, counter);
}
BENCHMARK(PeerValueSetAmong100)->Name("ValueSetAmong100/QProgressBar")->Apply(Timed);

// ---- the first bar shown: created, initialized, painted ----

// `make` gives the new subject and the widget of it whose paints are counted.
template <class Make>
void FirstShown(benchmark::State& state, Make make) {
  Window window;
  PaintCounter counter;
  for (auto _ : state) {
    auto [subject, painted] = make(&window.widget);
    counter.Watch(painted);
    subject->repaint();
    state.PauseTiming();
    delete subject;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  ReportPaints(state, counter);
}

void GaugeletFirstShown(benchmark::State& state) {
  FirstShown(state, [](QWidget* parent) {
    QtControl* bar = NewBar(parent);
    return std::pair<QWidget*, QWidget*>(bar, bar);
  });
}
BENCHMARK(GaugeletFirstShown)->Name("FirstShown/Gaugelet")->Apply(Timed);

void PeerFirstShown(benchmark::State& state) {
  FirstShown(state, [](QWidget* parent) {
    QProgressBar* peer = NewPeer(parent);
    return std::pair<QWidget*, QWidget*>(peer, peer);
  });
}
BENCHMARK(PeerFirstShown)->Name("FirstShown/QProgressBar")->Apply(Timed);

// ---- a resize to a new width, repainted ----

constexpr int kWidths[] = {765, 600, 700, 500, 640};

void GaugeletResize(benchmark::State& state) {
  Window window;
  QtControl* bar = NewBar(&window.widget);
  G(bar).Value(40);
  PaintCounter counter(bar);
  std::size_t k = 0;
  for (auto _ : state) {
    const int width = kWidths[k = (k + 1) % std::size(kWidths)];
    bar->Resize(static_cast<float>(width * kTwipsPerPixel), static_cast<float>(kBarHeight * kTwipsPerPixel));
    bar->repaint();
  }
  ReportPaints(state, counter);
}
BENCHMARK(GaugeletResize)->Name("Resize/Gaugelet")->Apply(Timed);

void PeerResize(benchmark::State& state) {
  Window window;
  QProgressBar* peer = NewPeer(&window.widget);
  peer->setValue(40);
  PaintCounter counter(peer);
  std::size_t k = 0;
  for (auto _ : state) {
    peer->resize(kWidths[k = (k + 1) % std::size(kWidths)], kBarHeight);
    peer->repaint();
  }
  ReportPaints(state, counter);
}
BENCHMARK(PeerResize)->Name("Resize/QProgressBar")->Apply(Timed);

// ---- the ratios, after the usual table ----

double Value(const benchmark::UserCounters& c, const char* key) {
  auto it = c.find(key);
  return it == c.end() ? 0 : it->second.value;
}

void Ratio(const bench::Runs& runs, const std::string& figure, const char* what, const char* target) {
  auto ours = runs.find(figure + "/Gaugelet"), peer = runs.find(figure + "/QProgressBar");
  if (ours == runs.end() || peer == runs.end()) return;
  const double a = ours->second.GetAdjustedCPUTime(), b = peer->second.GetAdjustedCPUTime();
  const double wallA = ours->second.GetAdjustedRealTime(), wallB = peer->second.GetAdjustedRealTime();
  std::printf("  %-52s CPU %8.1f us vs %8.1f us = %5.2fx%s; wall %8.1f us vs %8.1f us = %5.2fx\n", what, a, b, a / b,
              target, wallA, wallB, wallA / wallB);
}

void PrintRatios(const bench::Runs& runs) {
  std::printf("\nGaugelet against QProgressBar (%s style, %s platform)\n", qPrintable(QApplication::style()->name()),
              qPrintable(QGuiApplication::platformName()));
  for (const auto& [name, run] : runs) {
    if (name.rfind("Memory/", 0) != 0) continue;
    const auto& c = run.counters;
    std::printf("  %-22s first bar: Gaugelet %8.0f KiB, QProgressBar %6.0f KiB", name.c_str(),
                Value(c, "Gaugelet_first_KiB"), Value(c, "QProgressBar_first_KiB"));
    if (c.count("Gaugelet_KiB/bar") != 0) {
      const double ours = Value(c, "Gaugelet_KiB/bar"), peer = Value(c, "QProgressBar_KiB/bar");
      std::printf("; each bar after it: Gaugelet %5.1f KiB (target <= 64, goal 16), QProgressBar %5.1f KiB = %.1fx",
                  ours, peer, ours / peer);
    }
    std::printf("\n");
  }
  Ratio(runs, "ValueSet", "accepted Value set + DoEvents vs setValue + processEvents", " (target <= 1.0x)");
  Ratio(runs, "ValueSetAmong100", "the same, one of 100 bars side by side in the window", " (target <= 0.5x)");
  Ratio(runs, "FirstShown", "first bar shown (create, Initialize, first paint)", "");
  Ratio(runs, "Resize", "resize to a new width, repainted", "");
}

}  // namespace

int main(int argc, char** argv) { return bench::RunOnQt(argc, argv, PrintRatios); }
