// tallier: module-definition to export-directive converter.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/output_file.h"
#include "tallier/tallier_app.h"
#include "velmark_version.h"

int main(int argc, char* argv[]) {
  // Before any file is opened, so that none takes a standard stream's place.
  foundation::reopenClosedStandardStreams();
  foundation::installAbandonOnSignals();
  int code;
  {
    tallier::TallierApp app(argc, argv);
    std::fputs("TALLIER - module-definition to export-directive converter\n"
               "Version " VELMARK_VERSION " of the Velmark help tools.\n"
               "Writes the exports of a .DEF file as 'name'.ordinal , lines\n"
               "into a .EXP file in the same directory.\n"
               "\n",
               stdout);
    std::fflush(stdout);
    app.takeOptions();
    // --version alone is answered by the banner, --help alone by the usage.
    const OString* only = app.arguments.count() == 1 ? app.arguments.elementAt(1) : nullptr;
    if (only != nullptr && std::strcmp(only->text(), "--version") == 0) {
      code = 0;
    } else if (only != nullptr && std::strcmp(only->text(), "--help") == 0) {
      app.help();
      code = 0;
    } else if (app.arguments.count() != 1) {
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
