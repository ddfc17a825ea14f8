// The cost floor of a converter that flushes every output line: copies each
// file given to OUTDIR/<base name> with one write(2) per line and nothing
// else, no escaping and no line limit, through the same file sink the
// converters write with. `make bench` times it beside quillet and the perl
// peer, which both owe the same one write per line, so the figure shows
// how much of their time the per-line flush alone takes.
//
//   bench_line_writes OUTDIR FILE...
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/line_io.h"

namespace {

bool ReadAll(const char* path, std::vector<char>& bytes) {
  foundation::FileSource source;
  if (!source.open(path)) return false;
  bytes.clear();
  char chunk[1 << 16];
  long got;
  while ((got = source.read(chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  source.close();
  return got == 0;
}

bool CopyByLines(const char* from, const std::string& to, std::vector<char>& bytes) {
  if (!ReadAll(from, bytes)) return false;
  foundation::FileSink sink;
  if (!sink.open(to.c_str())) return false;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  bool ok = true;
  while (ok && p < end) {
    const void* nl = memchr(p, '\n', static_cast<size_t>(end - p));
    const char* next = nl ? static_cast<const char*>(nl) + 1 : end;
    ok = sink.write(p, next - p);
    p = next;
  }
  return sink.close() && ok;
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
