// Line-by-line text files for the converters: sources and sinks of bytes,
// and a reader that cuts a source into reads of limited length.
//
// Reading goes in large blocks. A converter that writes where a reader can
// watch the text come (a terminal, a FIFO, a pipe) hands over every line
// with its line end in one call; one that writes a temporary file, which
// nobody sees before it is renamed, collects its lines in a BlockSink and
// writes them a large block at a time. Nothing is allocated per line.
#ifndef FOUNDATION_LINE_IO_H
#define FOUNDATION_LINE_IO_H

#include <iosfwd>

namespace foundation {

// Where text comes from.
class Source {
public:
  virtual ~Source() = default;
  // Puts up to size bytes into to and gives their number: 0 at the end of
  // the input, -1 on a read error.
  virtual long read(char* to, long size) = 0;
};

// Where text goes.
class Sink {
public:
  virtual ~Sink() = default;
  // Hands text over whole before returning, so that a line written is with
  // the system before the next one is read; false when it could not be.
  virtual bool write(const char* text, long size) = 0;
};

// A file read with read(2) a block at a time. Closed: -1.
class FileSource final : public Source {
public:
  FileSource() = default;
  explicit FileSource(int fd) : fd(fd) {}
  bool open(const char* name);  // for reading
  bool close();                 // false when the system reports an error
  long read(char* to, long size) override;
  int fd = -1;
};

// A file written with write(2): one call for a whole line with its line
// end (more only when the system takes part of it). Closed: -1.
class FileSink final : public Sink {
public:
  FileSink() = default;
  explicit FileSink(int fd) : fd(fd) {}
  bool open(const char* name);  // created, or emptied when it exists
  bool close();                 // false when text was lost at the close
  bool write(const char* text, long size) override;
  int fd = -1;
};

// Text held in standard streams, as tests and fuzz targets hold it. A
// stream buffer that fails (throws) while refilling shows as a read error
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

// Collects what is written to it in a caller's block of `capacity` bytes
// and hands it on to `to` a full block at a time (a text larger than the
// block goes on at once, after what was collected). Unlike the other sinks
// it keeps text back: flush() must end every run that is to count. Once a
// write to `to` failed, every later write and flush() fails too.
class BlockSink final : public Sink {
public:
  BlockSink(Sink& to, char* block, long capacity) : to_(to), block_(block), capacity_(capacity) {}
  bool write(const char* text, long size) override;
  // Hands on what is collected; false when this or an earlier write failed.
  bool flush();

private:
  Sink& to_;
  char* block_;
  long capacity_;
  long used_ = 0;
  bool failed_ = false;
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

  // True when the input goes on with a line feed, or ends, right after the
  // last read. A read cut at the limit is handed out only once the byte
  // after it is in the block (or the end of the input is known), so this
  // reads nothing. False after a read error.
  bool lineEndFollows() const;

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

}  // namespace foundation

#endif
