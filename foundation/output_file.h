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

#include <sys/stat.h>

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

// Once at start: SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXCPU,
// SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM and SIGPROF remove every uncommitted
// temporary file of every live OutputFile that has a name
// (async-signal-safe: a fixed table of names, unlink only), then the
// program dies of that same signal (default action restored and the signal
// re-raised). A signal that the program was started with ignored (nohup, a
// background job, a caller that ignores SIGPIPE to see write errors) stays
// ignored. SIGXFSZ is ignored: a write past the file-size limit fails with
// EFBIG and takes the way of every other write error.
void installAbandonOnSignals();

// Flushes standard output and tells whether any of its text was lost
// (full device, broken pipe, a closed descriptor that could not be
// reopened).
bool standardOutputFailed();
// The one message about it, on standard error: "PROGRAM: ...".
void reportStandardOutputFailure(const char* program);

// Why a file could not be opened, created, read, written or renamed, on
// standard error after what standard output holds: "PROGRAM: FILE: reason".
void reportReason(const char* program, const char* file, int error);

// Whether name leads (through links, /dev/stdout, /proc/self/fd/1) to the
// very file that descriptor 1 writes.
bool leadsToStandardOutput(const char* name);

// One output file written safely. What the name leads to decides, never
// its spelling; resolve() follows it (symlinks and the links of /proc
// included) and opens nothing:
// - the file that descriptor 1 writes: written through descriptor 1, at
//   its own offset and in its own append mode;
// - anything else that is not a regular file (/dev/null, a FIFO, a
//   terminal): opened and written directly;
// - a regular file, or nothing yet: written through a temporary file in
//   the directory of the file the name leads to (for a symlink, beside the
//   file the link leads to, which is then the file replaced, so the link
//   stays a link), which commit() renames over it. The temporary file has
//   no name until commit() where the file system allows (nothing is left
//   even by SIGKILL), and gets the existing target's owner and permission
//   bits (a new target: 0666 less the umask).
class OutputFile final : public Sink {
public:
  OutputFile() = default;
  ~OutputFile() override;  // abandons what is not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Decides how target is to be written, so that the caller can compare it
  // with what it reads before anything is created or emptied. False with
  // errno set (an empty name, a directory, a folder that is not there, a
  // file only a descriptor reaches).
  bool resolve(const char* target);
  // The caller's standard output itself (a program's "-"), whatever it
  // is: written as a name that leads there is.
  void resolveStandardOutput();
  // Creates the temporary file (or opens the file written directly);
  // false with errno set, nothing created then: also when the file or its
  // folder may not be written, or a sticky folder keeps it for its owner.
  bool open();
  // Both. A file already open is abandoned first.
  bool create(const char* target) { return resolve(target) && open(); }
  // Whole, retrying on EINTR; false on error (and commit then fails).
  bool write(const char* text, long size) override;
  int fd() const { return fd_; }            // -1 when not open
  // True when writing the target itself (not through a temporary file).
  bool direct() const { return kind_ == Kind::device || kind_ == Kind::standardOutput; }
  bool toStandardOutput() const { return kind_ == Kind::standardOutput; }
  // The existing target's identity (after links); invalid when there
  // was none.
  FileId targetId() const { return targetId_; }
  // Whether both lead to the same file, existing or still to be made.
  bool sameTarget(const OutputFile& other) const;
  // Close, then rename over the target (direct: just close; standard
  // output stays open); false, with errno set, when text was lost or the
  // rename failed — the temporary file is then removed and the old target
  // is untouched.
  bool commit();
  // Close and remove the temporary file; the old target untouched (direct:
  // just close).
  void abandon();

private:
  enum class Kind { none, standardOutput, device, replace, create };
  bool nameTemporary();  // a name in a slot for the unnamed file
  void release();        // forgets the temporary file's slot

  Kind kind_ = Kind::none;
  int fd_ = -1;
  bool unnamed_ = false;  // the file has no name until commit
  bool lost_ = false;     // a write failed
  int slot_ = -1;         // the temporary file's entry in the signal table
  int lostErrno_ = 0;
  FileId targetId_;
  FileId directoryId_;       // where the file is (to be) replaced
  struct stat status_ = {};           // the file replaced
  struct stat directoryStatus_ = {};  // and its directory
  std::string replaced_;     // the file the temporary file replaces
};

}  // namespace foundation

#endif
