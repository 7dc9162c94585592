#include "digest/argon2id.h"

#include <desklets/secret.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <thread>

#include "digest/blake2b.h"

namespace digest {

namespace {

constexpr std::uint32_t kVersion = 0x13;
constexpr std::uint32_t kType = 2;  // Argon2id
constexpr std::uint32_t kSlices = 4;
constexpr std::size_t kBlockWords = 128;
constexpr std::size_t kBlockBytes = 8 * kBlockWords;
constexpr std::size_t kH0Size = 64;
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

struct Block {
  std::uint64_t v[kBlockWords];
};

void Store32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void Store64(std::uint8_t* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Little-endian 32-bit words as bytes, to hash.
struct Le32 {
  explicit Le32(std::size_t value) { Store32(bytes.data(), static_cast<std::uint32_t>(value)); }
  std::span<const std::uint8_t> span() const { return bytes; }
  std::array<std::uint8_t, 4> bytes;
};

// H' (section 3.3): BLAKE2b of LE32(T) || A for T up to 64 bytes; longer, a chain of 64-byte
// BLAKE2b hashes of which each gives its first 32 bytes, and the last one all of its T - 32r.
void HashLong(std::span<std::uint8_t> out, std::initializer_list<std::span<const std::uint8_t>> parts) {
  const Le32 length(out.size());
  if (out.size() <= Blake2b::kMaxDigestSize) {
    Blake2b hash(out.size());
    hash.Update(length.span());
    for (const auto part : parts) hash.Update(part);
    hash.Final(out);
    return;
  }
  std::array<std::uint8_t, Blake2b::kMaxDigestSize> v;
  {
    Blake2b hash(v.size());
    hash.Update(length.span());
    for (const auto part : parts) hash.Update(part);
    hash.Final(v);
  }
  std::copy_n(v.begin(), 32, out.begin());
  out = out.subspan(32);
  while (out.size() > Blake2b::kMaxDigestSize) {
    Blake2b hash(v.size());
    hash.Update(v);
    hash.Final(v);
    std::copy_n(v.begin(), 32, out.begin());
    out = out.subspan(32);
  }
  Blake2b hash(out.size());
  hash.Update(v);
  hash.Final(out);
  desklets::wipeSecret(v.data(), v.size());
}

// BLAKE2b's G with each addition given 2 * the product of the low 32 bits of its terms (section 3.6).
inline void Mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
  constexpr std::uint64_t low = 0xFFFFFFFF;
  a = a + b + 2 * ((a & low) * (b & low));
  d = std::rotr(d ^ a, 32);
  c = c + d + 2 * ((c & low) * (d & low));
  b = std::rotr(b ^ c, 24);
  a = a + b + 2 * ((a & low) * (b & low));
  d = std::rotr(d ^ a, 16);
  c = c + d + 2 * ((c & low) * (d & low));
  b = std::rotr(b ^ c, 63);
}

// The permutation P over eight 16-byte registers, given as their 16 words, low word first.
inline void Permute(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3, std::uint64_t& v4,
                    std::uint64_t& v5, std::uint64_t& v6, std::uint64_t& v7, std::uint64_t& v8, std::uint64_t& v9,
                    std::uint64_t& v10, std::uint64_t& v11, std::uint64_t& v12, std::uint64_t& v13, std::uint64_t& v14,
                    std::uint64_t& v15) {
  Mix(v0, v4, v8, v12);
  Mix(v1, v5, v9, v13);
  Mix(v2, v6, v10, v14);
  Mix(v3, v7, v11, v15);
  Mix(v0, v5, v10, v15);
  Mix(v1, v6, v11, v12);
  Mix(v2, v7, v8, v13);
  Mix(v3, v4, v9, v14);
}

// The compression function G (section 3.5): R = X ^ Y, P on each row of R then on each column,
// and the result xored with R. Version 0x13 xors it into the block it overwrites after the first
// pass.
void Compress(const Block& x, const Block& y, Block& out, bool xorInto) {
  Block r;
  Block z;
  for (std::size_t i = 0; i < kBlockWords; ++i) r.v[i] = z.v[i] = x.v[i] ^ y.v[i];
  for (std::size_t i = 0; i < 8; ++i) {
    std::uint64_t* w = z.v + 16 * i;
    Permute(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    std::uint64_t* w = z.v + 2 * i;
    Permute(w[0], w[1], w[16], w[17], w[32], w[33], w[48], w[49], w[64], w[65], w[80], w[81], w[96], w[97], w[112],
            w[113]);
  }
  if (xorInto) {
    for (std::size_t i = 0; i < kBlockWords; ++i) out.v[i] ^= z.v[i] ^ r.v[i];
  } else {
    for (std::size_t i = 0; i < kBlockWords; ++i) out.v[i] = z.v[i] ^ r.v[i];
  }
}

// The memory matrix: p lanes of q blocks, released when it goes. What was written is wiped first;
// the rest is never touched, so that a computation stopped early does not fault in memory only to
// clear it (a quarter of a second per 64 MiB on a loaded machine).
class Matrix {
 public:
  Matrix(const Argon2Memory& memory, std::uint32_t lanes, std::uint32_t laneLength)
      : memory_(memory), lanes_(lanes), laneLength_(laneLength), bytes_(std::size_t{lanes} * laneLength * kBlockBytes) {
    void* taken = memory_.allocate != nullptr ? memory_.allocate(bytes_) : std::malloc(bytes_);
    blocks_ = static_cast<Block*>(taken);
  }
  ~Matrix() {
    if (blocks_ == nullptr) return;
    for (std::uint32_t lane = 0; lane < lanes_; ++lane)
      desklets::wipeSecret(&at(lane, 0), std::size_t{written_} * kBlockBytes);
    if (memory_.release != nullptr) {
      memory_.release(blocks_, bytes_);
    } else {
      std::free(blocks_);
    }
  }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;

  bool taken() const { return blocks_ != nullptr; }
  // Columns from 0 to `columns` of any lane may have been written.
  void Writing(std::uint32_t columns) { written_ = std::max(written_, columns); }
  Block& at(std::uint32_t lane, std::uint32_t column) { return blocks_[std::size_t{lane} * laneLength_ + column]; }
  std::uint32_t lanes() const { return lanes_; }
  std::uint32_t laneLength() const { return laneLength_; }
  std::uint32_t segmentLength() const { return laneLength_ / kSlices; }
  std::uint32_t blocks() const { return lanes_ * laneLength_; }

 private:
  Argon2Memory memory_;
  std::uint32_t lanes_;
  std::uint32_t laneLength_;
  std::size_t bytes_;
  Block* blocks_ = nullptr;
  std::uint32_t written_ = 0;
};

struct Position {
  std::uint32_t pass;
  std::uint32_t slice;
  std::uint32_t lane;
};

// The column of the reference block (section 3.4.2) for the block at `index` in the current
// segment, from J1, in the lane chosen from J2. The blocks it may refer to: those of the last
// three segments of the reference lane (only the finished ones in the first pass), and of the
// current segment when that lane is the current one; never the block just before.
std::uint32_t ReferenceColumn(const Matrix& matrix, const Position& at, std::uint32_t index, std::uint32_t j1,
                              bool sameLane) {
  const std::uint32_t segment = matrix.segmentLength();
  std::uint64_t area;
  if (at.pass == 0) {
    area = std::uint64_t{at.slice} * segment;
  } else {
    area = matrix.laneLength() - segment;
  }
  if (sameLane) {
    area = area + index - 1;
  } else if (index == 0) {
    area -= 1;
  }
  std::uint64_t x = std::uint64_t{j1} * j1 >> 32;
  x = area - 1 - (area * x >> 32);
  const std::uint64_t start = at.pass == 0 || at.slice == kSlices - 1 ? 0 : std::uint64_t{at.slice + 1} * segment;
  return static_cast<std::uint32_t>((start + x) % matrix.laneLength());
}

// Computes one segment. The first two slices of the first pass take their J1, J2 from address
// blocks (Argon2i), the rest from the block before (Argon2d).
void FillSegment(Matrix& matrix, const Position& at, std::uint32_t passes) {
  const bool independent = at.pass == 0 && at.slice < 2;
  const std::uint32_t segment = matrix.segmentLength();
  const Block zero{};
  Block input{};
  Block addresses{};
  if (independent) {
    input.v[0] = at.pass;
    input.v[1] = at.lane;
    input.v[2] = at.slice;
    input.v[3] = matrix.blocks();
    input.v[4] = passes;
    input.v[5] = kType;
  }
  const std::uint32_t first = at.pass == 0 && at.slice == 0 ? 2 : 0;  // B[i][0] and B[i][1] are given
  for (std::uint32_t index = first; index < segment; ++index) {
    const std::uint32_t column = at.slice * segment + index;
    const std::uint32_t previous = column == 0 ? matrix.laneLength() - 1 : column - 1;
    std::uint64_t random;
    if (independent) {
      if (index % kBlockWords == 0 || index == first) {
        ++input.v[6];
        Compress(zero, input, addresses, false);
        Compress(zero, addresses, addresses, false);
      }
      random = addresses.v[index % kBlockWords];
    } else {
      random = matrix.at(at.lane, previous).v[0];
    }
    const auto j1 = static_cast<std::uint32_t>(random);
    const auto j2 = static_cast<std::uint32_t>(random >> 32);
    const std::uint32_t lane = at.pass == 0 && at.slice == 0 ? at.lane : j2 % matrix.lanes();
    const std::uint32_t reference = ReferenceColumn(matrix, at, index, j1, lane == at.lane);
    Compress(matrix.at(at.lane, previous), matrix.at(lane, reference), matrix.at(at.lane, column), at.pass > 0);
  }
}

// The segments of one slice, which read no block of each other, shared among the calling thread
// and up to `helpers` threads made for them; those that cannot be made leave their share to the
// others.
void FillSlice(Matrix& matrix, std::uint32_t pass, std::uint32_t slice, std::uint32_t passes,
               std::uint32_t helpers) noexcept {
  std::atomic<std::uint32_t> next{0};
  const auto fill = [&] {
    for (std::uint32_t lane; (lane = next.fetch_add(1, std::memory_order_relaxed)) < matrix.lanes();) {
      FillSegment(matrix, {pass, slice, lane}, passes);
    }
  };
  std::array<std::thread, kMaxArgon2Threads - 1> made;
  std::uint32_t count = 0;
  for (; count < std::min<std::uint32_t>(helpers, made.size()); ++count) {
    try {
      made[count] = std::thread(fill);
    } catch (...) {  // std::system_error (EAGAIN: no more threads) or std::bad_alloc
      break;
    }
  }
  fill();
  for (std::uint32_t i = 0; i < count; ++i) made[i].join();
}

bool Allowed(const Argon2Input& input, const Argon2Parameters& p, std::size_t tagSize) {
  return tagSize >= 4 && tagSize <= kMaxLength && input.salt.size() >= 8 && input.salt.size() <= kMaxLength &&
         input.password.size() <= kMaxLength && input.secret.size() <= kMaxLength &&
         input.associated.size() <= kMaxLength && p.iterations >= 1 && p.parallelism >= 1 &&
         p.parallelism <= 0xFFFFFF && std::uint64_t{p.memoryKiB} >= 8 * std::uint64_t{p.parallelism};
}

void LoadBlock(Block& block, const std::uint8_t* bytes) {
  for (std::size_t i = 0; i < kBlockWords; ++i) block.v[i] = Load64(bytes + 8 * i);
}

}  // namespace

Argon2Result ComputeArgon2id(const Argon2Input& input, const Argon2Parameters& parameters, std::span<std::uint8_t> tag,
                             const Argon2Memory& memory, const Argon2Stop& stop, std::uint32_t threads) noexcept {
  if (!Allowed(input, parameters, tag.size())) return Argon2Result::kRefused;
  const std::uint32_t lanes = parameters.parallelism;
  const std::uint32_t laneLength = parameters.memoryKiB / (kSlices * lanes) * kSlices;
  if (std::uint64_t{lanes} * laneLength > std::numeric_limits<std::size_t>::max() / kBlockBytes) {
    return Argon2Result::kOutOfMemory;
  }
  Matrix matrix(memory, lanes, laneLength);
  if (!matrix.taken()) return Argon2Result::kOutOfMemory;

  // H0 (section 3.2), then the first two blocks of each lane from it.
  std::array<std::uint8_t, kH0Size> h0;
  {
    Blake2b hash(kH0Size);
    for (const std::size_t value : {std::size_t{lanes}, tag.size(), std::size_t{parameters.memoryKiB},
                                    std::size_t{parameters.iterations}, std::size_t{kVersion}, std::size_t{kType}}) {
      hash.Update(Le32(value).span());
    }
    for (const auto part : {input.password, input.salt, input.secret, input.associated}) {
      hash.Update(Le32(part.size()).span());
      hash.Update(part);
    }
    hash.Final(h0);
  }
  std::array<std::uint8_t, kBlockBytes> bytes;
  matrix.Writing(2);
  for (std::uint32_t lane = 0; lane < lanes; ++lane) {
    for (std::uint32_t column = 0; column < 2; ++column) {
      HashLong(bytes, {h0, Le32(column).span(), Le32(lane).span()});
      LoadBlock(matrix.at(lane, column), bytes.data());
    }
  }
  desklets::wipeSecret(h0.data(), h0.size());

  const std::uint32_t helpers = stop.requested == nullptr ? std::clamp<std::uint32_t>(threads, 1, lanes) - 1 : 0;
  for (std::uint32_t pass = 0; pass < parameters.iterations; ++pass) {
    for (std::uint32_t slice = 0; slice < kSlices; ++slice) {
      if (helpers > 0) {
        matrix.Writing(pass == 0 ? (slice + 1) * matrix.segmentLength() : laneLength);
        FillSlice(matrix, pass, slice, parameters.iterations, helpers);
        continue;
      }
      for (std::uint32_t lane = 0; lane < lanes; ++lane) {
        if (stop.requested != nullptr && stop.requested(stop.context)) {
          desklets::wipeSecret(bytes.data(), bytes.size());
          return Argon2Result::kStopped;
        }
        matrix.Writing(pass == 0 ? (slice + 1) * matrix.segmentLength() : laneLength);
        FillSegment(matrix, {pass, slice, lane}, parameters.iterations);
      }
    }
  }

  // The tag: H' over the xor of the last block of every lane.
  Block last = matrix.at(0, laneLength - 1);
  for (std::uint32_t lane = 1; lane < lanes; ++lane) {
    for (std::size_t i = 0; i < kBlockWords; ++i) last.v[i] ^= matrix.at(lane, laneLength - 1).v[i];
  }
  for (std::size_t i = 0; i < kBlockWords; ++i) Store64(bytes.data() + 8 * i, last.v[i]);
  HashLong(tag, {bytes});
  desklets::wipeSecret(&last, sizeof last);
  desklets::wipeSecret(bytes.data(), bytes.size());
  return Argon2Result::kHashed;
}

}  // namespace digest
