// The lines of sealtext audit's --digests file on any bytes, read as the audit reads them (its
// line reader and its line parser), against a plain model: an empty line is passed over; a line
// with a tab is ID<TAB>DIGEST with a non-empty ID; one without is a bare DIGEST; DIGEST is exactly
// 32 hexadecimal digits of either case and parses to the bytes those digits spell; anything else
// is malformed with a reason. Any difference aborts.
//
//   audit_fuzz -max_total_time=60 corpus fuzz/corpus/audit
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "digest/digest_text.h"
#include "digest/line_reader.h"
#include "digest/stored_lines.h"

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Check(std::string_view text) {
  const digest::StoredLine line = digest::ParseStoredLine(text);
  if (text.empty()) {
    if (line.kind != digest::StoredLine::Kind::Empty) std::abort();
    return;
  }
  const std::size_t tab = text.find('\t');
  const std::string_view field = tab == std::string_view::npos ? text : text.substr(tab + 1);
  bool digest = tab != 0 && field.size() == 32;
  for (std::size_t i = 0; digest && i < field.size(); ++i) digest = Digit(field[i]) >= 0;
  if (!digest) {
    if (line.kind != digest::StoredLine::Kind::Malformed || std::strlen(line.fault) == 0) std::abort();
    return;
  }
  if (line.kind != digest::StoredLine::Kind::Digest) std::abort();
  if (line.id != (tab == std::string_view::npos ? std::string_view() : text.substr(0, tab))) std::abort();
  for (std::size_t i = 0; i < 16; ++i) {
    if (line.digest[i] != Digit(field[2 * i]) * 16 + Digit(field[2 * i + 1])) std::abort();
  }
  std::string upper(field);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (digest::DigestText(line.digest) != upper) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  // Small inputs fit a pipe's buffer whole; longer ones are left out rather than block.
  if (size > 60000) size = 60000;
  if (write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fds[1]);
  {
    digest::LineReader reader(fds[0], digest::kMaxDigestLine, 2 * digest::kMaxDigestLine);
    digest::LineReader::Line line;
    while (true) {
      while (reader.Next(line)) {
        if (line.refused) continue;
        Check(std::string_view(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size()));
      }
      if (reader.ended()) break;
      reader.Fill();
    }
    if (reader.error() != 0) std::abort();
  }
  close(fds[0]);
  return 0;
}
