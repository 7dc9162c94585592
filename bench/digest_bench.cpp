// The MD5 engine and GetSealtext against OpenSSL's MD5 in the same run.
//
// Targets: engine throughput at least 0.95x OpenSSL's MD5_Update on 32,767-byte appends;
// GetSealtext on an 8-character password no slower than OpenSSL's one-shot MD5 plus hex
// formatting of the same bytes.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "digest/engine.h"
#include "digest/md5.h"

namespace {

constexpr std::int32_t kAppendSize = digest::kMaxAppendCount;

std::vector<std::uint8_t> Input(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = 12345;
  for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return bytes;
}

void EngineAppend(benchmark::State& state) {
  const auto input = Input(kAppendSize);
  digest::Engine engine;
  engine.StartDigest();
  for (auto _ : state) {
    if (engine.ByteTotal() > (1 << 30)) engine.StartDigest();
    engine.AppendBytes(kAppendSize, input);
    benchmark::DoNotOptimize(engine.ChainWords());
  }
  state.SetBytesProcessed(state.iterations() * kAppendSize);
}
BENCHMARK(EngineAppend)->Name("Engine/AppendBytes32767");

void OpenSslUpdate(benchmark::State& state) {
  const auto input = Input(kAppendSize);
  MD5_CTX context;
  MD5_Init(&context);
  for (auto _ : state) {
    MD5_Update(&context, input.data(), input.size());
    benchmark::DoNotOptimize(context);
  }
  state.SetBytesProcessed(state.iterations() * kAppendSize);
}
BENCHMARK(OpenSslUpdate)->Name("OpenSSL/MD5_Update32767");

std::string Password(std::int64_t length) {
  std::string text;
  for (std::int64_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
  return text;
}

void GetSealtext(benchmark::State& state) {
  const std::string ascii = Password(state.range(0));
  const std::u16string password(ascii.begin(), ascii.end());
  digest::MD5 md5;
  for (auto _ : state) benchmark::DoNotOptimize(md5.GetSealtext(password));
}
BENCHMARK(GetSealtext)->Name("MD5/GetSealtext")->Arg(8)->Arg(64)->Arg(1024);

std::string OneShotHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<unsigned char, MD5_DIGEST_LENGTH> digest;
  MD5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  std::string hex(2 * MD5_DIGEST_LENGTH, '\0');
  for (std::size_t k = 0; k < digest.size(); ++k) {
    hex[2 * k] = kDigits[digest[k] >> 4];
    hex[2 * k + 1] = kDigits[digest[k] & 0xF];
  }
  return hex;
}

void OpenSslOneShotHex(benchmark::State& state) {
  const std::string bytes = Password(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(OneShotHex(bytes));
}
BENCHMARK(OpenSslOneShotHex)->Name("OpenSSL/MD5+hex")->Arg(8)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
