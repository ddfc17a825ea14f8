// The conversion of C and C++ source files into Velmark include files.
#ifndef QUILLET_CONVERT_H
#define QUILLET_CONVERT_H

#include <iosfwd>

#include "foundation/ostring.h"

namespace quillet {

// The most characters one read of a source takes.
constexpr long kLineLimit = 2599;
// Source text is taken from the file in blocks of this size; a block always
// holds at least one read of the longest kind.
constexpr long kBlockSize = 64 * 1024;
// The longest include-file line: every character of a longest read turned
// into the longest entity reference ("&numsign.", nine characters), and the
// line end.
constexpr long kEscapedSize = 9 * kLineLimit + 1;
// The working buffer, obtained once for the whole run: the block of source
// text, then the include-file line being written.
constexpr long kBufferSize = kBlockSize + kEscapedSize;

// Where source text comes from.
class Source {
public:
  virtual ~Source() = default;
  // Puts up to size bytes into to and gives their number: 0 at the end of
  // the input, -1 on a read error.
  virtual long read(char* to, long size) = 0;
};

// Where include-file text goes.
class Sink {
public:
  virtual ~Sink() = default;
  // Hands text over whole before returning, so that a line written is with
  // the system before the next one is read; false when it could not be.
  virtual bool write(const char* text, long size) = 0;
};

// An open file descriptor, read with read(2) and written with write(2): one
// call per block read and, for a line, one call for the whole line with its
// line end (more only when the system takes part of it). -1: no file.
class FileSource final : public Source {
public:
  explicit FileSource(int fd) : fd(fd) {}
  long read(char* to, long size) override;
  int fd;
};

class FileSink final : public Sink {
public:
  explicit FileSink(int fd) : fd(fd) {}
  bool write(const char* text, long size) override;
  int fd;
};

// Text held in standard streams, as the tests and the fuzz target hold it.
// A stream buffer that fails (throws) while refilling shows as a read error
// after the bytes it gave before.
class StreamSource final : public Source {
public:
  explicit StreamSource(std::istream& in) : in(in) {}
  long read(char* to, long size) override;
  std::istream& in;
};

// Writes the text and flushes the stream.
class StreamSink final : public Sink {
public:
  explicit StreamSink(std::ostream& out) : out(out) {}
  bool write(const char* text, long size) override;
  std::ostream& out;
};

// Cuts a source into reads: the characters up to, not including, the next
// line feed, at most `limit` of them. The line feed is consumed only when a
// read stopped before the limit, so the rest of a longer line comes back
// from the next read as a line of its own (an empty one when the line feed
// follows right after the limit). An empty line is a read of empty text; a
// last line without a line feed is a read like any other.
//
// The text is taken from the source in blocks into a caller's buffer of
// `capacity` bytes, which must exceed `limit`; a read's text lies in that
// buffer and stays valid until the next call.
class LineReader {
public:
  LineReader(char* block, long capacity, long limit);

  // Starts over with a new source; nothing of the last one is kept.
  void start(Source& source);

  // The next read. False at the end of the input and on a read error;
  // failed() tells them apart. Text read before an error is still handed
  // out as a read of its own first.
  bool next(const char*& text, long& length);

  bool failed() const { return failed_; }

private:
  // Moves the unread rest to the front of the block and fills up the space
  // after it with what the source gives.
  void refill();

  char* block_;
  long capacity_;
  long limit_;
  Source* source_ = nullptr;
  long begin_ = 0;  // the first unread byte in the block
  long end_ = 0;    // one past the last byte the source gave
  bool atEnd_ = false;
  bool failed_ = false;
};

// Writes text with every "&" replaced by "&amp.", ":" by "&colon." and "#"
// by "&numsign." into out (9 * length bytes at least) and gives the number
// of bytes written. Lines are text: the copy stops at a NUL byte. An entity
// already in the source is shown, not interpreted ("&colon." becomes
// "&amp.colon.").
long escapeLine(const char* text, long length, char* out);

// The same in place on a string.
void escapeLine(OString& line);

enum class ConvertResult {
  done,
  sourceNotOpened,
  targetNotOpened,
  readFailed,
  writeFailed,
};

// Copies every read of the source to the target, escaped, each followed by
// a line end and handed to the target as one piece before the next read.
// buffer is the working buffer (kBufferSize bytes). Stops at the first
// write that fails.
ConvertResult convertSource(Source& in, Sink& out, char* buffer);

// The same over streams, for callers that hold the text in streams. line is
// no longer used: the include-file line is built in the working buffer.
ConvertResult convertSource(std::istream& in, std::ostream& out, char* buffer,
                            OString& line);

// Converts the source file into the include file. Both files are opened
// before either result is looked at, so the include file is created (or
// emptied) even when the source cannot be opened; both are closed again
// before returning.
ConvertResult convertFile(const char* sourceName, const char* includeName, char* buffer);

// The include file's name: the target directory as given, a '/', the last
// component of the source's name and ".vmk". A target that already ends in
// '/' gets a second one; the name still works.
OString includeFileName(const char* targetDirectory, const char* sourceName);

}  // namespace quillet

#endif
