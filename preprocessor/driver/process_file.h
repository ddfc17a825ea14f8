// The line loop: reads one Velmark source file line by line, dispatches the
// directives and hands every other line to the line scanner.
#ifndef SCRIVEL_DRIVER_PROCESS_FILE_H
#define SCRIVEL_DRIVER_PROCESS_FILE_H

namespace scrivel {

// Processes the file of that name from its first line to its end, writing to
// outfile. Calls itself for imbedded files.
void ProcessFile(const char* name);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_PROCESS_FILE_H
