// Form files: what a save that reaches the disk costs, against QSaveFile's own commit (buffered,
// no fsync of the folder, and on a full disk a success that was not); and what a file refused for
// a bad token of a megabyte costs, against reading a good file of the same size; and the base64
// of the largest bytes value a form file holds, ours against Qt's (which form files used before)
// and OpenSSL's EVP_EncodeBlock and EVP_DecodeBlock.
//
//   build-*/bench/form_bench
//
// The saves go to a folder beside the build (TMPDIR if set), on whatever disk that is: their
// times are of that disk's fsync.
#include <QByteArray>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "host/base64.h"
#include "host/form_file.h"
#include "host/qtgui/whole_file.h"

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
    if (!host::qtgui::WriteWhole(path, text).isEmpty()) state.SkipWithError("the save failed");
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

// ---- base64 of 64 KiB ----

std::vector<std::uint8_t> LargestBytes() {
  std::vector<std::uint8_t> bytes(host::kFormFileMaxBytesLength);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

void Base64EncodeOurs(benchmark::State& state) {
  const auto bytes = LargestBytes();
  for (auto _ : state) benchmark::DoNotOptimize(host::EncodeBase64(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Base64EncodeQt(benchmark::State& state) {
  const auto bytes = LargestBytes();
  for (auto _ : state) {
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    benchmark::DoNotOptimize(raw.toBase64().toStdString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Base64EncodeOpenSsl(benchmark::State& state) {
  const auto bytes = LargestBytes();
  for (auto _ : state) {
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Base64DecodeOurs(benchmark::State& state) {
  const std::string text = host::EncodeBase64(LargestBytes());
  for (auto _ : state) benchmark::DoNotOptimize(host::DecodeBase64(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Base64DecodeQt(benchmark::State& state) {
  const std::string text = host::EncodeBase64(LargestBytes());
  for (auto _ : state) {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    benchmark::DoNotOptimize(std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Base64DecodeOpenSsl(benchmark::State& state) {
  const std::string text = host::EncodeBase64(LargestBytes());
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) state.SkipWithError("refused");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(Base64EncodeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64EncodeQt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64EncodeOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64DecodeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64DecodeQt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64DecodeOpenSsl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
