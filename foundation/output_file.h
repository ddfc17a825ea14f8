// Output files written so that a run never leaves a half-written file or
// destroys one it reads: the text goes to a temporary file beside the
// target, which replaces the target only when the run commits it. A run
// that stops early (an error, a signal) removes the temporary file and
// leaves the old target exactly as it was.
//
// Plain C++ and POSIX, with nothing of the class library, so that scrivel
// links it on its own.
#ifndef FOUNDATION_OUTPUT_FILE_H
#define FOUNDATION_OUTPUT_FILE_H

#include <string>

#include "foundation/line_io.h"

namespace foundation {

// A file's identity: device and inode. valid is false when it could not be had.
struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool valid = false;
};
FileId fileIdOf(const char* name);  // stat(2): follows symlinks
FileId fileIdOf(int fd);            // fstat(2)
inline bool sameFile(const FileId& a, const FileId& b) {
  return a.valid && b.valid && a.dev == b.dev && a.ino == b.ino;
}

// At start, before any file is opened: a closed descriptor 0, 1 or 2 is
// reopened on /dev/null, so that no file the program opens can take its
// place. Standard input then reads as empty, and what goes to a closed
// standard output or error goes nowhere, as the caller asked by closing
// it. False when one could not be reopened.
bool reopenClosedStandardStreams();

// Once at start: SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every
// uncommitted temporary file of every live OutputFile (async-signal-safe: a
// fixed table of names, unlink only), then the program dies of that same
// signal (default action restored and the signal re-raised). A signal that
// the program was started with ignored (nohup, a background job, a caller
// that ignores SIGPIPE to see write errors) stays ignored.
void installAbandonOnSignals();

// Flushes standard output and tells whether any of its text was lost
// (full device, broken pipe, a closed descriptor that could not be
// reopened).
bool standardOutputFailed();
// The one message about it, on standard error: "PROGRAM: ...".
void reportStandardOutputFailure(const char* program);

// One output file written safely. A regular target (or one that does not
// exist yet) is written through a new temporary file in the directory of
// the file it names (for a target not there yet, where the file system
// allows, a file without a name until commit() gives it the target's) — for a symlink, beside the file the link leads to,
// which is then the file replaced, so the link stays a link — and renamed
// over it by commit(); the temporary file gets the existing target's
// permission bits (a new target: 0666 less the umask). Anything that is not
// a regular file (/dev/null, /dev/stdout, a FIFO, a terminal) is opened and
// written directly.
class OutputFile final : public Sink {
public:
  OutputFile() = default;
  ~OutputFile() override;  // abandons what is not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with errno set; nothing created then. A file already open is
  // abandoned first.
  bool create(const char* target);
  // Whole, retrying on EINTR; false on error (and commit then fails).
  bool write(const char* text, long size) override;
  int fd() const { return fd_; }            // -1 when not open
  bool direct() const { return direct_; }   // true when writing the target itself
  // The existing target's identity (after symlinks); invalid when there
  // was none.
  FileId targetId() const { return targetId_; }
  // Close, then rename over the target (direct: just close); false, with
  // errno set, when text was lost or the rename failed — the temporary file
  // is then removed and the old target is untouched.
  bool commit();
  // Close and remove the temporary file; the old target untouched (direct:
  // just close).
  void abandon();

private:
  void release();  // forgets the temporary file's slot

  int fd_ = -1;
  bool direct_ = false;
  bool unnamed_ = false;  // a new target's file, named by commit
  bool lost_ = false;    // a write failed
  int slot_ = -1;        // the temporary file's entry in the signal table
  int lostErrno_ = 0;
  FileId targetId_;
  std::string replaced_;  // the file the temporary file replaces
};

}  // namespace foundation

#endif
