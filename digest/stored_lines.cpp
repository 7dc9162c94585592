/*
 * Parses one line of a stored-digests file into a StoredLine: empty, a digest with an optional ID,
 * or malformed with a fixed fault text. The LineReader overload marks a line refused for its
 * length as malformed and otherwise parses its bytes as text. StoredLineId gives the ID a digest
 * line goes by.
 */
#include "digest/stored_lines.h"

namespace digest {

StoredLine ParseStoredLine(std::string_view text) {
  StoredLine line;
  if (text.empty()) return line;
  // Only the first tab splits the line; everything after it goes to ParseDigestText as it is.
  const std::size_t tab = text.find('\t');
  line.kind = StoredLine::Kind::Malformed;
  if (tab == 0) {
    line.fault = "the ID before the tab is empty";
    return line;
  }
  const auto digest = ParseDigestText(tab == std::string_view::npos ? text : text.substr(tab + 1));
  if (!digest) {
    line.fault = "not ID<TAB>DIGEST nor a bare DIGEST (32 hexadecimal digits)";
    return line;
  }
  line.kind = StoredLine::Kind::Digest;
  // The ID is a view into text, valid only as long as the line's bytes.
  line.id = tab == std::string_view::npos ? std::string_view() : text.substr(0, tab);
  line.digest = *digest;
  return line;
}

StoredLine ParseStoredLine(const LineReader::Line& line) {
  if (line.refused) {
    StoredLine stored;
    stored.kind = StoredLine::Kind::Malformed;
    stored.fault = "longer than any ID and digest";
    return stored;
  }
  return ParseStoredLine(std::string_view(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size()));
}

std::string StoredLineId(const StoredLine& stored, long lineNumber) {
  return stored.id.empty() ? std::to_string(lineNumber) : std::string(stored.id);
}

}  // namespace digest
