/* A preloaded stand-in for read(2), write(2), close(2), rename(2), open(2)
 * and linkat(2) that makes one call fail, to show how a program copes with
 * a fault at each point where it meets the system. An open fails with
 * EMFILE (the process is out of descriptors), every other call with EIO.
 *
 *   FAULT_CALL  read, write, close, rename, open or link: the kind of call
 *               to fail
 *   FAULT_N     which call of that kind fails (1 for the first)
 *   FAULT_MARK  a file created when the fault is made, so the caller can
 *               tell a run that met its fault from one that ended before
 *
 * A failed close still closes the descriptor, as the system does. Calls
 * that the C library makes inside itself (stdio's writes, for one) do not
 * pass through here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kRead, kWrite, kClose, kRename, kOpen, kLink, kNone };

static int faultKind = -1; /* -1: not read from the environment yet */
static long faultAt;
static long calls;

static ssize_t (*realRead)(int, void *, size_t);
static ssize_t (*realWrite)(int, const void *, size_t);
static int (*realClose)(int);
static int (*realRename)(const char *, const char *);
static int (*realOpen)(const char *, int, ...);
static int (*realLinkat)(int, const char *, int, const char *, int);

static void setUp(void) {
  if (faultKind >= 0) return;
  realRead = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  realWrite = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
  realRename = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  realOpen = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
  realLinkat = (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
  static const char *const names[] = {"read", "write", "close", "rename", "open", "link"};
  const char *call = getenv("FAULT_CALL");
  const char *n = getenv("FAULT_N");
  faultKind = kNone;
  for (int k = kRead; k < kNone; ++k)
    if (call != NULL && strcmp(call, names[k]) == 0) faultKind = k;
  faultAt = n != NULL ? atol(n) : 0;
}

/* True when this call is the one to fail; leaves the mark then. */
static int faultNow(int kind) {
  setUp();
  if (kind != faultKind || ++calls != faultAt) return 0;
  const char *mark = getenv("FAULT_MARK");
  if (mark != NULL) {
    const int fd = realOpen(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) realClose(fd);
  }
  return 1;
}

ssize_t read(int fd, void *buffer, size_t size) {
  if (faultNow(kRead)) {
    errno = EIO;
    return -1;
  }
  return realRead(fd, buffer, size);
}

ssize_t write(int fd, const void *buffer, size_t size) {
  if (faultNow(kWrite)) {
    errno = EIO;
    return -1;
  }
  return realWrite(fd, buffer, size);
}

int close(int fd) {
  if (faultNow(kClose)) {
    realClose(fd);
    errno = EIO;
    return -1;
  }
  return realClose(fd);
}

int rename(const char *from, const char *to) {
  if (faultNow(kRename)) {
    errno = EIO;
    return -1;
  }
  return realRename(from, to);
}

int open(const char *name, int flags, ...) {
  mode_t mode = 0;
  /* The mode is there only when a file may be made. */
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  if (faultNow(kOpen)) {
    errno = EMFILE;
    return -1;
  }
  return realOpen(name, flags, mode);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) {
  if (faultNow(kLink)) {
    errno = EIO;
    return -1;
  }
  return realLinkat(fromDir, from, toDir, to, flags);
}
