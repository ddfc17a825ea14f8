// The line loop: reads one Velmark source file line by line, dispatches the
// directives and hands every other line to the line scanner.
#ifndef SCRIVEL_DRIVER_PROCESS_FILE_H
#define SCRIVEL_DRIVER_PROCESS_FILE_H

#include "engine/state.h"

namespace scrivel {

class InputFile;

// Processes the file of that name from its first line to its end, writing to
// outfile. Calls itself for imbedded files.
void ProcessFile(Engine& run, const char* name);

// The same for a file already open (the run's input, which is opened before
// the output is created), reported under `name`. Closes it.
void ProcessOpenFile(Engine& run, const char* name, InputFile& input);

// The messages of the bound on the number of files a run reads (once per
// run) and of an input that is a file the run writes (which ends the run).
void ReportTooManyFiles(Engine& run, const char* file, long line, const char* name);
[[noreturn]] void ReportReadingOutput(Engine& run, const char* file, long line, const char* name);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_PROCESS_FILE_H
