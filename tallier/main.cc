// tallier: module-definition to export-directive converter.
#include <cstdio>
#include <cstdlib>

#include "tallier/tallier_app.h"
#include "velmark_version.h"

int main(int argc, char* argv[]) {
  tallier::TallierApp app(argc, argv);

  std::fputs("TALLIER - module-definition to export-directive converter\n"
             "Version " VELMARK_VERSION " of the Velmark help tools.\n"
             "Writes the exports of a .DEF file as 'name'.ordinal , lines\n"
             "into a .EXP file in the same directory.\n"
             "\n",
             stdout);
  std::fflush(stdout);

  if (app.arguments.count() != 1) {
    app.usage();
    std::exit(1);
  }
  app.convert();
  std::exit(0);
}
