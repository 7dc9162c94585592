// The MD5 engine, GetSealtext and the batch entry against OpenSSL's MD5 in the same run.
//
// Targets: engine throughput at least 1.0x OpenSSL's MD5_Update on 32,767-byte appends;
// GetSealtext on an 8-character password no slower than OpenSSL's one-shot MD5 plus hex
// formatting of the same bytes; the batch entry on 8- and 16-byte passwords at least 4x (goal
// 10x) the digests per second of OpenSSL's one-shot MD5 in a loop (items_per_second); the class's
// batch form, texts included, at least 5x OpenSSL's one-shot MD5 plus hex in a loop. Every batch
// path this CPU has is measured; one it lacks is reported as skipped. Batch arguments 8 and 16
// are password lengths; 0 is a mix of 6 to 16 characters, 1 the same mix with 8 long texts.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "digest/batch.h"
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

// Distinct passwords of one length, as a password list holds them.
constexpr std::size_t kBatchSize = 4096;

std::vector<std::string> Passwords(std::int64_t length) {
  std::vector<std::string> passwords(kBatchSize);
  std::uint32_t x = 99;
  for (auto& password : passwords) {
    for (std::int64_t k = 0; k < length; ++k) password += static_cast<char>('!' + (x = x * 1103515245 + 12345) % 94);
  }
  return passwords;
}

// Passwords of 6 to 16 characters, as a password list has them; withLong puts 8 texts of 1,000 to
// 32,767 bytes among them.
std::vector<std::string> MixedPasswords(bool withLong) {
  std::vector<std::string> passwords;
  std::uint32_t x = 7;
  const auto next = [&x] { return (x = x * 1103515245 + 12345) >> 8; };
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    std::string password(6 + next() % 11, ' ');
    for (auto& c : password) c = static_cast<char>('!' + next() % 94);
    passwords.push_back(password);
    if (withLong && i % (kBatchSize / 8) == 100) passwords.emplace_back(1000 + next() % 31768, 'L');
  }
  return passwords;
}

// Arg: the password length, or 0 for MixedPasswords(false) and 1 for MixedPasswords(true).
std::vector<std::string> PasswordsFor(std::int64_t arg) { return arg <= 1 ? MixedPasswords(arg == 1) : Passwords(arg); }

void BatchDigests(benchmark::State& state, digest::BatchPath path) {
  if (!digest::BatchPathSupported(path)) {
    state.SkipWithError("skipped: this CPU lacks the path");
    return;
  }
  const auto passwords = PasswordsFor(state.range(0));
  std::vector<std::span<const std::uint8_t>> messages;
  for (const auto& password : passwords)
    messages.emplace_back(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  std::vector<digest::BatchDigest> results(messages.size());
  for (auto _ : state) {
    digest::DigestBatch(messages, results, digest::kSealtextInitialValues, path);
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
  state.SetLabel(std::string(digest::BatchPathName(digest::ResolveBatchPath(path))));
}
BENCHMARK_CAPTURE(BatchDigests, automatic, digest::BatchPath::Auto)
    ->Name("Batch/DigestBatch/auto")
    ->Arg(8)
    ->Arg(16)
    ->Arg(0)
    ->Arg(1);
BENCHMARK_CAPTURE(BatchDigests, avx512, digest::BatchPath::Avx512)->Name("Batch/DigestBatch/avx512")->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(BatchDigests, avx2, digest::BatchPath::Avx2)->Name("Batch/DigestBatch/avx2")->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(BatchDigests, scalar, digest::BatchPath::Scalar)->Name("Batch/DigestBatch/scalar")->Arg(8)->Arg(16);

void OpenSslOneShotLoop(benchmark::State& state) {
  const auto passwords = PasswordsFor(state.range(0));
  std::vector<std::array<unsigned char, MD5_DIGEST_LENGTH>> results(passwords.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < passwords.size(); ++i) {
      MD5(reinterpret_cast<const unsigned char*>(passwords[i].data()), passwords[i].size(), results[i].data());
    }
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passwords.size()));
}
BENCHMARK(OpenSslOneShotLoop)->Name("Batch/OpenSSL_MD5_loop")->Arg(8)->Arg(16)->Arg(0)->Arg(1);

// The class's batch form, texts included, against OpenSSL's one-shot MD5 plus hex in a loop.
void GetSealtextBatch(benchmark::State& state) {
  std::vector<std::u16string> passwords;
  for (const auto& password : Passwords(state.range(0))) passwords.emplace_back(password.begin(), password.end());
  digest::MD5 md5;
  for (auto _ : state) benchmark::DoNotOptimize(md5.GetSealtextBatch(passwords));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passwords.size()));
}
BENCHMARK(GetSealtextBatch)->Name("Batch/GetSealtextBatch")->Arg(8)->Arg(16);

// The class's batch form into one buffer (32 characters and an error number a password, no string
// made per password), against the same loop.
void GetSealtextBatchIntoBuffer(benchmark::State& state) {
  std::vector<std::u16string> passwords;
  for (const auto& password : Passwords(state.range(0))) passwords.emplace_back(password.begin(), password.end());
  std::vector<char> texts(digest::kDigestTextLength * passwords.size());
  std::vector<std::int32_t> errors(passwords.size());
  digest::MD5 md5;
  for (auto _ : state) {
    md5.GetSealtextBatch(passwords, texts, errors);
    benchmark::DoNotOptimize(texts.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passwords.size()));
}
BENCHMARK(GetSealtextBatchIntoBuffer)->Name("Batch/GetSealtextBatch_buffer")->Arg(8)->Arg(16);

void OpenSslOneShotHexLoop(benchmark::State& state) {
  const auto passwords = Passwords(state.range(0));
  for (auto _ : state) {
    for (const auto& password : passwords) benchmark::DoNotOptimize(OneShotHex(password));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passwords.size()));
}
BENCHMARK(OpenSslOneShotHexLoop)->Name("Batch/OpenSSL_MD5+hex_loop")->Arg(8)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
