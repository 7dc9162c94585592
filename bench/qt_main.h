// The main of the benchmarks of Qt widgets: the benchmarks the command line selects, run on a
// QApplication, the usual table, then the figures a benchmark file prints from the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// The completed runs of this process by name as registered, with its argument:
// "Memory/Form/100", "ValueSet/Gaugelet".
using Runs = std::map<std::string, benchmark::BenchmarkReporter::Run>;

// The whole of main: on Qt's offscreen platform unless QT_QPA_PLATFORM names one, the table, then
// printRatios(the runs). Returns main's exit status.
int RunOnQt(int argc, char** argv, void (*printRatios)(const Runs&));

}  // namespace bench
