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
#include "driver/where_filter.h"
#include "foundation/output_file.h"
#include "engine/host.h"
#include "engine/line_map.h"
#include "engine/messages.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

constexpr const char* kStandardStream = "-";
// How messages name standard input.
constexpr const char* kStandardInputName = "<stdin>";

// The identity of an output about to be written, recorded so that no file
// the run reads can be it. False when it is the input file itself.
bool ClaimWriteTarget(Engine& run, const foundation::FileId& target) {
  if (!target.valid) return true;
  const FileKey key{target.dev, target.ino};
  if (!run.files.open.empty() && key == run.files.open.front()) return false;
  AddWriteTarget(run, key.device, key.inode);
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
const std::string* UnreadableName(const Engine& run, const CommandLine& line, size_t phonyFrom) {
  if (line.depTargets.empty() && !MakeCanRead(line.output, true)) return &line.output;
  if (line.depTargets.empty() && line.withLineMap && !MakeCanRead(line.lineMap, true)) return &line.lineMap;
  for (size_t i = 0; i < run.files.read.size(); ++i) {
    if (!MakeCanRead(run.files.read[i], i >= phonyFrom)) return &run.files.read[i];
  }
  return nullptr;
}

// The prerequisites from which -MP writes an empty rule: the input is
// recorded first, unless it is standard input, which has no name for make.
size_t PhonyFrom(const Engine& run, const CommandLine& line) {
  return line.depPhony ? (line.input == kStandardStream ? 0 : 1) : run.files.read.size();
}

// The dependency file's rule, once the run has read all it reads.
std::string DependencyText(Engine& run, const CommandLine& line) {
  std::vector<std::string> targets = line.depTargets;
  if (targets.empty()) {
    targets.push_back(MakeTargetEscape(line.output));
    // The line map is made by the same command: make remakes both.
    if (line.withLineMap) targets.push_back(MakeTargetEscape(line.lineMap));
  }
  return DependencyRule(targets, run.files.read, PhonyFrom(run, line));
}

// The message about a file on its stream, the system's reason on standard
// error, and the exit code of a failed run.
int FailedWith(Engine& run, PlainMsg<> message, const std::string& file, int error) {
  Say(run, message);
  ReportReason(run, file, error);
  return 8;
}

// Whether messages meant for standard output could not be written there;
// reported once on standard error. A run whose messages are lost has
// failed, and leaves the old output.
bool MessagesLost(Engine& run) {
  if (run.diag.messagesLost) return true;
  if (run.diag.msgout == stderr || (fflush(run.diag.msgout) == 0 && !ferror(run.diag.msgout))) return false;
  run.diag.messagesLost = true;
  fputs("*** ERROR *** Messages could not be written to standard output\n", stderr);
  return true;
}

void PrintBanner(Engine& run) {
  Say(run, Msg::Banner);
}

// The outputs of one run: the document, the dependency file and the line
// map, each written through a temporary file and put in place only when
// the run completes, so an early end leaves the old ones as they were.
struct RunOutputs {
  bool toStandardOutput = false;
  foundation::OutputFile output;
  foundation::OutputFile dependencies;
  bool withDependencies = false;
  foundation::OutputFile lineMap;
};

// The banner, the lead-byte table and the command line. Gives -1 for a
// run, or the exit code.
int StartRun(Engine& run, int argc, const char* const* argv, CommandLine& line, RunOutputs& out) {
  // With the document on standard output ("-", or any name that leads to
  // the file standard output writes), the banner and every message go to
  // standard error, so the pipe carries only the document.
  out.toStandardOutput =
      argc >= 3 && (strcmp(argv[2], kStandardStream) == 0 ||
                    foundation::leadsToStandardOutput(argv[2]));
  if (out.toStandardOutput && run.diag.msgout == stdout) {
    run.diag.msgout = stderr;
  }
  PrintBanner(run);

  run.settings.ctry_code = CountryCode{};
  run.settings.vectors[0] = run.settings.vectors[1] = 0;
  QueryDbcsVectors(run.settings.ctry_code, run.settings.vectors, sizeof run.settings.vectors);

  switch (ParseCommandLine(run, argc, argv, line)) {
    case ParseResult::kRun:
      break;
    case ParseResult::kUsage:
      PrintUsage(run);
      return 8;
    case ParseResult::kHelp:
      PrintUsage(run);
      return 0;
    case ParseResult::kVersion:
      return 0;
    case ParseResult::kFailed:
      return 8;
  }

  // A rule that make could not read is refused before anything is written.
  if (!line.depFile.empty() && line.depTargets.empty()) {
    for (const std::string* target : {&line.output, line.withLineMap ? &line.lineMap : nullptr}) {
      if (target && !MakeCanRead(*target, true)) {
        Say(run, Msg::NotForMakeRule, target->c_str());
        return 8;
      }
    }
  }
  return -1;
}

// The line map, like the other outputs: never a file the run reads, nor
// one of its other outputs, nor standard output, which carries the
// messages or the document. Gives -1, or the exit code.
int ClaimLineMap(Engine& run, const CommandLine& line, RunOutputs& out) {
  if (!out.lineMap.resolve(line.lineMap.c_str())) {
    return FailedWith(run, Msg::LineMapCannotOpen, line.lineMap, errno);
  }
  if (out.lineMap.toStandardOutput()) {
    if (out.toStandardOutput) {
      Say(run, Msg::LineMapIsOutput, line.lineMap.c_str());
    } else {
      Say(run, Msg::LineMapIsStandardOutput, line.lineMap.c_str());
    }
    return 8;
  }
  if (!ClaimWriteTarget(run, ReplacedId(out.lineMap))) {
    Say(run, Msg::LineMapIsInput, line.lineMap.c_str());
    return 8;
  }
  if (!out.toStandardOutput && out.lineMap.sameTarget(out.output)) {
    Say(run, Msg::LineMapIsOutput, line.lineMap.c_str());
    return 8;
  }
  if (out.withDependencies && out.lineMap.sameTarget(out.dependencies)) {
    Say(run, Msg::LineMapIsDependency, line.lineMap.c_str());
    return 8;
  }
  return -1;
}

// Every output is followed to the file it leads to and held against the
// input and against the other outputs before any of them is created or
// emptied; then all are made, before the first line is read, so a folder
// that cannot take them fails the run at once. Gives -1, or the exit code.
int OpenOutputs(Engine& run, const CommandLine& line, RunOutputs& out) {
  if (!out.toStandardOutput && !out.output.resolve(line.output.c_str())) {
    return FailedWith(run, Msg::OutputCannotOpen, line.output, errno);
  }
  out.withDependencies = !line.depFile.empty();
  if (out.withDependencies && !out.dependencies.resolve(line.depFile.c_str())) {
    return FailedWith(run, Msg::DependencyCannotOpen, line.depFile, errno);
  }
  if (!ClaimWriteTarget(run, out.toStandardOutput ? StandardOutputId() : ReplacedId(out.output))) {
    Say(run, Msg::OutputIsInput, line.output.c_str());
    return 8;
  }
  if (out.withDependencies) {
    if (!ClaimWriteTarget(run, ReplacedId(out.dependencies))) {
      Say(run, Msg::DependencyIsInput, line.depFile.c_str());
      return 8;
    }
    if (out.toStandardOutput ? out.dependencies.toStandardOutput() : out.dependencies.sameTarget(out.output)) {
      Say(run, Msg::DependencyIsOutput, line.depFile.c_str());
      return 8;
    }
  }
  if (line.withLineMap) {
    if (const int code = ClaimLineMap(run, line, out); code >= 0) return code;
  }

  if (out.toStandardOutput) out.output.resolveStandardOutput();
  if (!out.output.open()) {
    return FailedWith(run, Msg::OutputCannotOpen, line.output, errno);
  }
  run.output.sink = &out.output;
  if (out.withDependencies && !out.dependencies.open()) {
    return FailedWith(run, Msg::DependencyCannotOpen, line.depFile, errno);
  }
  if (line.withLineMap) {
    if (!out.lineMap.open()) return FailedWith(run, Msg::LineMapCannotOpen, line.lineMap, errno);
    StartLineMap(run, line.output);
    run.lineMap.sink = &out.lineMap;
  }
  return -1;
}

// After the last line: the checks that fail a run, then every output put in
// place. Gives the exit code.
int FinishOutputs(Engine& run, const CommandLine& line, RunOutputs& out) {
  FlushOut(run);
  run.output.sink = nullptr;
  if (run.output.failed) {
    return FailedWith(run, Msg::OutputCannotWrite, line.output, run.output.error);
  }
  if (MessagesLost(run)) return 8;
  // Under -E an error fails the run, and a failed run leaves the old
  // output and dependency file: make then builds again next time instead
  // of taking what the failed run wrote as up to date.
  if (run.settings.errors_fail && run.diag.errors) return 4;
  if (out.withDependencies) {
    if (const std::string* name = UnreadableName(run, line, PhonyFrom(run, line))) {
      Say(run, Msg::NotForMakeRule, name->c_str());
      return 8;
    }
    const std::string rule = DependencyText(run, line);
    if (!out.dependencies.write(rule.data(), static_cast<long>(rule.size()))) {
      return FailedWith(run, Msg::DependencyCannotWrite, line.depFile, errno);
    }
  }
  if (line.withLineMap && !FinishLineMap(run)) {
    return FailedWith(run, Msg::LineMapCannotWrite, line.lineMap, run.lineMap.error);
  }
  if (!out.toStandardOutput && !out.output.commit()) {
    return FailedWith(run, Msg::OutputCannotWrite, line.output, errno);
  }
  if (out.withDependencies && !out.dependencies.commit()) {
    return FailedWith(run, Msg::DependencyCannotWrite, line.depFile, errno);
  }
  if (line.withLineMap && !out.lineMap.commit()) {
    return FailedWith(run, Msg::LineMapCannotWrite, line.lineMap, errno);
  }
  return 0;
}

int Run(Engine& run, int argc, const char* const* argv) {
  // The filter: its standard output carries the rewritten text alone.
  if (argc >= 2 && IsWhereOption(argv[1])) return RunWhere(run, argc, argv);

  CommandLine line;
  RunOutputs out;
  if (const int code = StartRun(run, argc, argv, line, out); code >= 0) return code;

  // The input first: a run that cannot read it must not touch the output.
  const bool fromStandardInput = line.input == kStandardStream;
  const std::string inputName = fromStandardInput ? kStandardInputName : line.input;
  InputFile input(run);
  if (input.Open(line.input, true) != InputOutcome::kOpened) {
    Say(run, Msg::CannotOpenInput, inputName.c_str());
    ReportReason(run, inputName, input.Error());
    return 8;
  }
  if (const int code = OpenOutputs(run, line, out); code >= 0) return code;

  // What the run read is held against what it produces: the command line
  // first, then each file as it is read.
  for (int i = 1; i < argc; ++i) run.meter.read += strlen(argv[i]) + 1;
  ProcessOpenFile(run, inputName.c_str(), input);
  return FinishOutputs(run, line, out);
}

}  // namespace

int RunScrivel(int argc, const char* const* argv) {
  Engine run;
  return RunScrivel(run, argc, argv);
}

int RunScrivel(Engine& run, int argc, const char* const* argv) {
  setlocale(LC_CTYPE, "");

  int code;
  try {
    code = Run(run, argc, argv);
  } catch (const RunEnded& ended) {
    code = ended.code;
  } catch (const std::bad_alloc&) {
    Say(run, Msg::OutOfMemory);
    code = 8;
  }

  // Messages that never reached their reader are a failure of the run too.
  if (MessagesLost(run) && (code == 0 || code == 4)) code = 8;
  return code;
}

}  // namespace scrivel
