#include <cstdio>
#include <cstdlib>

#include "driver/scrivel.h"

int main(int argc, char** argv) {
  const int code = scrivel::RunScrivel(argc, argv);
  // The run has closed its output file. Its symbol and macro tables go with
  // the process: freeing a large header's records one by one would cost as
  // much as a tenth of loading them.
  std::fflush(nullptr);
  std::_Exit(code);
}
