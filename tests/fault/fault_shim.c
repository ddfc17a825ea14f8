/* A preloaded stand-in for read(2), write(2), close(2) and rename(2) that
 * makes one call fail with EIO, to show how a program copes with a fault at
 * each point where it meets the system.
 *
 *   FAULT_CALL  read, write, close or rename: the kind of call to fail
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
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kRead, kWrite, kClose, kRename, kNone };

static int faultKind = -1; /* -1: not read from the environment yet */
static long faultAt;
static long calls;

static ssize_t (*realRead)(int, void *, size_t);
static ssize_t (*realWrite)(int, const void *, size_t);
static int (*realClose)(int);
static int (*realRename)(const char *, const char *);

static void setUp(void) {
  if (faultKind >= 0) return;
  realRead = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  realWrite = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
  realRename = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  static const char *const names[] = {"read", "write", "close", "rename"};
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
    const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
