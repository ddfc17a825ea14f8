#include "quillet/convert.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace quillet {

long FileSource::read(char* to, long size) {
  for (;;) {
    const ssize_t got = ::read(fd, to, static_cast<size_t>(size));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool FileSink::write(const char* text, long size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, text, static_cast<size_t>(size));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text += put;
    size -= put;
  }
  return true;
}

long StreamSource::read(char* to, long size) {
  // Straight from the stream's buffer, what it holds at a time: a buffer
  // that breaks down while refilling throws, and what was taken before
  // the refill must not be lost with it.
  std::streambuf* buffer = in.rdbuf();
  try {
    if (std::istream::traits_type::eq_int_type(buffer->sgetc(), std::istream::traits_type::eof()))
      return 0;
    const std::streamsize ready = buffer->in_avail();
    return static_cast<long>(buffer->sgetn(to, std::min<std::streamsize>(ready > 0 ? ready : 1, size)));
  } catch (...) {
    return -1;
  }
}

bool StreamSink::write(const char* text, long size) {
  out.write(text, size);
  out.flush();
  return static_cast<bool>(out);
}

LineReader::LineReader(char* block, long capacity, long limit)
    : block_(block), capacity_(capacity), limit_(limit) {}

void LineReader::start(Source& source) {
  source_ = &source;
  begin_ = end_ = 0;
  atEnd_ = failed_ = false;
}

void LineReader::refill() {
  const long rest = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(block_, block_ + begin_, static_cast<size_t>(rest));
    begin_ = 0;
    end_ = rest;
  }
  const long got = source_->read(block_ + end_, capacity_ - end_);
  if (got > 0) {
    end_ += got;
  } else if (got == 0) {
    atEnd_ = true;
  } else {
    failed_ = true;
  }
}

bool LineReader::next(const char*& text, long& length) {
  for (;;) {
    const long available = end_ - begin_;
    const char* start = block_ + begin_;
    const long window = available < limit_ ? available : limit_;
    const void* feed = std::memchr(start, '\n', static_cast<size_t>(window));
    if (feed != nullptr) {
      text = start;
      length = static_cast<const char*>(feed) - start;
      begin_ += length + 1;
      return true;
    }
    if (available >= limit_) {
      // Cut at the limit; whatever follows, a line feed included, is the
      // next read's.
      text = start;
      length = limit_;
      begin_ += limit_;
      return true;
    }
    if (atEnd_ || failed_) {
      if (available == 0) return false;
      text = start;
      length = available;
      begin_ = end_;
      return true;
    }
    refill();
  }
}

namespace {

// Which bytes the escaping loop stops at: the three reserved characters
// and the NUL that ends a line's text.
struct StopTable {
  bool stop[256] = {};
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
    escaped[size] = '\n';
    // A full disk shows here; stop rather than read on for nothing.
    if (!out.write(escaped, size + 1)) return ConvertResult::writeFailed;
  }
  return reader.failed() ? ConvertResult::readFailed : ConvertResult::done;
}

ConvertResult convertSource(std::istream& in, std::ostream& out, char* buffer, OString&) {
  StreamSource source(in);
  StreamSink sink(out);
  return convertSource(source, sink, buffer);
}

ConvertResult convertFile(const char* sourceName, const char* includeName, char* buffer) {
  FileSource source(::open(sourceName, O_RDONLY | O_CLOEXEC));
  FileSink target(::open(includeName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  ConvertResult result;
  if (source.fd < 0) {
    result = ConvertResult::sourceNotOpened;
  } else if (target.fd < 0) {
    result = ConvertResult::targetNotOpened;
  } else {
    result = convertSource(source, target, buffer);
  }
  if (source.fd >= 0) ::close(source.fd);
  // A failing close loses text as well.
  if (target.fd >= 0 && ::close(target.fd) != 0 && result == ConvertResult::done)
    result = ConvertResult::writeFailed;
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
