// Every byte value 0x00-0xFF in every position of every directive line (and
// of an ordinary line with references), each in a run of its own, under an
// empty lead-byte table (every byte value) and under the Shift-JIS table
// (the values from 0x80 up). A run must end with exit code 0 and must reach
// the end of the input: after the altered line, a few lines close whatever
// it may have opened, and the last line must be the last thing written.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/scrivel.h"
#include "engine/state.h"

namespace {

const char* const kTemplates[] = {
    ".imd x.h",
    ".im x",
    ".nameit symbol=a text='v w'",
    ".when 'a or not b' INSERT",
    ".dm m on",
    ".aa n m e",
    ".config c ON",
    "&a.:m p='q' &b..:artwork name='x'.",
};

const char kPrelude[] =
    ".nameit symbol=a text='A'\n"
    ".nameit symbol=b text='&a.'\n"
    ".dm m on\n<&p.&*1.>\n.dm off\n"
    ".dm e on\n</>\n.dm off\n";

// Closes a macro definition, a section and a deletion that the altered line
// may have started.
const char kTrailer[] =
    "\n.dm off\n.config c OFF\n.when 'not zz' INSERT\nEND\n";

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(2);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  // Some 50 000 small runs: in memory-backed storage where there is some.
  char shm[] = "/dev/shm/directive-bytes.XXXXXX";
  char tmp[] = "/tmp/directive-bytes.XXXXXX";
  const char* tmpl = mkdtemp(shm);
  if (!tmpl) tmpl = mkdtemp(tmp);
  if (!tmpl) return 2;
  const std::string dir = tmpl;
  setenv("INCLUDE", dir.c_str(), 1);
  WriteFile(dir + "/x", "imbedded\n");
  WriteFile(dir + "/x.h", "#define Q 1\n#include \"x.h\"\n");
  WriteFile(dir + "/x.bmp", "");
  const std::string input = dir + "/in.vel";
  const std::string output = dir + "/out.vel";
  FILE* sink = fopen("/dev/null", "w");

  long runs = 0;
  int failures = 0;
  for (const char* locale : {"C", "ja_JP.SJIS"}) {
    setenv("LC_ALL", locale, 1);
    for (const std::string base : kTemplates) {
      for (size_t pos = 0; pos < base.size(); ++pos) {
        // The lead-byte table changes the meaning of the bytes from 0x80 up
        // only (and of what follows them).
        for (int byte = locale[0] == 'C' ? 0 : 0x80; byte < 256; ++byte) {
          std::string line = base;
          line[pos] = static_cast<char>(byte);
          WriteFile(input, kPrelude + line + kTrailer);
          const char* argv[] = {"scrivel", input.c_str(), output.c_str(), "-W"};
          scrivel::Engine run;
          run.diag.msgout = sink;
          const int code = scrivel::RunScrivel(run, 4, argv);
          ++runs;
          const std::string out = ReadFile(output);
          const bool ended = out.size() >= 4 && out.compare(out.size() - 4, 4, "END\n") == 0;
          if (code != 0 || !ended) {
            if (++failures <= 20) {
              fprintf(stderr, "%s: byte 0x%02X at %zu of \"%s\": exit %d%s\n", locale, byte, pos,
                      base.c_str(), code, ended ? "" : ", output does not end with END");
            }
          }
        }
      }
    }
  }
  for (const char* leaf : {"/x", "/x.h", "/x.bmp", "/in.vel", "/out.vel"}) {
    unlink((dir + leaf).c_str());
  }
  rmdir(dir.c_str());
  printf("%ld runs, %d failed\n", runs, failures);
  return failures ? 1 : 0;
}
