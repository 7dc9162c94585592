// The QML module's bar and field against Qt Quick Controls' ProgressBar and TextField, on the
// offscreen platform with the software renderer, in the Basic style (this process) and the Fusion
// style (a child process: a style is fixed once the first engine has loaded Controls).
//   Create/<item>: 1,000 items created in a shown window and rendered in one frame; the time of
//     those 1,000 (process CPU time, and wall time) and the heap each holds (mallinfo2, the window
//     and the type's first item already there).
//   Update/<item>: one item's value (the bar) or text (the field) set to another, and one frame
//     rendered.
// The figures per item and the ratios to the peers are printed after the table.
// Goal: per item at most Basic's heap and CPU; the bar at most Fusion's too.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "qt_main.h"

namespace {

constexpr int kItems = 1000;
constexpr int kColumns = 10, kCellWidth = 120, kCellHeight = 24;
// Set: the run stays in this process's style, with no child for Fusion (the child has it).
constexpr char kOneStyleVariable[] = "QUICK_BENCH_ONE_STYLE";

// Each item's QML, and the property Update sets to one of two values in turn.
struct Kind {
  const char* name;
  bool peer;  // from Qt Quick Controls
  const char* qml;
  const char* property;
  QVariant values[2];
};
const Kind kKinds[] = {
    {"Gaugelet", false, "import Desklets\nGaugelet {}", "value", {30, 70}},
    {"ProgressBar", true, "import QtQuick.Controls\nProgressBar { from: 0; to: 100 }", "value", {30, 70}},
    {"Fieldlet", false, "import Desklets\nFieldlet {}", "text", {QStringLiteral("Ann"), QStringLiteral("Li Si")}},
    {"TextField",
     true,
     "import QtQuick.Controls\nTextField {}",
     "text",
     {QStringLiteral("Ann"), QStringLiteral("Li Si")}},
};

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

QQmlEngine& Engine() {
  static QQmlEngine* engine = [] {
    auto* e = new QQmlEngine;
    e->addImportPath(QStringLiteral(DESKLETS_QML_IMPORT_PATH));
    return e;
  }();
  return *engine;
}

// A compiled component of the kind; the first item made of it has loaded its module.
QQmlComponent& ComponentOf(const Kind& kind) {
  static std::map<std::string, std::unique_ptr<QQmlComponent>> components;
  auto& c = components[kind.name];
  if (!c) {
    c = std::make_unique<QQmlComponent>(&Engine());
    c->setData(kind.qml, QUrl::fromLocalFile(QStringLiteral("/bench/%1.qml").arg(kind.name)));
    if (!c->isReady()) qFatal("%s: %s", kind.name, qPrintable(c->errorString()));
  }
  return *c;
}

QQuickItem* Make(const Kind& kind, QQuickItem* parent, int i) {
  auto* item = qobject_cast<QQuickItem*>(ComponentOf(kind).create());
  item->setParentItem(parent);
  item->setParent(parent);
  item->setPosition(QPointF((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight));
  item->setSize(QSizeF(kCellWidth - 4, kCellHeight - 4));
  return item;
}

void Render(QQuickWindow& window) { (void)window.grabWindow(); }

void Create(benchmark::State& state, const Kind& kind) {
  QQuickWindow window;
  window.resize(kColumns * kCellWidth, (kItems / kColumns + 1) * kCellHeight);
  window.show();
  Make(kind, window.contentItem(), kItems);  // the first: the module and the type are loaded
  Render(window);
  double heapPerItem = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto* all = new QQuickItem(window.contentItem());
    for (int i = 0; i < kItems; ++i) Make(kind, all, i);
    Render(window);
    const std::size_t after = HeapInUse();
    heapPerItem = (static_cast<double>(after) - static_cast<double>(before)) / kItems;
    state.PauseTiming();
    delete all;
    Render(window);
    state.ResumeTiming();
  }
  state.counters["heap_bytes/item"] = heapPerItem;
}

void Update(benchmark::State& state, const Kind& kind) {
  QQuickWindow window;
  window.resize(kCellWidth * 2, kCellHeight * 2);
  window.show();
  QQuickItem* item = Make(kind, window.contentItem(), 0);
  Render(window);
  int next = 0;
  for (auto _ : state) {
    item->setProperty(kind.property, kind.values[next]);
    next = 1 - next;
    Render(window);
  }
}

void Register() {
  for (const Kind& kind : kKinds) {
    benchmark::RegisterBenchmark((std::string("Create/") + kind.name).c_str(), Create, kind)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark((std::string("Update/") + kind.name).c_str(), Update, kind)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0);
  }
}

