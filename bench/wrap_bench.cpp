// Wrapping one stored digest at the default parameters (Argon2id, m=19456, t=2, p=1) on one
// core, against libargon2's argon2id_hash_raw called directly with the same parameters on the same
// 32 bytes and a 16-byte salt: the peer, whose time is the floor. Our own Argon2id (argon2id.h) is
// timed against the same peer. The difference is ours (salt
// from getrandom, the digest's text, the PHC string). Verifying a wrapped value against a password
// is timed beside them, and so is the refusal of a value beyond the limits.
//
//   build-*/bench/wrap_bench
#include <argon2.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "digest/argon2id.h"
#include "digest/digest_text.h"
#include "digest/wrap.h"

namespace {

const digest::DigestBytes kDigest = *digest::ParseDigestText("9A8C499738971C6E25C1C5558288D28F");

void WrapDigest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(digest::WrapDigest(kDigest));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WrapDigest)->Name("Wrap/WrapDigest/m=19456,t=2,p=1")->Unit(benchmark::kMillisecond)->MinTime(3);

// libargon2's argon2id_hash_raw (lanes on threads of their own) and our own segment-by-segment
// Argon2id (the one a host can stop between segments, and the one that runs a value's lanes on
// threads for the command and Python: lanes in turn on the calling thread, or on as many threads
// as lanes), same parameters, password and salts. Arguments: memory in KiB, passes, lanes, and for
// ours the threads.
const std::string kText = "9A8C499738971C6E25C1C5558288D28F";

void Argon2idHashRaw(benchmark::State& state) {
  const auto m = static_cast<std::uint32_t>(state.range(0)), t = static_cast<std::uint32_t>(state.range(1)),
             p = static_cast<std::uint32_t>(state.range(2));
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> hash;
  for (auto _ : state) {
    ++salt[0];
    if (argon2id_hash_raw(t, m, p, kText.data(), kText.size(), salt.data(), salt.size(), hash.data(), hash.size()) !=
        ARGON2_OK) {
      state.SkipWithError("argon2id_hash_raw failed");
      return;
    }
    benchmark::DoNotOptimize(hash.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void ComputeArgon2id(benchmark::State& state) {
  const digest::Argon2Parameters parameters{static_cast<std::uint32_t>(state.range(0)),
                                            static_cast<std::uint32_t>(state.range(1)),
                                            static_cast<std::uint32_t>(state.range(2))};
  const std::span<const std::uint8_t> password(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size());
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> hash;
  for (auto _ : state) {
    ++salt[0];
    if (digest::ComputeArgon2id({password, salt}, parameters, hash, {}, {},
                                static_cast<std::uint32_t>(state.range(3))) != digest::Argon2Result::kHashed) {
      state.SkipWithError("ComputeArgon2id failed");
      return;
    }
    benchmark::DoNotOptimize(hash.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The default parameters, and a value of four lanes (on two cores, libargon2's threads show).
void Argon2idParameters(benchmark::internal::Benchmark* b) {
  b->ArgNames({"m", "t", "p"})->Args({19456, 2, 1})->Args({65536, 3, 4});
  b->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
}
BENCHMARK(Argon2idHashRaw)->Name("Wrap/argon2id_hash_raw")->Apply(Argon2idParameters);
BENCHMARK(ComputeArgon2id)
    ->Name("Wrap/ComputeArgon2id")
    ->ArgNames({"m", "t", "p", "threads"})
    ->Args({19456, 2, 1, 1})
    ->Args({65536, 3, 4, 1})
    ->Args({65536, 3, 4, 4})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

void VerifyWrapped(benchmark::State& state) {
  const auto wrapped = *digest::ParseWrapped(digest::WrapDigest(kDigest));
  for (auto _ : state) benchmark::DoNotOptimize(digest::VerifyWrapped(kDigest, wrapped));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VerifyWrapped)->Name("Wrap/VerifyWrapped/m=19456,t=2,p=1")->Unit(benchmark::kMillisecond)->MinTime(3);

// A stored value at the format's cap (2 GiB, 2 passes, 16 lanes), far beyond the default limits, is
// refused before any work: timed beside verifying a value at the default parameters above.
void VerifyRefused(benchmark::State& state) {
  const auto asked = digest::ParseWrapped(
      "$sealtext-argon2id$v=19$m=2097152,t=2,p=16$c29tZXNhbHRzb21lc2FsdA$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc");
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(digest::VerifyWrapped(kDigest, *asked));
      state.SkipWithError("not refused");
      return;
    } catch (const platform::RuntimeError& e) {
      benchmark::DoNotOptimize(e.number());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VerifyRefused)->Name("Wrap/VerifyWrapped refused/m=2097152,t=2,p=16");

}  // namespace

BENCHMARK_MAIN();
