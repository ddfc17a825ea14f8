#include "quillet/convert.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace quillet {

bool readLine(std::istream& in, char* buffer, long limit) {
  // get() stops before the line feed or at the limit and, unlike getline,
  // does not mark the stream failed when the limit is reached.
  in.get(buffer, limit + 1, '\n');
  const std::streamsize got = in.gcount();
  if (got == 0) {
    // get() also marks an empty line as failed; only the end of the input
    // and a stream error really are.
    if (in.eof() || in.bad()) return false;
    in.clear();
    in.ignore(1);  // the line feed of the empty line
    return !in.bad();
  }
  if (got < limit && !in.eof() && !in.bad()) in.ignore(1);  // the line feed
  return true;
}

void escapeLine(OString& line) {
  line.replaceAll("&", "&amp.");
  line.replaceAll(":", "&colon.");
  line.replaceAll("#", "&numsign.");
}

ConvertResult convertSource(std::istream& in, std::ostream& out, char* buffer,
                            OString& line) {
  while (readLine(in, buffer, kLineLimit)) {
    line = buffer;
    escapeLine(line);
    out << line << '\n';
    out.flush();
    // A full disk shows at the flush; stop rather than read on for nothing.
    if (!out) return ConvertResult::writeFailed;
  }
  if (in.bad()) return ConvertResult::readFailed;
  return ConvertResult::done;
}

ConvertResult convertFile(const char* sourceName, const char* includeName,
                          std::ifstream& source, std::ofstream& target,
                          char* buffer, OString& line) {
  source.open(sourceName);
  target.open(includeName, std::ios::out | std::ios::trunc);
  ConvertResult result;
  if (!source.is_open()) {
    result = ConvertResult::sourceNotOpened;
  } else if (!target.is_open()) {
    result = ConvertResult::targetNotOpened;
  } else {
    result = convertSource(source, target, buffer, line);
    target.close();  // a failing close loses text as well
    if (result == ConvertResult::done && target.fail()) result = ConvertResult::writeFailed;
  }
  if (source.is_open()) source.close();
  if (target.is_open()) target.close();
  source.clear();
  target.clear();
  return result;
}

OString includeFileName(const char* targetDirectory, const char* sourceName) {
  const char* slash = std::strrchr(sourceName, '/');
  OString name(targetDirectory);
  name += "/";
  name += slash ? slash + 1 : sourceName;
  name += ".vmk";
  return name;
}

}  // namespace quillet
