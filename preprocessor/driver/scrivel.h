// The entry of scrivel: banner, command line, run-wide settings, the output
// file, and the input file handed to the line processor.
#ifndef SCRIVEL_DRIVER_SCRIVEL_H
#define SCRIVEL_DRIVER_SCRIVEL_H

#include "engine/state.h"

namespace scrivel {

// Runs scrivel once, as `main` would with these arguments, and returns the
// exit code. Each run builds an Engine of its own, so it can be called many
// times in one process.
int RunScrivel(int argc, const char* const* argv);

// The same on an engine the caller built, fresh: where messages go and
// whether the shortcuts are taken may be set on it first, and what the
// run left in it is there to look at afterwards.
int RunScrivel(Engine& run, int argc, const char* const* argv);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_SCRIVEL_H
