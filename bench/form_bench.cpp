// Form files: what a save that reaches the disk costs, against QSaveFile's own commit (buffered,
// no fsync of the folder, and on a full disk a success that was not); and what a file refused for
// a bad token of a megabyte costs, against reading a good file of the same size.
//
//   build-*/bench/form_bench
//
// The saves go to a folder beside the build (TMPDIR if set), on whatever disk that is: their
// times are of that disk's fsync.
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

#include "host/form_file.h"
#include "host/qt/whole_file.h"

namespace {

// A form of about `size` bytes: one control whose entries are strings of 4000 characters.
std::string FormText(std::size_t size) {
  std::string text = "desklets-form 1\ncontrol c X.Y\n";
  for (int k = 0; text.size() + 4096 < size; ++k)
    text += "  K" + std::to_string(k) + " string \"" + std::string(4000, 'x') + "\"\n";
  return text + "end\n";
}

void SaveWhole(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  const std::string text = FormText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    if (!host::qt::WriteWhole(path, text).isEmpty()) state.SkipWithError("the save failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The peer: QSaveFile as the save used it, write and commit.
void SaveQSaveFileCommit(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  const std::string text = FormText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit())
      state.SkipWithError("the save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(SaveWhole)->Arg(1 << 10)->Arg(400 << 10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SaveQSaveFileCommit)->Arg(1 << 10)->Arg(400 << 10)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr std::size_t kToken = 1000000;

void ReadRefusedHugeToken(benchmark::State& state) {
  const std::string text = "desklets-form 1\ncontrol c X.Y\n  PBackColor long " + std::string(kToken, '9') + "\nend\n";
  std::size_t messageSize = 0;
  for (auto _ : state) {
    try {
      host::ReadFormFile(text);
      state.SkipWithError("read");
    } catch (const host::FormFileError& e) {
      messageSize = std::string(e.what()).size();
    }
  }
  state.counters["message_bytes"] = static_cast<double>(messageSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The peer: a good form of the same size, read whole.
void ReadGoodFormOfTheSameSize(benchmark::State& state) {
  const std::string text = FormText(kToken + 50);
  for (auto _ : state) benchmark::DoNotOptimize(host::ReadFormFile(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(ReadRefusedHugeToken)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadGoodFormOfTheSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
