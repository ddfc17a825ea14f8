// The one way in for every file a run reads: the input file, imbeds, C
// define files and their #includes. Opening here identifies the file by
// device and inode, applies the nesting and count bounds, refuses the
// files the run writes, and records the file for the dependency file; the
// reader below cuts an open file into the pieces the line loops expect.
#ifndef SCRIVEL_DRIVER_INPUT_FILES_H
#define SCRIVEL_DRIVER_INPUT_FILES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/text.h"

namespace scrivel {

// Files read at once (the input, imbeds and C define files together).
constexpr size_t kMaxOpenFiles = 64;

enum class InputOutcome {
  kOpened,
  kCannotOpen,  // missing, unreadable, or not a file (a directory)
  kCircular,    // being read right now, further out
  kTooDeep,     // kMaxOpenFiles are being read
  kTooMany,     // the run has opened as many files as it may (run.files.limit)
  kIsOutput,    // a file the run writes
  kFault,       // the system failed (I/O error, no descriptor or memory left)
};

// A file open for reading, on the run's stack of files being read while it
// is open. Standard input is read under the name "-".
class InputFile {
 public:
  explicit InputFile(Engine& run) : run(run) {}
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` (the name as it will be reported and recorded). The
  // bounds are not applied to the run's own input file (`first`). A small
  // file the run has read to its end before is read again from memory:
  // the bounds and the identity checks are the same, the system is not
  // asked again.
  InputOutcome Open(const std::string& name, bool first = false);

  // Up to `size` bytes: their number, 0 at the end, -1 on a read error.
  long Read(char* to, size_t size);

  // Takes the file off the stack; false when the system reported an error
  // at the close, which may mean lost input as a read error does.
  bool Close();

  bool IsOpen() const { return fd_ >= 0 || memory_; }

  // Why the last open, read or close failed (errno).
  int Error() const { return error_; }

  // The whole text of a file read from memory (which stays in place for the
  // run), or nullptr.
  const std::string* Memory() const { return memory_; }

 private:
  void Remember();

  Engine& run;
  int fd_ = -1;
  bool ownsFd_ = false;
  int error_ = 0;
  // The first open of this file in the run: what is read counts as read.
  bool counting_ = false;
  // A file read again from memory: its text, and how much is handed out.
  const std::string* memory_ = nullptr;
  size_t handed_ = 0;
  // A small file read from the disk is kept as it is read, under its name,
  // and remembered once it was read to its end without an error.
  bool keeping_ = false;
  bool wholeRead_ = false;
  std::string kept_;
  std::string keptName_;
  FileKey keptKey_;
  // A regular file ends where a read gives less than was asked for, which
  // saves the read that would only say so: a small imbed costs one read.
  bool regular_ = false;
  bool ended_ = false;
};

// Reads an open file in large blocks and hands it out in pieces the way a
// line read with a length limit does: up to and including the next line
// feed, at most `limit` bytes. The block comes from the run's pool, one per
// nesting level, so that imbedding a small file costs no allocation.
class PieceReader {
 public:
  static constexpr size_t kNoNul = ~size_t{0};

  PieceReader(Engine& run, InputFile& file, size_t limit);
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // What Read tells of a piece besides its text.
  struct Piece {
    size_t read = 0;      // bytes as read; 0 at the end of the file
    size_t text = 0;      // up to the first NUL: what the rest sees
    bool opening = true;  // "&" or ":" in the text (true: look)
    bool artwork = true;  // ":a" in the text (true: look)
  };

  // The next piece into `line` (room for limit + 1 bytes), terminated; its
  // length 0 at the end of the file or after a read error (failed() tells
  // them apart). The same pass that finds the line's end tells whether the
  // text can hold a reference or an artwork tag, for a piece that lies in
  // one block; for one that spans two, both answers are "look".
  Piece Read(char* line);

  bool failed() const { return failed_; }

  // The text read from the file but not handed out yet, and a number that
  // changes whenever the block is refilled.
  std::string_view Ahead() const { return {block_ + begin_, end_ - begin_}; }
  uint64_t Block() const { return fills_; }

 private:
  bool Fill();

  Engine& run;
  InputFile& file_;
  size_t limit_;
  char* block_;
  size_t size_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool done_ = false;
  bool failed_ = false;
  uint64_t fills_ = 0;
};

// Inline: it runs once per line, and the line loops are the hot path.
inline PieceReader::Piece PieceReader::Read(char* line) {
  Piece piece;
  size_t n = 0;
  size_t text = kNoNul;
  bool first = true;
  while (n < limit_) {
    if (begin_ == end_ && !Fill()) break;
    const size_t want = std::min(end_ - begin_, limit_ - n);
    const char* from = block_ + begin_;
    const LineSurvey survey = SurveyLine(from, from + want);
    const char* stop = survey.stop;
    if (stop != from + want && *stop == '\0') {
      if (text == kNoNul) text = n + static_cast<size_t>(stop - from);
      const void* feed = memchr(stop, '\n', static_cast<size_t>(from + want - stop));
      stop = feed ? static_cast<const char*>(feed) : from + want;
    }
    const bool newline = stop != from + want;
    const size_t take = newline ? static_cast<size_t>(stop - from) + 1 : want;
    if (first && (newline || take == limit_)) {
      piece.opening = survey.opening;
      piece.artwork = survey.colonA;
    }
    first = false;
    memcpy(line + n, from, take);
    n += take;
    begin_ += take;
    if (newline) break;
  }
  line[n] = '\0';
  piece.read = n;
  piece.text = text == kNoNul ? n : text;
  return piece;
}

// Why `file` could not be opened or read, on standard error after the
// message about it: "scrivel: FILE: reason".
void ReportReason(Engine& run, const std::string& file, int error);

// A fault of the system while `file` was opened, searched for or read: the
// reason, and the run ends with exit code 8 and its old output kept. A
// document read in part must not pass for the whole document.
[[noreturn]] void EndRunOnFault(Engine& run, const std::string& file, int error);

// Whether an open or a search that failed with `error` failed for the
// system (an I/O error, no descriptor or memory left) rather than for the
// document (a name that leads nowhere, a file that may not be read).
bool IsSystemFault(int error);

// Records the identity of a file the run is about to write, so that no
// input, imbed or define file can be that file.
void AddWriteTarget(Engine& run, uint64_t device, uint64_t inode);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_INPUT_FILES_H
