// tallier: turns the export lines of a module-definition (.DEF) file into
// an export-directive (.EXP) file next to it.
#ifndef TALLIER_TALLIER_APP_H
#define TALLIER_TALLIER_APP_H

#include <iosfwd>
#include <string>

#include "foundation/oapp.h"
#include "foundation/ostring.h"

namespace tallier {

// The most characters one read takes.
constexpr long kLineLimit = 1038;
// The line buffer of readLine: a read, its terminator and one spare byte.
constexpr long kBufferSize = 1040;
// The DEF file is taken in blocks of this size; a block always holds at
// least one read of the longest kind.
constexpr long kBlockSize = 64 * 1024;
// The longest export line: apostrophe, a name and an ordinal field of at
// most a read each, apostrophe and full stop, blank and comma, line end.
constexpr long kExportSize = 2 * kLineLimit + 6;

// Where DEF text comes from.
class Source {
public:
  virtual ~Source() = default;
  // Puts up to size bytes into to and gives their number: 0 at the end of
  // the input, -1 on a read error.
  virtual long read(char* to, long size) = 0;
};

// Where EXP text goes.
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
  bool open(const char* name);  // for reading
  void close();
  long read(char* to, long size) override;
  int fd = -1;
};

// A file written with write(2): one call for a whole line with its line
// end (more only when the system takes part of it). Closed: -1.
class FileSink final : public Sink {
public:
  bool open(const char* name);  // created, or emptied when it exists
  bool close();                 // false when text was lost at the close
  bool write(const char* text, long size) override;
  int fd = -1;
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

// The stream form of reading: the characters up to, not including, the
// next line feed, at most `limit` of them, into buffer, NUL-terminated, and
// gives their number. The line feed is consumed only when the read stopped
// before the limit. An empty line gives 0. Gives -1 at the end of the input
// before any character and on a stream error (the stream is then bad).
// The program itself reads through LineReader.
long readLine(std::istream& in, char* buffer, long limit);

// Turns one line of a DEF file (length characters; the line ends at a NUL
// byte before that) into its export line, without line end, in out
// (kExportSize bytes hold the export line of any read), and gives its
// length:
//   "'" entry name "'." ordinal field " ,"
// The entry name runs from the first non-blank character (blanks are
// spaces only; a tab belongs to the name) to the first blank after it; the
// ordinal field is everything after the line's last '@', verbatim.
// A line without a blank after its entry name, such as Func@1, names its
// entry up to the last '@' ('Func'.1 ,): the '@' is what separates name and
// ordinal in that form, and taking the whole rest of the line would put the
// ordinal into the name.
// Gives -1, and leaves out alone, for a line without '@'.
long exportLine(const char* line, long length, char* out);

// The same for a NUL-terminated line into a string; false, with result
// left alone, for a line without '@'.
bool exportLine(const char* line, std::string& result);

enum class ExportResult { done, invalidLine, readFailed, writeFailed };

// What convertExports did: the export lines written and, after an invalid
// line, that line's text as the messages show it (in the working buffer).
struct ExportRun {
  long written = 0;
  const char* invalid = nullptr;
  long invalidLength = 0;
};

// Writes the export line of every read of the DEF text to the EXP text,
// each with its line end and handed over whole before the next read, and
// stops at the first read without '@', the first read error or the first
// write that fails. A carriage return that ends a line belongs to its line
// end. buffer: kBlockSize + kExportSize bytes.
ExportResult convertExports(Source& def, Sink& exp, char* buffer, ExportRun& run);

// Upper-cases the file-name component of a path (what follows the last
// '/') in place; the directory part stays as given, since it has to name a
// directory that exists.
void upperCaseFileName(char* path);

// The EXP name: the DEF name cut at the last '.' of its file-name component,
// followed by ".EXP". A file name without a '.' keeps its whole name, so the
// EXP file always lands in the DEF file's own directory.
OString exportFileName(const OString& defName);

class TallierApp : public OVioApp {
public:
  TallierApp(int argc, const char* const argv[]);

  // Converts the DEF file named by the single argument, writes the closing
  // lines and returns; every failure ends the program with its exit code.
  void convert();
  // Writes the three usage lines.
  void usage();

  FileSource defFile;
  FileSink expFile;
};

}  // namespace tallier

#endif
