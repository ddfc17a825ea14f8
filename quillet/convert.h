// The conversion of C and C++ source files into Velmark include files.
#ifndef QUILLET_CONVERT_H
#define QUILLET_CONVERT_H

#include "foundation/line_io.h"
#include "foundation/output_file.h"
#include "foundation/ostring.h"

namespace quillet {

using foundation::FileSink;
using foundation::FileSource;
using foundation::LineReader;
using foundation::OutputFile;
using foundation::Sink;
using foundation::Source;
using foundation::StreamSink;
using foundation::StreamSource;

// The most characters one read of a source takes.
constexpr long kLineLimit = 2599;
// Source text is taken from the file in blocks of this size; a block always
// holds at least one read of the longest kind.
constexpr long kBlockSize = 64 * 1024;
// The longest include-file line: every character of a longest read turned
// into the longest entity reference ("&numsign.", nine characters), and the
// line end.
constexpr long kEscapedSize = 9 * kLineLimit + 1;
// Include-file text bound for a temporary file is collected in blocks of
// this size.
constexpr long kOutputBlockSize = 128 * 1024;
// The working buffer, obtained once for the whole run: the block of source
// text, the include-file line being written, and the block of include-file
// text.
constexpr long kBufferSize = kBlockSize + kEscapedSize + kOutputBlockSize;

// Writes text with every "&" replaced by "&amp.", ":" by "&colon." and "#"
// by "&numsign." into out (9 * length bytes at least) and gives the number
// of bytes written. Lines are text: the copy stops at a NUL byte. An entity
// already in the source is shown, not interpreted ("&colon." becomes
// "&amp.colon.").
long escapeLine(const char* text, long length, char* out);

// The same in place on a string.
void escapeLine(OString& line);

enum class ConvertResult {
  done,
  sourceNotOpened,
  targetNotOpened,
  targetIsSource,
  readFailed,
  writeFailed,
};

// Copies every read of the source to the target, escaped, each followed by
// a line end and handed to the target as one piece before the next read.
// buffer is the working buffer (kBufferSize bytes; the output block is not
// used). Stops at the first write that fails.
ConvertResult convertSource(Source& in, Sink& out, char* buffer);

// Converts the source file into the include file. The source is opened
// first: one that cannot be opened leaves the include file alone. The
// include file is written through a temporary file beside the file it
// leads to, which replaces it only once the whole source is converted; what
// goes there is written a block at a time, since nobody can read it before
// the rename. An include file that is no regular file (a FIFO, a terminal)
// gets every line the moment it is converted. An include file that leads
// to the source itself (a hard or symbolic link, a name through /proc) is
// refused before anything is created. After a
// failure the old include file stays as it was. A source whose reading or
// closing fails is a read failure. The system's reason for a failure goes
// to *error when it is given.
ConvertResult convertFile(const char* sourceName, const char* includeName, char* buffer,
                          int* error = nullptr);

// The include file's name: the target directory as given, a '/', the last
// component of the source's name and ".vmk". A target that already ends in
// '/' gets a second one; the name still works.
OString includeFileName(const char* targetDirectory, const char* sourceName);

// True when name is a directory (after symbolic links): a pattern that
// names one matches no source file, since directories are never collected.
bool namesDirectory(const char* name);

}  // namespace quillet

#endif
