#include "foundation/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace foundation {

namespace {

// The temporary files not yet committed, where a signal handler can find
// them: fixed slots of fixed size, since a handler may neither allocate nor
// follow pointers that the program might be changing. A slot's name is
// complete before `used` is set and `used` is cleared before the name is
// reused.
constexpr int kSlots = 32;
struct Slot {
  volatile sig_atomic_t used;
  char name[PATH_MAX];
};
Slot slots[kSlots];

// Every signal whose default action ends the program and that a user, a
// shell or a limit sends to stop a run. SIGXFSZ is not among them: it is
// ignored, so that a write past the file-size limit fails with EFBIG and
// is reported like any other write error.
const int kAbandonSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT,
                               SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                               SIGPROF};

// A temporary file is made and entered in the table with these signals
// held back, so that none can strike between the two and leave the file
// unknown to the handler.
class HoldSignals {
public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kAbandonSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
  sigset_t previous_;
};

extern "C" void abandonOnSignal(int sig) {
  for (Slot& slot : slots)
    if (slot.used) unlink(slot.name);
  // Die of the signal itself, so that the caller sees how the run ended.
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// The permission bits of a new file: 0666 less the umask, which can only
// be read by setting it, so it is read once.
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// Follows target through its symbolic links (as open(2) would, at most 40)
// to the name of the file that a write through it reaches: the file to
// replace. A link of /proc (/dev/stdin, /proc/self/cwd) is followed like
// any other. st is that file's status; exists is false when there is none
// yet. False with errno set when the chain cannot be followed.
bool resolveTarget(const char* target, std::string& path, struct stat& st, bool& exists) {
  path = target;
  for (int hops = 0;; ++hops) {
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t got = readlink(path.c_str(), link.data(), link.size());
    if (got < 0) return false;
    if (static_cast<size_t>(got) >= link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(got));
    const size_t slash = path.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
      path = link;
    else
      path = path.substr(0, slash + 1) + link;
  }
}

// Puts a new letter or digit in each of the six places at name[length - 6]
// and calls make(name) until it succeeds or fails for another reason than
// the name being taken, like mkostemp(3); gives make's last result.
template <typename Make>
int withFreeName(char* name, size_t length, Make make) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned long long state = 0;
  if (state == 0) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<unsigned long long>(getpid()) << 32) ^
            static_cast<unsigned long long>(now.tv_nsec) ^
            (static_cast<unsigned long long>(now.tv_sec) << 20) ^ 0x9E3779B97F4A7C15ull;
  }
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // xorshift64*: a new name each attempt and each file.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    unsigned long long bits = state * 0x2545F4914F6CDD1Dull;
    for (size_t i = length - 6; i < length; ++i, bits /= 62) name[i] = kDigits[bits % 62];
    const int result = make(name);
    if (result >= 0 || errno != EEXIST) return result;
  }
  errno = EEXIST;
  return -1;
}

// Creates the temporary file, with the mode of a new file (0666 less the
// umask), so that a new target needs no fchmod.
int makeTemporary(char* name, size_t length) {
  return withFreeName(name, length, [](const char* free) {
    return ::open(free, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
}

// ".NAME.XXXXXX" beside the file path names; a long NAME is shortened so
// that the temporary name stays within the longest file name.
std::string temporaryName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(0, baseStart) + ".";
  name.append(path, baseStart, std::min<size_t>(path.size() - baseStart, NAME_MAX - 8));
  name += ".XXXXXX";
  return name;
}

// A slot not in use, holding the temporary name for path (its length in
// length), its last six characters still to be chosen; -1 with errno set
// when there is none. Called with the signals held.
int freeSlot(const std::string& path, size_t& length) {
  const std::string name = temporaryName(path);
  if (name.size() >= sizeof slots[0].name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int free = 0;
  while (free < kSlots && slots[free].used) ++free;
  if (free == kSlots) {
    errno = EMFILE;
    return -1;
  }
  std::memcpy(slots[free].name, name.c_str(), name.size() + 1);
  length = name.size();
  return free;
}

// A file without a name in the directory of path (O_TMPFILE): it costs no
// more than a named one, and nothing of it is left however the run ends.
// -1 when the file system or the system cannot make one, or the name
// could not be given to it later (no /proc).
int makeUnnamed(const std::string& path) {
#ifdef O_TMPFILE
  static const bool procUsable = access("/proc/self/fd", X_OK) == 0;
  if (!procUsable) return -1;
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)path;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Gives the unnamed file fd the name target: at once when there is no such
// file, else (it appeared meanwhile) through a temporary name and a rename.
bool nameUnnamed(int fd, const std::string& target) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  std::string name = temporaryName(target);
  HoldSignals hold;  // the name is known to no handler
  if (withFreeName(name.data(), name.size(), [&](const char* free) {
        return linkat(AT_FDCWD, self, AT_FDCWD, free, AT_SYMLINK_FOLLOW);
      }) != 0)
    return false;
  if (::rename(name.c_str(), target.c_str()) == 0) return true;
  const int err = errno;
  unlink(name.c_str());
  errno = err;
  return false;
}

// An output never takes the place of a standard stream, even one that
// could not be held on /dev/null: the program's messages would go into it.
int aboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int err = errno;
  ::close(fd);
  errno = err;
  return moved;
}

}  // namespace

