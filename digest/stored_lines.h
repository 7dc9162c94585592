// The lines of a file of stored digests: ID<TAB>DIGEST, or DIGEST alone (its ID is then its line
// number); empty lines are passed over. The ID is everything before the first tab, and the rest of
// the line must be the digest. This is the one reading of such lines: sealtext wrap and audit, the
// Python module and the Dask job all go through it.
#pragma once

#include <string>
#include <string_view>

#include "digest/digest_text.h"
#include "digest/line_reader.h"

namespace digest {

// An ID and its digest fit in far less; a longer line is malformed.
inline constexpr std::size_t kMaxDigestLine = 4096;

struct StoredLine {
  enum class Kind { Empty, Digest, Malformed };
  Kind kind = Kind::Empty;
  std::string_view id;     // Digest: the text before the tab; empty for a bare digest
  DigestBytes digest{};    // Digest
  const char* fault = "";  // Malformed: what is wrong, never quoting the line
};

// One line, without its ending.
StoredLine ParseStoredLine(std::string_view text);
// A line as the reader hands it out: one it refused for its length is malformed.
StoredLine ParseStoredLine(const LineReader::Line& line);
// The ID a digest line goes by: its own, or its line number for a bare digest.
std::string StoredLineId(const StoredLine& stored, long lineNumber);

}  // namespace digest
