/*
 * Turns source text into escaped include text, one read at a time. convertFile opens the source,
 * then settles and opens the target, and hands both to convertSource, which escapes each read into
 * the shared working buffer and writes it out. Closing the source and committing the target come
 * last, so a failure at any earlier step keeps the commit from happening.
 */
#include "quillet/convert.h"


#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quillet {

namespace {

// Which bytes the escaping loop stops at: the three reserved characters
// and the NUL that ends a line's text.
struct StopTable {
  bool stop[256] = {};
  // Each byte marked here needs its own case in escapeLine's switch; without one it would fall to
  // the default and end the line.
  constexpr StopTable() {
    stop[static_cast<unsigned char>('&')] = true;
    stop[static_cast<unsigned char>(':')] = true;
    stop[static_cast<unsigned char>('#')] = true;
    stop[0] = true;
  }
};
constexpr StopTable kStops;

}  // namespace

long escapeLine(const char* text, long length, char* out) {
  char* to = out;
  for (const char* p = text, *end = text + length; p < end; ++p) {
    const char c = *p;
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    if (!kStops.stop[static_cast<unsigned char>(c)]) {
      *to++ = c;
      continue;
    }
    switch (c) {
      case '&':
        std::memcpy(to, "&amp.", 5);
        to += 5;
        break;
      case ':':
        std::memcpy(to, "&colon.", 7);
        to += 7;
        break;
      case '#':
        std::memcpy(to, "&numsign.", 9);
        to += 9;
        break;
      default:  // NUL: the end of the line's text
        return to - out;
    }
  }
  return to - out;
}

void escapeLine(OString& line) {
  if (line.text() == nullptr) return;
  const long length = static_cast<long>(line.length());
  // Sized for the worst case, nine bytes per character plus the NUL: "a:#" gets 28 bytes and uses
  // 1 + 7 + 9 + 1 = 18.
  std::vector<char> escaped(static_cast<size_t>(9 * length + 1));
  escaped[static_cast<size_t>(escapeLine(line.text(), length, escaped.data()))] = '\0';
  line = escaped.data();
}

ConvertResult convertSource(Source& in, Sink& out, char* buffer) {
  char* const escaped = buffer + kBlockSize;
  LineReader reader(buffer, kBlockSize, kLineLimit);
  reader.start(in);
  const char* text;
  long length;
  while (reader.next(text, length)) {
    const long size = escapeLine(text, length, escaped);
    // At most 9 * 2599 = 23391 bytes come before it, so the line end still fits as the last of the
    // kEscapedSize bytes.
    escaped[size] = '\n';
    // A full disk shows here; stop rather than read on for nothing.
    if (!out.write(escaped, size + 1)) return ConvertResult::writeFailed;
  }
  return reader.failed() ? ConvertResult::readFailed : ConvertResult::done;
}

ConvertResult convertFile(const char* sourceName, const char* includeName, char* buffer,
                          int* error) {
  int why = 0;
  FileSource source;
  OutputFile target;
  ConvertResult result = ConvertResult::done;
  if (!source.open(sourceName)) {
    // Saved at once, because the close and cleanup calls below may change errno.
    why = errno;
    result = ConvertResult::sourceNotOpened;
  } else if (!target.resolve(includeName)) {
    why = errno;
    result = ConvertResult::targetNotOpened;
  } else if (foundation::sameFile(target.targetId(), foundation::fileIdOf(source.fd))) {
    // Found out before anything is created or emptied: writing it would
    // destroy the file about to be read.
    result = ConvertResult::targetIsSource;
  } else if (!target.open()) {
    why = errno;
    result = ConvertResult::targetNotOpened;
  } else if (target.direct()) {
    result = convertSource(source, target, buffer);
    why = errno;
  } else {
    foundation::BlockSink block(target, buffer + kBlockSize + kEscapedSize, kOutputBlockSize);
    result = convertSource(source, block, buffer);
    // The last block may still be partly filled in memory, so it must reach the target before the
    // commit.
    if (result == ConvertResult::done && !block.flush()) result = ConvertResult::writeFailed;
    why = errno;
  }
  // The source is closed after a failed conversion too, but then a close error does not replace
  // the first failure or its reason.
  if (source.fd >= 0 && !source.close() && result == ConvertResult::done) {
    why = errno;
    result = ConvertResult::readFailed;
  }
  if (result == ConvertResult::done && !target.commit()) {
    why = errno;
    result = ConvertResult::writeFailed;
  }
  target.abandon();  // after a failure: the old include file stays
  if (error != nullptr) *error = why;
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

bool namesDirectory(const char* name) {
  struct stat st;
  // A failed stat leaves st unfilled, so the mode is looked at only after success; a missing name
  // gives false.
  return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace quillet
