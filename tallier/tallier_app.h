// tallier: turns the export lines of a module-definition (.DEF) file into
// an export-directive (.EXP) file next to it.
#ifndef TALLIER_TALLIER_APP_H
#define TALLIER_TALLIER_APP_H

#include <fstream>
#include <iosfwd>
#include <string>

#include "foundation/oapp.h"
#include "foundation/ostring.h"

namespace tallier {

// The most characters one read takes; the line buffer holds them, the
// terminator and one spare byte.
constexpr long kLineLimit = 1038;
constexpr long kBufferSize = 1040;

// Reads the characters up to, not including, the next line feed, at most
// `limit` of them, into buffer, NUL-terminated, and gives their number. The
// line feed is consumed only when the read stopped before the limit, so the
// rest of a longer line comes back as a line of its own; a read that stops
// at the limit leaves the stream good. An empty line gives 0. Gives -1 at
// the end of the input before any character and on a stream error (the
// stream is then bad).
long readLine(std::istream& in, char* buffer, long limit);

// Turns one line of a DEF file into its export line (without line end):
//   "'" entry name "'." ordinal field " ,"
// The entry name runs from the first non-blank character (blanks are
// spaces only; a tab belongs to the name) to the first blank after it; the
// ordinal field is everything after the line's last '@', verbatim.
// A line without a blank after its entry name, such as Func@1, names its
// entry up to the last '@' ('Func'.1 ,): the '@' is what separates name and
// ordinal in that form, and taking the whole rest of the line would put the
// ordinal into the name.
// Gives false, and leaves result alone, for a line without '@'.
bool exportLine(const char* line, std::string& result);

// Upper-cases the file-name component of a path (what follows the last
// '/') in place; the directory part stays as given, since it has to name a
// directory that exists.
void upperCaseFileName(char* path);

// The EXP name: the DEF name cut at the last '.' of its file-name component,
// followed by ".EXP". A file name without a '.' keeps its whole name, so the
// EXP file always lands in the DEF file's own directory.
OString exportFileName(const OString& defName);

class TallierApp : public OVioApp {
public:
  TallierApp(int argc, const char* const argv[]);

  // Converts the DEF file named by the single argument, writes the closing
  // lines and returns; every failure ends the program with its exit code.
  void convert();
  // Writes the three usage lines.
  void usage();

  std::ifstream defFile;
  std::ofstream expFile;
};

}  // namespace tallier

#endif
