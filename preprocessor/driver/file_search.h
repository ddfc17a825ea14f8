// Finding the files that Velmark source names (imbeds, C define files,
// artwork) and qualifying the file names in artwork tags.
#ifndef SCRIVEL_DRIVER_FILE_SEARCH_H
#define SCRIVEL_DRIVER_FILE_SEARCH_H

#include <string>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

// Cleans `name` in place (leading white space, cut at the first white space,
// "<...>" and "\"...\"" removed) and searches the current directory and the
// INCLUDE list. 1 with the full name in `result`, or 0.
int GetImbedFileFullName(Engine& run, std::string& name, std::string& result);

// What GetImbedFileFullName made of the name `written` (up to its first
// NUL) when this run found it before; nullptr otherwise. It stays in place
// for the run.
const FoundFile* FoundBefore(Engine& run, std::string_view written);

// Qualifies the file names in the first ":artwork" tag of `line` in place,
// all or nothing; prints a message and leaves the line unchanged on failure.
void ResolvePath(Engine& run, std::string& line, const char* file, long line_number);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_FILE_SEARCH_H
