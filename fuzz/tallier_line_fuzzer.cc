// tallier's parsing of module-definition text: the bytes are a DEF file read
// through the line reader, and every read is parsed as an export line. The
// reads must be the file cut into pieces of at most 1 038 characters (a read
// that stops at the limit leaves its line feed for the next read); an export
// line is "'" name "'." ordinal " ," where the ordinal is everything after
// the line's last "@" and the name runs from the first non-blank character
// to the first blank, or to that "@" when no blank follows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tallier/tallier_app.h"

namespace {

std::vector<std::string> ExpectedReads(const std::string& source) {
  std::vector<std::string> reads;
  size_t pos = 0;
  while (pos < source.size()) {
    size_t take = 0;
    while (pos + take < source.size() && take < static_cast<size_t>(tallier::kLineLimit) &&
           source[pos + take] != '\n') {
      ++take;
    }
    reads.push_back(source.substr(pos, take));
    pos += take;
    if (take < static_cast<size_t>(tallier::kLineLimit) && pos < source.size()) ++pos;
  }
  return reads;
}

void CheckExport(const char* line) {
  std::string got = "untouched";
  const bool ok = tallier::exportLine(line, got);
  const std::string text = line;
  const size_t at = text.rfind('@');
  if (at == std::string::npos) {
    if (ok || got != "untouched") abort();
    return;
  }
  if (!ok) abort();
  const size_t start = text.find_first_not_of(' ');
  const size_t blank = text.find(' ', start);
  const size_t end = blank != std::string::npos ? blank : at;
  const std::string want = "'" + text.substr(start, end - start) + "'." + text.substr(at + 1) + " ,";
  if (got != want) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> want = ExpectedReads(source);

  std::istringstream in(source);
  tallier::StreamSource from(in);
  static char block[tallier::kBlockSize];
  tallier::LineReader reader(block, sizeof block, tallier::kLineLimit);
  reader.start(from);
  size_t count = 0;
  const char* text;
  for (long n; reader.next(text, n); ++count) {
    if (count >= want.size()) abort();
    if (n != static_cast<long>(want[count].size())) abort();
    if (memcmp(text, want[count].data(), want[count].size()) != 0) abort();
    CheckExport(std::string(text, static_cast<size_t>(n)).c_str());
  }
  if (count != want.size() || reader.failed()) abort();
  return 0;
}
