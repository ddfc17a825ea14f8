// The cost floor of a converter that flushes every output line: copies each
// file given to OUTDIR/<base name> with one write(2) per line and nothing
// else, no escaping and no line limit. `make bench` times it beside quillet
// and the perl peer, which both owe the same one write per line, so the
// figure shows how much of their time the per-line flush alone takes.
//
//   bench_line_writes OUTDIR FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadAll(const char* path, std::vector<char>& bytes) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  bytes.clear();
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      return got == 0;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool CopyByLines(const char* from, const std::string& to, std::vector<char>& bytes) {
  if (!ReadAll(from, bytes)) return false;
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  bool ok = true;
  while (ok && p < end) {
    const void* nl = memchr(p, '\n', static_cast<size_t>(end - p));
    const char* next = nl ? static_cast<const char*>(nl) + 1 : end;
    ok = WriteAll(fd, p, static_cast<size_t>(next - p));
    p = next;
  }
  return close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_line_writes OUTDIR FILE...\n");
    return 2;
  }
  std::vector<char> bytes;
  for (int i = 2; i < argc; ++i) {
    const char* slash = strrchr(argv[i], '/');
    const std::string to = std::string(argv[1]) + "/" + (slash ? slash + 1 : argv[i]);
    if (!CopyByLines(argv[i], to, bytes)) {
      fprintf(stderr, "bench_line_writes: %s: %s\n", argv[i], strerror(errno));
      return 1;
    }
  }
  return 0;
}
