// quillet's conversion of source text: the bytes are a source file read
// through the line reader and escaped line by line. The include-file text
// must be exactly the source cut into reads of at most 2 599 characters
// (a read that stops at the limit leaves its line feed for the next read),
// each read taken as text up to a NUL byte, with & : # replaced, and a line
// end after every read.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/ostring.h"
#include "quillet/convert.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') break;
    if (c == '&') {
      out += "&amp.";
    } else if (c == ':') {
      out += "&colon.";
    } else if (c == '#') {
      out += "&numsign.";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Expected(const std::string& source) {
  std::string out;
  size_t pos = 0;
  while (pos < source.size()) {
    size_t take = 0;
    while (pos + take < source.size() && take < static_cast<size_t>(quillet::kLineLimit) &&
           source[pos + take] != '\n') {
      ++take;
    }
    out += Escaped(source.substr(pos, take));
    out += '\n';
    pos += take;
    if (take < static_cast<size_t>(quillet::kLineLimit) && pos < source.size()) ++pos;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);

  // One line through escapeLine alone.
  OString line(source.c_str());
  quillet::escapeLine(line);
  if (Escaped(source) != line.text()) abort();

  std::istringstream in(source);
  std::ostringstream out;
  quillet::StreamSource from(in);
  quillet::StreamSink to(out);
  static char buffer[quillet::kBufferSize];
  if (quillet::convertSource(from, to, buffer) != quillet::ConvertResult::done) abort();
  if (out.str() != Expected(source)) abort();
  return 0;
}
