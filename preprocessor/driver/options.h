// The command line of scrivel: the two file names, then options, read by one
// parser from one table of option forms.
#ifndef SCRIVEL_DRIVER_OPTIONS_H
#define SCRIVEL_DRIVER_OPTIONS_H

#include <string>
#include <vector>

#include "engine/state.h"

namespace scrivel {

// What a command line asks for besides the run-wide settings, which the
// parser sets in `run` as it reads them.
struct CommandLine {
  std::string input;   // "-": standard input
  std::string output;  // "-": standard output, messages to standard error
  std::string depFile;                  // -MF: where the make rule goes
  std::vector<std::string> depTargets;  // -MT: the rule's targets
  bool depPhony = false;                // -MP: an empty rule per prerequisite
  std::string lineMap;                  // -L: where the line map goes
  bool withLineMap = false;
};

enum class ParseResult {
  kRun,
  kUsage,    // too few arguments: the usage text, exit 8
  kHelp,     // --help alone: the usage text, exit 0
  kVersion,  // --version alone: the version line, exit 0
  kFailed,   // a message has been printed: exit 8
};

// Reads argv (the program name first). Definitions are entered into the
// symbol table as they are read, left to right.
ParseResult ParseCommandLine(Engine& run, int argc, const char* const* argv, CommandLine& line);

// The usage text, one line per option form.
void PrintUsage(Engine& run);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_OPTIONS_H
