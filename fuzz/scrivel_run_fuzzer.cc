// The whole preprocessor run in-process on fuzzer-chosen bytes.
//
// Input layout:
//   byte 0      option bits: 1 -W, 2 -V, 4 -N, 8 -S, 16 Shift-JIS locale
//               (double-byte lead bytes), 32 an argument line follows
//   [bit 32]    bytes up to the first line feed (at most 255), split at
//               blanks into further command-line arguments (-D NAME=VALUE,
//               quoted values, invalid options, ...)
//   the rest    the input file. The same bytes are also written as the file
//               "x" and the C define file "x.h" in a folder on INCLUDE, so
//               ".im x", ".imd x.h", "#include x.h" and ":artwork name='x'."
//               reach them (and their cycles).
//
// Every run must end with exit code 0 or 8 and, when it ends normally, leave
// no symbol or macro marked in use, no attribute behind and no file open.
// And every run, however it ends, must keep the engine's work within the
// bound of engine/work_bound.h: a few hundred steps for each byte of text
// it was handed or wrote. Slow inputs fail here long before any time limit.
// What it produced must stay within the amplification bound, at a threshold
// of 1 MiB so that an input that writes without end stops soon.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/scrivel.h"
#include "engine/amplification.h"
#include "engine/state.h"
#include "engine/work_bound.h"

namespace {

std::string g_dir;
std::string g_input;
std::string g_output;
FILE* g_sink = nullptr;
uint64_t g_messageBytes = 0;

// The messages go nowhere, but are counted.
ssize_t CountMessages(void*, const char*, size_t size) {
  g_messageBytes += size;
  return static_cast<ssize_t>(size);
}

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void CheckWork(const scrivel::Engine& run) {
  const uint64_t written = FileSize(g_output) + g_messageBytes;
  if (run.meter.work > scrivel::WorkAllowed(run, written)) {
    fprintf(stderr,
            "scrivel_run: work %llu exceeds the bound %llu (text in %llu, inserted %llu, "
            "written %llu)\n",
            static_cast<unsigned long long>(run.meter.work),
            static_cast<unsigned long long>(scrivel::WorkAllowed(run, written)),
            static_cast<unsigned long long>(run.meter.textIn),
            static_cast<unsigned long long>(run.meter.inserted),
            static_cast<unsigned long long>(written));
    abort();
  }
}

// What a run may produce past its bound before it stops: what was gathered
// for the output, the longest piece written at once (a value within the
// resolution budget) and a message.
constexpr uint64_t kAmplificationSlack = uint64_t{4} << 20;

void CheckProduced(const scrivel::Engine& run) {
  const scrivel::Settings& s = run.settings;
  if (s.maxAmplification == 0) return;
  const unsigned __int128 bound =
      std::max<unsigned __int128>(s.amplificationThreshold,
                                  static_cast<unsigned __int128>(s.maxAmplification) * run.meter.read) +
      kAmplificationSlack;
  if (scrivel::Produced(run) > bound) {
    fprintf(stderr, "scrivel_run: produced %llu bytes from %llu read, past the amplification bound\n",
            static_cast<unsigned long long>(scrivel::Produced(run)),
            static_cast<unsigned long long>(run.meter.read));
    abort();
  }
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

void CheckRunEndedClean(const scrivel::Engine& run) {
  if (!run.files.open.empty()) abort();
  if (run.macros.depth != 0 || run.resolution.depth != 0 || !run.resolution.marked.empty()) abort();
  if (run.symbols.macro.first != nullptr) abort();
  for (auto* s = run.symbols.plain.first; s; s = s->next) {
    if (s->inUse) abort();
  }
  for (auto* m = run.macros.list.first; m; m = m->next) {
    if (m->inUse) abort();
  }
}

void RemoveScratch() {
  for (const char* leaf : {"/in.vel", "/x", "/x.h", "/out.vel", "/map"}) unlink((g_dir + leaf).c_str());
  rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/scrivel-fuzz.XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  g_input = g_dir + "/in.vel";
  g_output = g_dir + "/out.vel";
  atexit(RemoveScratch);
  setenv("INCLUDE", g_dir.c_str(), 1);
  g_sink = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, CountMessages, nullptr, nullptr});
  if (!g_sink) abort();

  // The double-byte paths are only reached under a double-byte locale.
  // Where LOCPATH names a locale folder, that locale must be there.
  if (getenv("LOCPATH")) {
    setenv("LC_ALL", "ja_JP.SJIS", 1);
    if (!setlocale(LC_CTYPE, "") || MB_CUR_MAX != 2) {
      fprintf(stderr, "scrivel_run fuzzer: Shift-JIS locale not found under LOCPATH\n");
      abort();
    }
    setlocale(LC_CTYPE, "C");
  }
  return 0;
}

// Whether a word of the input goes on the command line: -MF and -L write
// the file they name, which a fuzzer must not choose (a line map goes to
// a file of its own, below).
bool Chosen(const std::string& word) {
  return !word.empty() && word.compare(0, 3, "-MF") != 0 && word.compare(0, 2, "-L") != 0 &&
         word.compare(0, 10, "--line-map") != 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;

  std::vector<std::string> args = {"scrivel", g_input, g_output, "--amplification-threshold=1048576"};
  if (flags & 1) args.push_back("-W");
  if (flags & 2) args.push_back("-V");
  if (flags & 4) args.push_back("-N");
  if (flags & 8) args.push_back("-S");
  if (flags & 64) {
    args.push_back("-L");
    args.push_back(g_dir + "/map");
  }
  if (flags & 32) {
    size_t end = 0;
    while (end < size && end < 255 && data[end] != '\n') ++end;
    std::string word;
    for (size_t i = 0; i < end; ++i) {
      const char c = static_cast<char>(data[i]);
      if (c == ' ') {
        if (Chosen(word)) args.push_back(word);
        word.clear();
      } else if (c != '\0') {
        word += c;
      }
    }
    if (Chosen(word)) args.push_back(word);
    if (end < size) ++end;  // the line feed
    data += end;
    size -= end;
  }
  setenv("LC_ALL", (flags & 16) ? "ja_JP.SJIS" : "C", 1);

  WriteFile(g_input, data, size);
  WriteFile(g_dir + "/x", data, size);
  WriteFile(g_dir + "/x.h", data, size);

  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  scrivel::Engine run;
  run.diag.msgout = g_sink;
  unlink(g_output.c_str());
  g_messageBytes = 0;
  const int code = scrivel::RunScrivel(run, static_cast<int>(argv.size()), argv.data());
  // 4: -E and an error, a run that completed all the same.
  if (code != 0 && code != 4 && code != 8) abort();
  if (code != 8) CheckRunEndedClean(run);
  fflush(g_sink);
  CheckWork(run);
  CheckProduced(run);
  return 0;
}
