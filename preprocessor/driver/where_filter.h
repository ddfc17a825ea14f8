// scrivel --where MAP: reads a help compiler's messages on standard input
// and writes them back with every reference to a line of the output that
// MAP describes (engine/line_map.h) turned into the source line that made
// it, so that an editor jumps from the message to the line to fix.
#ifndef SCRIVEL_DRIVER_WHERE_FILTER_H
#define SCRIVEL_DRIVER_WHERE_FILTER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"

namespace scrivel {

// One entry of a line map, names unescaped.
struct MapEntry {
  uint64_t first = 0;
  uint64_t last = 0;
  std::string file;
  long line = 0;
  bool inMacro = false;
  std::string macro;
  std::string bodyFile;
  long bodyLine = 0;
};

// A line map as read back: the output's name and the entries in order of
// their output lines.
struct LoadedMap {
  std::string output;
  std::vector<MapEntry> entries;

  // The entry that holds output line `n`, or nullptr.
  const MapEntry* Find(uint64_t n) const;
};

// Reads the text of a line map. False when it is none; `badLine` is then
// the number of the first line that is not what a map holds.
bool ParseLineMap(std::string_view text, LoadedMap& map, size_t& badLine);

// Appends `line` (one line of text, its line end included if it has one)
// to `out` with each reference to a line of the map's output rewritten:
// «NAME:LINE», «NAME(LINE)», «NAME, line LINE» and «NAME line LINE»
// (NAME also in double quotes) become «SOURCE:LINE», and for a line a
// macro made, « (in macro MACRO at BODYFILE:BODYLINE)» goes at the end of
// the line, before its line end. NAME counts only where it stands as a
// whole name: not after a byte that file names hold, such as a letter, a
// digit, ".", "/" or "-". Everything else is copied byte for byte.
void RewriteLine(const LoadedMap& map, std::string_view line, std::string& out);

// Whether `arg` asks for the filter: "--where", or "--where=MAP".
bool IsWhereOption(const char* arg);

// The filter as a run of its own: messages on standard error, exit code 0,
// or 8 when the map cannot be read or the text cannot be read or written.
int RunWhere(Engine& run, int argc, const char* const* argv);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_WHERE_FILTER_H
