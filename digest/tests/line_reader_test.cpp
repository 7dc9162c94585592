#include "digest/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "digest/batch.h"
#include "digest/batch_operations.h"

namespace digest {
namespace {

namespace fs = std::filesystem;

struct ModelLine {
  std::string bytes;
  bool refused = false;
  bool operator==(const ModelLine&) const = default;
};

// What the lines of the input are, written plainly: a byte order mark at the start is dropped;
// lines end at "\n" and lose a "\r" before it; the last may lack its ending; a longer line than
// maxLine is refused.
std::vector<ModelLine> Model(std::string_view input, std::size_t maxLine) {
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  std::vector<ModelLine> lines;
  while (!input.empty()) {
    const std::size_t newline = input.find('\n');
    std::string_view line = input.substr(0, newline);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    input.remove_prefix(newline == std::string_view::npos ? input.size() : newline + 1);
    const bool refused = line.size() > maxLine;
    lines.push_back({refused ? std::string() : std::string(line), refused});
  }
  return lines;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Reads every line, by Next or by NextLines (stopping it every seventh line), checking the numbers
// and that a line said to be ASCII is.
std::vector<ModelLine> ReadAll(LineReader& reader, bool oneByOne = true) {
  std::vector<ModelLine> lines;
  const auto take = [&](const LineReader::Line& line) {
    const std::string bytes(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size());
    EXPECT_EQ(line.number, static_cast<long>(lines.size()) + 1);
    EXPECT_TRUE(!line.ascii || IsAscii(bytes)) << "line " << line.number;
    lines.push_back({bytes, line.refused});
    return lines.size() % 7 != 0;
  };
  LineReader::Line line;
  while (true) {
    if (oneByOne) {
      while (reader.Next(line)) take(line);
    } else {
      std::size_t before;
      do {
        before = lines.size();
        reader.NextLines(take);
      } while (lines.size() != before);
    }
    if (reader.ended()) break;
    reader.Fill();
  }
  EXPECT_EQ(reader.error(), 0);
  return lines;
}

// Inputs whose lines cross the 64-byte words and 16 KiB blocks of the newline bits and the buffer's
// refills: passwords, empty lines, "\r\n", a byte order mark, lines beyond ASCII, lines longer
// than the limit, and last lines with and without their ending.
std::vector<std::string> Inputs() {
  std::mt19937 random(20261214);
  std::vector<std::string> inputs = {"",
                                     "\n",
                                     "abc",
                                     "abc\n",
                                     "\xEF\xBB\xBF",
                                     "\xEF\xBB",
                                     "\xEF\xBB\xBFpass\r\nword\r",
                                     "\r\n\r\n\n",
                                     std::string(300, 'x') + "\nshort\n" + std::string(90, 'y')};
  std::string passwords;
  while (passwords.size() < 70000) {
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 20)(random);
    for (std::size_t k = 0; k < size; ++k) passwords += static_cast<char>('!' + random() % 94);
    if (random() % 50 == 0) passwords += "\xC3\xA9";
    if (random() % 20 == 0) passwords += '\r';
    if (random() % 400 == 0) passwords += std::string(200 + random() % 3000, 'L');
    passwords += '\n';
  }
  inputs.push_back(passwords);
  inputs.push_back(passwords + "last");
  std::string binary(40000, '\0');
  for (auto& c : binary) c = static_cast<char>(random() % 16 == 0 ? '\n' : random());
  inputs.push_back(binary);
  return inputs;
}

class LineReaderTest : public ::testing::TestWithParam<BatchPath> {
 protected:
  void SetUp() override {
    if (!BatchPathSupported(GetParam())) GTEST_SKIP() << BatchPathName(GetParam()) << " is not available on this CPU";
    dir_ = fs::temp_directory_path() / ("line_reader_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int OpenFile(const std::string& bytes) {
    const fs::path path = dir_ / "input";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }

  fs::path dir_;
};

// From a pipe (in pieces, refilling a small buffer), from a regular file read or mapped (also from
// an offset that is not a page's), and from memory: the same lines on every path.
TEST_P(LineReaderTest, EverySourceGivesTheModelsLines) {
  constexpr std::size_t kMaxLine = 100;
  for (const std::string& input : Inputs()) {
    SCOPED_TRACE(std::to_string(input.size()) + " bytes");
    const std::vector<ModelLine> expected = Model(input, kMaxLine);
    for (const std::size_t capacity : {std::size_t{256}, LineReader::kCapacity}) {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      std::thread writer([&] {
        for (std::size_t done = 0; done < input.size(); done += 777) {
          const std::size_t piece = std::min<std::size_t>(777, input.size() - done);
          if (write(fds[1], input.data() + done, piece) != static_cast<ssize_t>(piece)) break;
        }
        close(fds[1]);
      });
      LineReader piped(fds[0], kMaxLine, capacity, GetParam());
      EXPECT_FALSE(piped.MapRegularFile());
      EXPECT_EQ(ReadAll(piped, capacity != LineReader::kCapacity), expected) << "pipe, capacity " << capacity;
      writer.join();
      close(fds[0]);
    }
    for (const bool map : {false, true}) {
      for (const std::size_t skip : {std::size_t{0}, std::size_t{5}, std::size_t{4097}}) {
        if (skip > input.size()) continue;
        const int fd = OpenFile(std::string(skip, '\n') + input);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, static_cast<off_t>(skip), SEEK_SET), static_cast<off_t>(skip));
        for (const bool oneByOne : {true, false}) {
          ASSERT_EQ(lseek(fd, static_cast<off_t>(skip), SEEK_SET), static_cast<off_t>(skip));
          LineReader reader(fd, kMaxLine, LineReader::kCapacity, GetParam());
          EXPECT_EQ(map && !input.empty() && reader.MapRegularFile(), map && !input.empty());
          EXPECT_EQ(ReadAll(reader, oneByOne), expected)
              << (map ? "mapped" : "read") << " from offset " << skip << (oneByOne ? " by Next" : " by NextLines");
        }
        // As read(2) leaves it: at the end.
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(skip + input.size()));
        close(fd);
      }
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    LineReader inMemory(bytes, 1, true, kMaxLine, 512, GetParam());
    EXPECT_EQ(ReadAll(inMemory), expected) << "memory";
  }
}

// What is written to a mapped file after it was mapped is read too, the unfinished last line of
// the mapping with it.
TEST_P(LineReaderTest, AMappedFileThatGrowsIsReadToItsNewEnd) {
  const int fd = OpenFile("one\ntwo\nthr");
  ASSERT_GE(fd, 0);
  LineReader reader(fd, 100, LineReader::kCapacity, GetParam());
  ASSERT_TRUE(reader.MapRegularFile());
  LineReader::Line line;
  ASSERT_TRUE(reader.Next(line));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_FALSE(reader.Next(line));
  std::ofstream(dir_ / "input", std::ios::binary | std::ios::app) << "ee\nfour\n";
  std::vector<std::string> rest;
  while (!reader.ended()) {
    reader.Fill();
    while (reader.Next(line)) rest.emplace_back(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size());
  }
  EXPECT_EQ(rest, (std::vector<std::string>{"three", "four"}));
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Paths, LineReaderTest,
                         ::testing::Values(BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512, BatchPath::Auto),
                         [](const auto& path) { return std::string(BatchPathName(path.param)); });

// Each path's newline search against a byte-by-byte one: every size around the 8-, 32- and 64-byte
// steps, newlines and bytes beyond ASCII anywhere. The bytes lie alone in their allocation, so a
// read past them shows under AddressSanitizer; no word past the last is written.
TEST(FindNewlinesTest, EveryPathMarksEachNewlineAndTellsAscii) {
  std::mt19937 random(7);
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    if (!BatchPathSupported(path)) continue;
    SCOPED_TRACE(std::string(BatchPathName(path)));
    const auto find = BatchOperationsFor(path).findNewlines;
    for (std::size_t size = 0; size <= 200; ++size) {
      for (const int beyond : {-1, 0, 1, 2}) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& b : bytes) b = random() % 5 == 0 ? '\n' : static_cast<std::uint8_t>(random() % 0x80);
        if (size > 0 && beyond >= 0)
          bytes[beyond == 0 ? 0 : beyond == 1 ? size / 2 : size - 1] = static_cast<std::uint8_t>(0x80 | random());
        const std::size_t words = (size + 63) / 64;
        std::vector<std::uint64_t> bits(words + 1, 0x5A5A5A5A5A5A5A5A);
        const bool ascii = find(bytes.data(), size, bits.data());
        EXPECT_EQ(ascii, size == 0 || beyond < 0) << size << " bytes";
        for (std::size_t w = 0; w < words; ++w) {
          std::uint64_t expected = 0;
          for (std::size_t j = 0; j < 64 && 64 * w + j < size; ++j) {
            expected |= std::uint64_t{bytes[64 * w + j] == '\n'} << j;
          }
          EXPECT_EQ(bits[w], expected) << size << " bytes, word " << w;
        }
        EXPECT_EQ(bits[words], 0x5A5A5A5A5A5A5A5Au) << "written past the last word: " << size << " bytes";
      }
    }
  }
}

}  // namespace
}  // namespace digest