FileId fileIdOf(const char* name) {
  FileId id;
  struct stat st;
  if (name != nullptr && ::stat(name, &st) == 0) {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.valid = true;
  }
  return id;
}

FileId fileIdOf(int fd) {
  FileId id;
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.valid = true;
  }
  return id;
}

bool reopenClosedStandardStreams() {
  bool all = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one: those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened >= 0) ::close(opened);
    all = false;
  }
  return all;
}

void installAbandonOnSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = abandonOnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kAbandonSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kAbandonSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

bool standardOutputFailed() {
  const bool flushFailed = std::fflush(stdout) != 0;
  return flushFailed || std::ferror(stdout) != 0;
}

void reportStandardOutputFailure(const char* program) {
  std::fprintf(stderr, "%s: Cannot write to standard output; its messages were lost.\n", program);
  std::fflush(stderr);
}

void reportReason(const char* program, const char* file, int error) {
  // After what the program said on standard output, where both reach the
  // same terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", program, file, std::strerror(error));
  std::fflush(stderr);
}

bool leadsToStandardOutput(const char* name) {
  struct stat named, out;
  return name != nullptr && *name != '\0' && ::stat(name, &named) == 0 && fstat(1, &out) == 0 &&
         named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::resolveStandardOutput() {
  abandon();
  kind_ = Kind::standardOutput;
  lost_ = false;
  lostErrno_ = 0;
  targetId_ = fileIdOf(1);
  directoryId_ = FileId();
  replaced_.clear();
}

bool OutputFile::resolve(const char* target) {
  abandon();
  kind_ = Kind::none;
  lost_ = false;
  lostErrno_ = 0;
  targetId_ = FileId();
  directoryId_ = FileId();
  replaced_.clear();
  if (target == nullptr || *target == '\0') {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  if (::stat(target, &st) == 0) {
    targetId_.dev = st.st_dev;
    targetId_.ino = st.st_ino;
    targetId_.valid = true;
    struct stat out;
    if (fstat(1, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino) {
      kind_ = Kind::standardOutput;
      return true;
    }
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      kind_ = Kind::device;
      replaced_ = target;
      return true;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  // A regular file, or none yet: the name it has (or is to have) in its
  // directory, where the temporary file is made and renamed.
  std::string path;
  struct stat at;
  bool exists = false;
  if (!resolveTarget(target, path, at, exists)) return false;
  if (targetId_.valid && !(exists && at.st_dev == st.st_dev && at.st_ino == st.st_ino)) {
    // Reached only through a descriptor (a file since deleted): it has no
    // name under which it could be replaced.
    errno = ENOENT;
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat dir;
  if (::stat(directory.c_str(), &dir) != 0) return false;
  if (exists) status_ = at;
  directoryStatus_ = dir;
  directoryId_.dev = dir.st_dev;
  directoryId_.ino = dir.st_ino;
  directoryId_.valid = true;
  replaced_ = path;
  kind_ = exists ? Kind::replace : Kind::create;
  return true;
}

bool OutputFile::sameTarget(const OutputFile& other) const {
  if (kind_ == Kind::none || other.kind_ == Kind::none) return false;
  if (targetId_.valid || other.targetId_.valid) return sameFile(targetId_, other.targetId_);
  const auto base = [](const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  return sameFile(directoryId_, other.directoryId_) && base(replaced_) == base(other.replaced_);
}

bool OutputFile::open() {
  switch (kind_) {
    case Kind::none:
      errno = ENOENT;
      return false;
    case Kind::standardOutput:
      // Through the descriptor itself: at its own offset, in its own
      // append mode, after what was written there before.
      fd_ = 1;
      return true;
    case Kind::device:
      // It exists and is no regular file: nothing to create or empty.
      fd_ = aboveStandardStreams(::open(replaced_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      return fd_ >= 0;
    case Kind::replace:
    case Kind::create:
      break;
  }
  const bool exists = kind_ == Kind::replace;
  // Whatever would make the rename fail at the end fails the run now.
  const size_t slash = replaced_.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : replaced_.substr(0, slash + 1);
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  if (exists) {
    // A file the user may not write is not replaced behind its back, nor
    // one that a sticky directory keeps for its owner.
    if (faccessat(AT_FDCWD, replaced_.c_str(), W_OK, AT_EACCESS) != 0) return false;
    if ((directoryStatus_.st_mode & S_ISVTX) && geteuid() != 0 &&
        status_.st_uid != geteuid() && directoryStatus_.st_uid != geteuid()) {
      errno = EPERM;
      return false;
    }
  }
  // A file without a name first: however the run ends, even killed,
  // nothing of it is left.
  const int unnamed = makeUnnamed(replaced_);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    fd_ = aboveStandardStreams(unnamed);
    unnamed_ = fd_ >= 0;
    if (!unnamed_) return false;
  } else {
    // This file system has no unnamed files: a named one, known to the
    // signal handler.
    HoldSignals hold;
    size_t length = 0;
    const int free = freeSlot(replaced_, length);
    if (free < 0) return false;
    const int made = makeTemporary(slots[free].name, length);
    const int fd = aboveStandardStreams(made);
    if (fd < 0) {
      const int err = errno;
      if (made >= 0) unlink(slots[free].name);
      errno = err;
      return false;
    }
    slots[free].used = 1;
    slot_ = free;
    fd_ = fd;
  }

  // The replacement keeps what the user set on the old file. A new file
  // was made with the mode it is to have.
  const struct stat& st = status_;
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid()))
    (void)!fchown(fd_, st.st_uid, st.st_gid);  // only where allowed, as for root
  if (exists && (st.st_mode & 07777) != newFileMode() &&
      fchmod(fd_, st.st_mode & 07777) != 0) {
    const int err = errno;
    abandon();
    errno = err;
    return false;
  }
  return true;
}

bool OutputFile::write(const char* text, long size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  while (size > 0) {
    const ssize_t put = ::write(fd_, text, static_cast<size_t>(size));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      if (!lost_) lostErrno_ = errno;
      lost_ = true;
      return false;
    }
    text += put;
    size -= put;
  }
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool kept = !lost_;
  int err = lostErrno_;
  if (kind_ == Kind::standardOutput) {
    fd_ = -1;  // not the run's to close
    if (!kept) errno = err;
    return kept;
  }
  if (unnamed_ && kind_ == Kind::replace) {
    // A temporary name first, then the close, then the rename, as for a
    // named file: a close that fails leaves the old file as it was.
    unnamed_ = false;
    if (kept && !nameTemporary()) {
      kept = false;
      err = errno;
    }
  } else if (unnamed_) {
    // Named while still open; a close that then fails takes the name back,
    // which was no file's before.
    unnamed_ = false;
    if (kept && !nameUnnamed(fd_, replaced_)) {
      kept = false;
      err = errno;
    }
    const bool closed = ::close(fd_) == 0;
    if (!closed && kept) {
      kept = false;
      err = errno;
      unlink(replaced_.c_str());
    }
    fd_ = -1;
    if (!kept) errno = err;
    return kept;
  }
  if (::close(fd_) != 0 && kept) {
    kept = false;
    err = errno;
  }
  fd_ = -1;
  if (slot_ >= 0) {
    if (kept && ::rename(slots[slot_].name, replaced_.c_str()) != 0) {
      kept = false;
      err = errno;
    }
    if (!kept) unlink(slots[slot_].name);
    release();
  }
  if (!kept) errno = err;
  return kept;
}

void OutputFile::abandon() {
  if (fd_ >= 0 && kind_ != Kind::standardOutput) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
  if (slot_ >= 0) {
    unlink(slots[slot_].name);
    release();
  }
}

bool OutputFile::nameTemporary() {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  HoldSignals hold;
  size_t length = 0;
  const int free = freeSlot(replaced_, length);
  if (free < 0) return false;
  if (withFreeName(slots[free].name, length, [&](const char* name) {
        return linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
      }) != 0)
    return false;
  slots[free].used = 1;
  slot_ = free;
  return true;
}

void OutputFile::release() {
  slots[slot_].used = 0;
  slot_ = -1;
}

}  // namespace foundation
