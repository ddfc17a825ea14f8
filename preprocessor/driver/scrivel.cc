#include "driver/scrivel.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/dependencies.h"
#include "driver/input_files.h"
#include "driver/options.h"
#include "driver/process_file.h"
#include "foundation/output_file.h"
#include "engine/host.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"
#include "velmark_version.h"

namespace scrivel {

namespace {

constexpr const char* kStandardStream = "-";
// How messages name standard input.
constexpr const char* kStandardInputName = "<stdin>";

// The identity of an output about to be written, recorded so that no file
// the run reads can be it. False when it is the input file itself.
bool ClaimWriteTarget(const foundation::FileId& target) {
  if (!target.valid) return true;
  const FileKey key{target.dev, target.ino};
  if (!run.openFiles.empty() && key == run.openFiles.front()) return false;
  AddWriteTarget(key.device, key.inode);
  return true;
}

// Standard output as the document: only a regular file there has an
// identity worth guarding.
foundation::FileId StandardOutputId() {
  foundation::FileId id;
  struct stat info;
  if (fstat(1, &info) == 0 && S_ISREG(info.st_mode)) {
    id.dev = static_cast<unsigned long long>(info.st_dev);
    id.ino = static_cast<unsigned long long>(info.st_ino);
    id.valid = true;
  }
  return id;
}

// What an output replaces, to be guarded against every file the run reads:
// only a regular file has an identity worth guarding.
foundation::FileId ReplacedId(const foundation::OutputFile& output) {
  if (output.toStandardOutput()) return StandardOutputId();
  return output.direct() ? foundation::FileId() : output.targetId();
}

// The first file name of the rule that make could not read back, or
// nullptr.
const std::string* UnreadableName(const CommandLine& line, size_t phonyFrom) {
  if (line.depTargets.empty() && !MakeCanRead(line.output, true)) return &line.output;
  for (size_t i = 0; i < run.filesRead.size(); ++i) {
    if (!MakeCanRead(run.filesRead[i], i >= phonyFrom)) return &run.filesRead[i];
  }
  return nullptr;
}

// The prerequisites from which -MP writes an empty rule: the input is
// recorded first, unless it is standard input, which has no name for make.
size_t PhonyFrom(const CommandLine& line) {
  return line.depPhony ? (line.input == kStandardStream ? 0 : 1) : run.filesRead.size();
}

// The dependency file's rule, once the run has read all it reads.
std::string DependencyText(const CommandLine& line) {
  std::vector<std::string> targets = line.depTargets;
  if (targets.empty()) targets.push_back(MakeTargetEscape(line.output));
  return DependencyRule(targets, run.filesRead, PhonyFrom(line));
}

// The message about a file on its stream, the system's reason on standard
// error, and the exit code of a failed run.
int FailedWith(const char* message, const std::string& file, int error) {
  Say("%s", message);
  ReportReason(file, error);
  return 8;
}

// Whether messages meant for standard output could not be written there;
// reported once on standard error. A run whose messages are lost has
// failed, and leaves the old output.
bool MessagesLost() {
  if (run.messagesLost) return true;
  if (run.msgout == stderr || (fflush(run.msgout) == 0 && !ferror(run.msgout))) return false;
  run.messagesLost = true;
  fputs("*** ERROR *** Messages could not be written to standard output\n", stderr);
  return true;
}

void PrintBanner() {
  Say("\nVELCOMP Preprocessor\nVersion " VELMARK_VERSION " (POSIX port)\n"
      "Line preprocessor for Velmark help source.\n");
}

// The output file and the dependency file are written through temporary
// files and put in place only when the run completes, so an early end
// leaves the old ones as they were.
int Run(int argc, const char* const* argv) {
  // With the document on standard output ("-", or any name that leads to
  // the file standard output writes), the banner and every message go to
  // standard error, so the pipe carries only the document.
  const bool toStandardOutput =
      argc >= 3 && (strcmp(argv[2], kStandardStream) == 0 ||
                    foundation::leadsToStandardOutput(argv[2]));
  if (toStandardOutput && run.msgout == stdout) {
    run.msgout = stderr;
  }
  PrintBanner();

  run.ctry_code = CountryCode{};
  run.vectors[0] = run.vectors[1] = 0;
  QueryDbcsVectors(run.ctry_code, run.vectors, sizeof run.vectors);

  CommandLine line;
  switch (ParseCommandLine(argc, argv, line)) {
    case ParseResult::kRun:
      break;
    case ParseResult::kUsage:
      PrintUsage();
      return 8;
    case ParseResult::kHelp:
      PrintUsage();
      return 0;
    case ParseResult::kVersion:
      return 0;
    case ParseResult::kFailed:
      return 8;
  }

  // A rule that make could not read is refused before anything is written.
  if (!line.depFile.empty() && line.depTargets.empty() && !MakeCanRead(line.output, true)) {
    Say("*** ERROR *** File name cannot be written in a make rule =>%s\n", line.output.c_str());
    return 8;
  }

  // The input first: a run that cannot read it must not touch the output.
  const bool fromStandardInput = line.input == kStandardStream;
  const std::string inputName = fromStandardInput ? kStandardInputName : line.input;
  InputFile input;
  if (input.Open(line.input, true) != InputOutcome::kOpened) {
    Say("*** ERROR *** Cannot open input file =>%s\n", inputName.c_str());
    ReportReason(inputName, input.Error());
    return 8;
  }

  // Every output is followed to the file it leads to and held against the
  // input and against the other output before any of them is created or
  // emptied.
  foundation::OutputFile output;
  if (!toStandardOutput && !output.resolve(line.output.c_str())) {
    return FailedWith("*** ERROR *** Output file could not be opened\n", line.output, errno);
  }
  foundation::OutputFile dependencies;
  const bool withDependencies = !line.depFile.empty();
  if (withDependencies && !dependencies.resolve(line.depFile.c_str())) {
    return FailedWith("*** ERROR *** Dependency file could not be opened\n", line.depFile, errno);
  }
  if (!ClaimWriteTarget(toStandardOutput ? StandardOutputId() : ReplacedId(output))) {
    Say("*** ERROR *** Output file is the input file =>%s\n", line.output.c_str());
    return 8;
  }
  if (withDependencies) {
    if (!ClaimWriteTarget(ReplacedId(dependencies))) {
      Say("*** ERROR *** Dependency file is the input file =>%s\n", line.depFile.c_str());
      return 8;
    }
    if (toStandardOutput ? dependencies.toStandardOutput() : dependencies.sameTarget(output)) {
      Say("*** ERROR *** Dependency file is the output file =>%s\n", line.depFile.c_str());
      return 8;
    }
  }

  // Both are made now, before the first line is read: a folder that cannot
  // take them fails the run at once.
  if (toStandardOutput) {
    run.outFd = 1;
  } else {
    if (!output.open()) {
      return FailedWith("*** ERROR *** Output file could not be opened\n", line.output, errno);
    }
    run.outFd = output.fd();
  }
  if (withDependencies && !dependencies.open()) {
    return FailedWith("*** ERROR *** Dependency file could not be opened\n", line.depFile, errno);
  }

  ProcessOpenFile(inputName.c_str(), input);

  FlushOut();
  run.outFd = -1;
  if (run.outFailed) {
    return FailedWith("*** ERROR *** Output file could not be written\n", line.output,
                      run.outErrno);
  }
  if (MessagesLost()) return 8;
  // Under -E an error fails the run, and a failed run leaves the old
  // output and dependency file: make then builds again next time instead
  // of taking what the failed run wrote as up to date.
  if (run.errors_fail && run.errors) return 4;
  if (withDependencies) {
    if (const std::string* name = UnreadableName(line, PhonyFrom(line))) {
      Say("*** ERROR *** File name cannot be written in a make rule =>%s\n", name->c_str());
      return 8;
    }
    const std::string rule = DependencyText(line);
    if (!dependencies.write(rule.data(), static_cast<long>(rule.size()))) {
      return FailedWith("*** ERROR *** Dependency file could not be written\n", line.depFile,
                        errno);
    }
  }
  if (!toStandardOutput && !output.commit()) {
    return FailedWith("*** ERROR *** Output file could not be written\n", line.output, errno);
  }
  if (withDependencies && !dependencies.commit()) {
    return FailedWith("*** ERROR *** Dependency file could not be written\n", line.depFile,
                      errno);
  }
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

  // Messages that never reached their reader are a failure of the run too.
  if (MessagesLost() && (code == 0 || code == 4)) code = 8;
  return code;
}

}  // namespace scrivel
