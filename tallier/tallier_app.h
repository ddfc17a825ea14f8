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
// The longest export line: the separator that ends the line before it
// (blank, comma, line end) when the last line is to have no comma,
// apostrophe, a name and an ordinal field of at most a read each,
// apostrophe and full stop, blank and comma, line end.
constexpr long kExportSize = 3 + 2 * kLineLimit + 6;
// EXP text bound for a temporary file is collected in blocks of this size.
constexpr long kOutputBlockSize = 128 * 1024;
// The working buffer of convertExports.
constexpr long kBufferSize = kBlockSize + kExportSize;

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

// How a run reads the DEF file and ends the EXP file.
struct ExportOptions {
  // The whole module-definition language (-f): see FullDefinition.
  bool full = false;
  // No comma after the last export line (-n), so that the EXP file can go
  // to the linker as it is.
  bool noFinalComma = false;
};

// One line of a DEF file in the whole module-definition language:
//   - ';' starts a comment that runs to the line end (not inside a quoted
//     text, such as a DESCRIPTION's);
//   - blank lines (blanks are spaces and tabs) are passed over;
//   - a line that begins with a statement keyword (NAME, LIBRARY,
//     DESCRIPTION, EXPORTS, IMPORTS, SEGMENTS, ..., upper case as linkers
//     write them) starts that statement; the lines up to the next
//     statement belong to it;
//   - the lines of every statement but EXPORTS are passed over; so is the
//     rest of a line of them cut at the read limit;
//   - a line of the EXPORTS section, and the rest of the EXPORTS line
//     itself, is an export entry. Lines before the first statement are
//     export entries too: the form tallier has always read.
class FullDefinition {
public:
  // The export entry of one read (length characters, without its line
  // end): false when the read holds none. The entry is the read's text
  // from its first non-blank character, with the comment and the blanks
  // before it gone. cut: the read stopped at the limit, so the next read
  // is the rest of the same line.
  bool entry(const char* text, long length, bool cut, const char*& entry, long& entryLength);

private:
  bool inExports_ = true;
  bool restSkipped_ = false;  // the rest of a cut line is no entry
  bool continues_ = false;    // this read is the rest of a cut line
};

// The export line of an entry in the whole module-definition language,
//   name[=internal|==forward] @ordinal [NONAME] [DATA|PRIVATE|CONSTANT|RESIDENTNAME] ...
// without line end, in out (kExportSize bytes), and its length:
//   "'" name "'." ordinal field
// The name runs to the first blank or '='; a name in quotes ("Func" or
// 'Func') is taken without them. The ordinal field is what follows the
// first '@' that begins a word after the name and is followed by a digit
// (blanks between them allowed), verbatim to the end of the entry. Gives
// -1 for an entry without an ordinal. Blanks are spaces and tabs.
long fullExportBody(const char* entry, long length, char* out);

enum class ExportResult { done, invalidLine, readFailed, writeFailed };

// What convertExports did: the export lines written and, after an invalid
// line, that line's text as the messages show it (in the working buffer)
// and, in the whole language, its line number in the DEF file.
struct ExportRun {
  long written = 0;
  const char* invalid = nullptr;
  long invalidLength = 0;
  long invalidLine = 0;
};

// Writes the export line of every read of the DEF text to the EXP text,
// each handed over whole before the next read, and stops at the first
// read without '@' (in the whole language: the first entry without an
// ordinal), the first read error or the first write that fails. A carriage
// return that ends a line belongs to its line end. Every line ends in
// " ," and a line end; with noFinalComma the last one only in a line end,
// so each line's end goes out with the next line, and the last one's when
// the DEF text is through. buffer: kBufferSize bytes.
ExportResult convertExports(Source& def, Sink& exp, char* buffer, ExportRun& run,
                            const ExportOptions& options = {});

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

  // Takes the options -f (--full) and -n (--no-final-comma), also bundled
  // as -fn, out of `arguments` into `options`, up to an argument "--",
  // which goes too. Every other argument stays, so a DEF file is named as
  // before.
  void takeOptions();

  // Converts the DEF file named by the single argument, writes the closing
  // lines and gives the exit code: 0 when complete, else the code of the
  // first failure, which stops the conversion. The EXP file is written
  // through a temporary file that replaces it only when the whole DEF file
  // is converted: after any failure the old EXP file stays as it was.
  int convert();
  // Writes the three usage lines.
  void usage();
  // Writes the usage lines and what each option does.
  void help();

  FileSource defFile;
  OutputFile expFile;
  ExportOptions options;
};

}  // namespace tallier

#endif
