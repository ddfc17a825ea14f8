#include "driver/scrivel.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/process_file.h"
#include "engine/host.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"
#include "velmark_version.h"

namespace scrivel {

namespace {

void PrintUsage() {
  Say("\n");
  Say("\n");
  Say("Syntax: scrivel filein fileout [-V] [-W] [-N] [-D <define>]\n");
  Say("\n");
  Say("    /D  <define> can be just a symbol name or \n");
  Say("                 symbol='value' (No Spaces!)\n");
  Say("       (/D could be -D, /d, or -d also)\n\n");
  Say("    /W, -W, /w, or -w  Turn on warning messages\n\n");
  Say("    /V, -V, /v, or -v  Print out lines as read in\n\n");
  Say("    /N, -N, /n, or -n  No resolving of artwork files\n\n");
  Say("    /S, -S, /s, or -s  Ignore system '<>' include files\n\n");
}

// -X, -x, /X or /x, and nothing more.
bool IsOption(const char* arg, char letter) {
  return (arg[0] == '-' || arg[0] == '/') &&
         (arg[1] == letter || arg[1] == letter - 'A' + 'a') && arg[2] == '\0';
}

// Enters the definition that begins at argv[at]; the index of the argument
// after the last one it took.
//
// A quoted value (NAME='...) may run over several arguments, joined by one
// blank each, up to the first argument that holds a quote. The last
// character of the joined value is dropped as the closing quote; anything
// written after the quote inside that argument is kept but for its own last
// character, just as the quoted text of ".nameit" behaves.
int Define(int argc, const char* const* argv, int at) {
  const char* definition = argv[at];
  const char* equals = strstr(definition, "=");
  if (!equals) {
    PutSymbolInTable(definition, "", run.symbols, nullptr, 0);
    return at + 1;
  }
  const std::string name(definition, static_cast<size_t>(equals - definition));
  const char* candidate = equals + 1;
  if (*candidate != '\'') {
    PutSymbolInTable(name, candidate, run.symbols, nullptr, 0);
    return at + 1;
  }
  std::string value;
  const char* piece = candidate + 1;
  int last = at;
  for (;;) {
    value += piece;
    if (strstr(piece, "'")) break;
    value += ' ';
    if (++last >= argc) {
      Say("*** ERROR *** Missing ending quote on command line define symbol\n");
      EndRun(8);
    }
    piece = argv[last];
  }
  value.pop_back();
  PutSymbolInTable(name, value, run.symbols, nullptr, 0);
  return last + 1;
}

int Run(int argc, const char* const* argv) {
  Say("\nVELCOMP Preprocessor\nVersion " VELMARK_VERSION " (POSIX port)\n"
      "Line preprocessor for Velmark help source.\n");
  if (argc < 3) {
    PrintUsage();
    return 8;
  }

  run.ctry_code = CountryCode{};
  run.vectors[0] = run.vectors[1] = 0;
  QueryDbcsVectors(run.ctry_code, run.vectors, sizeof run.vectors);

  for (int i = 3; i < argc;) {
    const char* arg = argv[i];
    if (IsOption(arg, 'W')) {
      run.allow_warnings = 1;
    } else if (IsOption(arg, 'V')) {
      run.verbose = 1;
    } else if (IsOption(arg, 'N')) {
      run.resolve_artwork = 0;
    } else if (IsOption(arg, 'S')) {
      run.ignore_sys_fls = 1;
    } else if (IsOption(arg, 'D') && i + 1 < argc) {
      i = Define(argc, argv, i + 1);
      continue;
    } else {
      // Includes a D option with nothing after it.
      Say("*** ERROR *** Invalid parameter =>%s\n", arg);
      return 8;
    }
    ++i;
  }

  run.outfile = fopen(argv[2], "w");
  if (!run.outfile) {
    Say("*** ERROR *** Output file could not be opened\n");
    return 8;
  }
  // The run gathers its output in large pieces of its own (WriteOut); a
  // stream buffer would only copy each piece once more.
  setvbuf(run.outfile, nullptr, _IONBF, 0);

  ProcessFile(argv[1]);
  return 0;
}

}  // namespace

int RunScrivel(int argc, const char* const* argv) {
  FILE* messages = run.msgout;  // tests may have pointed it elsewhere
  ResetRunState();
  run.msgout = messages;
  setlocale(LC_CTYPE, "");

  int code;
  try {
    code = Run(argc, argv);
  } catch (const RunEnded& ended) {
    code = ended.code;
  } catch (const std::bad_alloc&) {
    Say("*** ERROR *** Out of memory\n");
    code = 8;
  }

  if (run.outfile) {
    FlushOut();
    bool failed = ferror(run.outfile) != 0;
    failed = fflush(run.outfile) != 0 || failed;
    failed = fclose(run.outfile) != 0 || failed;
    run.outfile = nullptr;
    if (failed && code == 0) {
      Say("*** ERROR *** Output file could not be written\n");
      code = 8;
    }
  }
  fflush(run.msgout);
  return code;
}

}  // namespace scrivel
