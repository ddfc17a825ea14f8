// tallier: module-definition to export-directive converter.

#include <cstdio>
#include <cstdlib>

#include "foundation/output_file.h"
#include "tallier/tallier_app.h"

int main(int argc, char* argv[]) {
  // Before any file is opened, so that none takes a standard stream's place.
  foundation::reopenClosedStandardStreams();
  foundation::installAbandonOnSignals();
  int code;
  {
    tallier::TallierApp app(argc, argv);
    std::fputs("TALLIER - module-definition to export-directive converter\n"
               "Version 2.1 of the Velmark help tools.\n"
               "Writes the exports of a .DEF file as 'name'.ordinal , lines\n"
               "into a .EXP file in the same directory.\n"
               "\n",
               stdout);
    std::fflush(stdout);
    if (app.arguments.count() != 1) {
      app.usage();
      code = 1;
    } else {
      code = app.convert();
    }
  }  // the program object drops an EXP file not committed
  // Messages that never reached the user are a failure of their own.
  if (foundation::standardOutputFailed()) {
    foundation::reportStandardOutputFailure("tallier");
    if (code == 0) code = 3;
  }
  return code;
}
