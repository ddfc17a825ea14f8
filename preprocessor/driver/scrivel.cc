#include "driver/scrivel.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/input_files.h"
#include "driver/options.h"
#include "driver/process_file.h"
#include "foundation/output_file.h"
#include "engine/host.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// The output file: written through a temporary file and put in place only
// when the run completes, so an early end leaves the old one as it was.
int Run(int argc, const char* const* argv) {
  Say("\nVELCOMP Preprocessor\nVersion 2.1b (POSIX port)\n"
      "Line preprocessor for Velmark help source.\n");
  if (argc < 3) {
    PrintUsage();
    return 8;
  }

  run.ctry_code = CountryCode{};
  run.vectors[0] = run.vectors[1] = 0;
  QueryDbcsVectors(run.ctry_code, run.vectors, sizeof run.vectors);

  CommandLine line;
  if (ParseCommandLine(argc, argv, line) != ParseResult::kRun) return 8;

  // The input first: a run that cannot read it must not touch the output.
  InputFile input;
  if (input.Open(line.input, true) != InputOutcome::kOpened) {
    Say("*** ERROR *** Cannot open input file =>%s\n", line.input.c_str());
    return 8;
  }

  foundation::OutputFile output;
  if (!output.create(line.output.c_str())) {
    Say("*** ERROR *** Output file could not be opened\n");
    return 8;
  }
  if (!output.direct()) {
    const foundation::FileId target = output.targetId();
    if (target.valid) {
      const FileKey key{target.dev, target.ino};
      if (key == run.openFiles.front()) {
        Say("*** ERROR *** Output file is the input file =>%s\n", line.output.c_str());
        return 8;
      }
      AddWriteTarget(key.device, key.inode);
    }
  }
  run.outFd = output.fd();

  ProcessOpenFile(line.input.c_str(), input);

  FlushOut();
  run.outFd = -1;
  if (run.outFailed || !output.commit()) {
    Say("*** ERROR *** Output file could not be written\n");
    return 8;
  }
  return run.errors_fail && run.errors ? 4 : 0;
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

  // Messages that never reached their reader are a failure of the run too.
  if ((fflush(run.msgout) != 0 || ferror(run.msgout)) && run.msgout != stderr) {
    fputs("*** ERROR *** Messages could not be written to standard output\n", stderr);
    if (code == 0 || code == 4) code = 8;
  }
  return code;
}

}  // namespace scrivel
