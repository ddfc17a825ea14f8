#include <cstdio>
#include <cstdlib>

#include "driver/scrivel.h"
#include "foundation/output_file.h"

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the first file opened, and
  // messages would land in it.
  foundation::reopenClosedStandardStreams();
  // An interrupted run leaves the old output and no temporary file.
  foundation::installAbandonOnSignals();
  const int code = scrivel::RunScrivel(argc, argv);
  // The run has closed its output file. Its symbol and macro tables go with
  // the process: freeing a large header's records one by one would cost as
  // much as a tenth of loading them.
  std::fflush(nullptr);
  std::_Exit(code);
}