// ---- the figures after the table ----

struct Figures {
  double createCpuMs = 0, createWallMs = 0, heap = 0, updateCpuUs = 0;
};
using Table = std::map<std::string, Figures>;  // "Gaugelet", "ProgressBar Basic", ...

void Take(Table& table, const std::string& item, const std::string& which, double cpu, double wall, double heap) {
  Figures& f = table[item];
  if (which == "Create") f = {cpu, wall, heap, f.updateCpuUs};
  else f.updateCpuUs = cpu;
}

// The peers again in the Fusion style, in a child process of this program; its runs from its
// JSON file. Empty when it failed, with the reason printed.
Table FusionPeers() {
  QTemporaryDir dir;
  const QString out = dir.filePath("fusion.json");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kOneStyleVariable, "1");
  env.insert("QT_QUICK_CONTROLS_STYLE", "Fusion");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--benchmark_filter=ProgressBar|TextField", "--benchmark_out=" + out, "--benchmark_out_format=json"});
  child.waitForFinished(-1);
  QFile file(out);
  if (child.exitCode() != 0 || !file.open(QIODevice::ReadOnly)) {
    std::printf("the Fusion run failed (exit %d)\n", child.exitCode());
    return {};
  }
  Table table;
  for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll())["benchmarks"].toArray()) {
    const QJsonObject run = v.toObject();
    const QStringList name = run["name"].toString().split('/');
    const double scale = run["time_unit"].toString() == "us" ? 1e-3 : 1.0;  // to ms
    Take(table, name[1].toStdString() + " Fusion", name[0].toStdString(), run["cpu_time"].toDouble() * scale,
         run["real_time"].toDouble() * scale, run["heap_bytes/item"].toDouble());
  }
  return table;
}

void PrintFigures(const bench::Runs& runs) {
  Table table;
  for (const auto& [name, run] : runs) {
    const auto slash = name.find('/');
    const std::string item = name.substr(slash + 1);
    const bool peer = item == "ProgressBar" || item == "TextField";
    const auto heap = run.counters.find("heap_bytes/item");
    const double scale = run.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0;
    const std::string style = qEnvironmentVariable("QT_QUICK_CONTROLS_STYLE").toStdString();
    Take(table, peer ? item + " " + style : item, name.substr(0, slash), run.GetAdjustedCPUTime() * scale,
         run.GetAdjustedRealTime() * scale, heap == run.counters.end() ? 0.0 : heap->second.value);
  }
  if (!qEnvironmentVariableIsSet(kOneStyleVariable)) {
    std::printf("\nRunning the peers again in the Fusion style (a child process)...\n");
    table.merge(FusionPeers());
  }

  std::printf(
      "\nPer item, 1,000 created and shown in one frame; then one item's value set and a frame "
      "rendered:\n");
  std::printf("  %-20s %12s %14s %14s %16s\n", "item", "heap", "CPU create", "wall create", "CPU set+frame");
  for (const char* row :
       {"Gaugelet", "ProgressBar Basic", "ProgressBar Fusion", "Fieldlet", "TextField Basic", "TextField Fusion"}) {
    const auto it = table.find(row);
    if (it == table.end()) continue;
    const Figures& f = it->second;
    std::printf("  %-20s %9.1f KiB %11.4f ms %11.4f ms %13.1f us\n", row, f.heap / 1024, f.createCpuMs / kItems,
                f.createWallMs / kItems, f.updateCpuUs * 1e3);
  }
  auto ratios = [&](const char* ours, const char* peer) {
    const auto a = table.find(ours), b = table.find(peer);
    if (a == table.end() || b == table.end()) return;
    const Figures &x = a->second, &y = b->second;
    std::printf("  %-8s / %-18s heap %5.2fx  CPU create %5.2fx  CPU set+frame %5.2fx\n", ours, peer, x.heap / y.heap,
                x.createCpuMs / y.createCpuMs, x.updateCpuUs / y.updateCpuUs);
  };
  std::printf("\nRatios (goal: at most 1.00x of Basic; the bar also of Fusion):\n");
  ratios("Gaugelet", "ProgressBar Basic");
  ratios("Gaugelet", "ProgressBar Fusion");
  ratios("Fieldlet", "TextField Basic");
  ratios("Fieldlet", "TextField Fusion");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
  Register();
  return bench::RunOnQt(argc, argv, PrintFigures);
}
