// tallier: turns the export lines of a module-definition (.DEF) file into
// an export-directive (.EXP) file next to it.
#ifndef TALLIER_TALLIER_APP_H
#define TALLIER_TALLIER_APP_H

#include <string>

#include "foundation/line_io.h"
#include "foundation/oapp.h"
#include "foundation/output_file.h"
#include "foundation/ostring.h"

namespace tallier {

using foundation::FileSink;
using foundation::FileSource;
using foundation::LineReader;
using foundation::OutputFile;
using foundation::Sink;
using foundation::Source;
using foundation::StreamSource;

// The most characters one read takes.
constexpr long kLineLimit = 1038;
// The DEF file is taken in blocks of this size; a block always holds at
// least one read of the longest kind.
constexpr long kBlockSize = 64 * 1024;
// The longest export line: apostrophe, a name and an ordinal field of at
// most a read each, apostrophe and full stop, blank and comma, line end.
constexpr long kExportSize = 2 * kLineLimit + 6;

// Turns one line of a DEF file (length characters; the line ends at a NUL
// byte before that) into its export line, without line end, in out
// (kExportSize bytes hold the export line of any read), and gives its
// length:
//   "'" entry name "'." ordinal field " ,"
// The entry name runs from the first non-blank character (blanks are
// spaces only; a tab belongs to the name) to the first blank after it; the
// ordinal field is everything after the line's last '@', verbatim.
// A line without a blank after its entry name, such as Func@1, names its
// entry up to the last '@' ('Func'.1 ,): the '@' is what separates name and
// ordinal in that form, and taking the whole rest of the line would put the
// ordinal into the name.
// Gives -1, and leaves out alone, for a line without '@'.
long exportLine(const char* line, long length, char* out);

// The same for a NUL-terminated line into a string; false, with result
// left alone, for a line without '@'.
bool exportLine(const char* line, std::string& result);

enum class ExportResult { done, invalidLine, readFailed, writeFailed };

// What convertExports did: the export lines written and, after an invalid
// line, that line's text as the messages show it (in the working buffer).
struct ExportRun {
  long written = 0;
  const char* invalid = nullptr;
  long invalidLength = 0;
};

// Writes the export line of every read of the DEF text to the EXP text,
// each with its line end and handed over whole before the next read, and
// stops at the first read without '@', the first read error or the first
// write that fails. A carriage return that ends a line belongs to its line
// end. buffer: kBlockSize + kExportSize bytes.
ExportResult convertExports(Source& def, Sink& exp, char* buffer, ExportRun& run);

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
  // lines and gives the exit code: 0 when complete, else the code of the
  // first failure, which stops the conversion. The EXP file is written
  // through a temporary file that replaces it only when the whole DEF file
  // is converted: after any failure the old EXP file stays as it was.
  int convert();
  // Writes the three usage lines.
  void usage();

  FileSource defFile;
  OutputFile expFile;
};

}  // namespace tallier

#endif
