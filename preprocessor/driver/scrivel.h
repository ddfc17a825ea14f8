// The entry of scrivel: banner, command line, run-wide settings, the output
// file, and the input file handed to the line processor.
#ifndef SCRIVEL_DRIVER_SCRIVEL_H
#define SCRIVEL_DRIVER_SCRIVEL_H

namespace scrivel {

// Runs scrivel once, as `main` would with these arguments, and returns the
// exit code. Resets the run-wide state first, so it can be called many times
// in one process.
int RunScrivel(int argc, const char* const* argv);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_SCRIVEL_H
