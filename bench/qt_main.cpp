#include "qt_main.h"

#include <QApplication>

#include <vector>

namespace bench {
namespace {

// The console table as always, and each completed run kept for the figures after it.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) kept[NameOf(run)] = run;
  }

  Runs kept;

 private:
  static std::string NameOf(const Run& run) {
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
  }
};

}  // namespace

int RunOnQt(int argc, char** argv, void (*printRatios)(const Runs&)) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter.kept);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
