// The conversion of C and C++ source files into Velmark include files.
#ifndef QUILLET_CONVERT_H
#define QUILLET_CONVERT_H

#include <fstream>
#include <iosfwd>

#include "foundation/ostring.h"

namespace quillet {

// The most characters one read takes; the working buffer holds them and the
// terminator.
constexpr long kLineLimit = 2599;
constexpr long kBufferSize = kLineLimit + 1;

// Reads the characters up to, not including, the next line feed, at most
// `limit` of them, into buffer (limit + 1 bytes), NUL-terminated. The line
// feed is consumed only when the read stopped before the limit, so the rest
// of a longer line comes back from the next read as a line of its own; a
// read that stops at the limit leaves the stream good. An empty line is a
// successful read of empty text. Fails only at the end of the input before
// any character, or on a stream error (the stream is then bad).
bool readLine(std::istream& in, char* buffer, long limit);

// Replaces the three characters that Velmark reserves by their entity
// references. "&" goes first, so the "&" of the two later references stays
// as it is.
void escapeLine(OString& line);

enum class ConvertResult {
  done,
  sourceNotOpened,
  targetNotOpened,
  readFailed,
  writeFailed,
};

// Copies every line of in to out, escaped, each followed by a line end and
// flushed at once. buffer is the working buffer (kBufferSize bytes), line
// the string reused for every line. Lines are NUL-terminated text: what
// follows a NUL byte within a line is not carried over.
ConvertResult convertSource(std::istream& in, std::ostream& out, char* buffer,
                            OString& line);

// Converts the source file into the include file through the two streams,
// which are reused from file to file and left closed and clean. Both files
// are opened before either result is looked at, so the include file is
// created (or emptied) even when the source cannot be opened.
ConvertResult convertFile(const char* sourceName, const char* includeName,
                          std::ifstream& source, std::ofstream& target,
                          char* buffer, OString& line);

// The include file's name: the target directory as given, a '/', the last
// component of the source's name and ".vmk". A target that already ends in
// '/' gets a second one; the name still works.
OString includeFileName(const char* targetDirectory, const char* sourceName);

}  // namespace quillet

#endif
