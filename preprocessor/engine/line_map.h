// The line map of a run (-L): for every line of the output, the file and
// line that the run's messages name for it, and for a line a macro made,
// the macro and the body line. What help compilers report against the
// flat output is traced back to the source with it (see where_filter.h).
//
// The map is kept beside the output without touching the scanner: the
// line loop and the macro expansion say which line they are working on,
// and the output lines are counted in the text the output gathers, each
// line given to the place that was current when its first byte was
// written. A run without -L pays one test of `on` per source line.
//
// The map's text, one entry a line:
//   # scrivel line map
//   output NAME
//   FIRST LAST FILE LINE
//   FIRST LAST FILE LINE MACRO BODYFILE BODYLINE
// Output lines FIRST to LAST: with four fields, lines LINE to
// LINE+(LAST-FIRST) of FILE; with seven, made by macro MACRO on line LINE
// of FILE from its body lines BODYLINE to BODYLINE+(LAST-FIRST), which lie
// in BODYFILE. Names are written with every byte up to the blank, DEL and
// the backslash as a backslash and three octal digits, so that blanks
// survive field splitting.
#ifndef SCRIVEL_ENGINE_LINE_MAP_H
#define SCRIVEL_ENGINE_LINE_MAP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace foundation {
class Sink;
}

namespace scrivel {

struct Engine;
struct MacroEntry;

// A source line: a file of the map's table and a line number as the
// messages count it (each piece of a long line counts).
struct SourceLine {
  uint32_t file = 0;
  long line = 0;
};

// Where output is being made: the source line being read and, inside a
// macro expansion, the macro and the body line being written.
struct MapPlace {
  SourceLine source;
  const MacroEntry* macro = nullptr;
  SourceLine body;
};

// The map of one run; `on` only under -L.
struct LineMap {
  bool on = false;
  std::string outputName;
  // Where the text goes as it grows (the map's temporary file); until it
  // is given, and for what is left at the end, the text waits in `text`.
  foundation::Sink* sink = nullptr;
  bool failed = false;
  int error = 0;
  std::string text;

  // The files named so far, escaped, and their places in the table.
  std::vector<std::string> files;
  std::unordered_map<std::string, uint32_t> fileIds;

  SourceLine reading;  // the source line the line loop is at
  MapPlace place;      // where output is being made now
  // Of the output gathered but not yet handed on, the bytes counted.
  size_t counted = 0;
  // Whether the next byte written begins an output line.
  bool atLineStart = true;
  uint64_t lines = 0;  // output lines begun

  // The entry being extended: output lines first..last from `from`.
  bool open = false;
  uint64_t first = 0;
  uint64_t last = 0;
  MapPlace from;
  std::string macroName;  // the macro's name when the entry began, escaped
  const MacroEntry* namedMacro = nullptr;  // whose name that is
  std::string macroRaw;                    // and as it was then
};

// Escapes a name for the map; UnescapeMapName undoes it (false on a
// broken escape).
std::string EscapeMapName(std::string_view name);
bool UnescapeMapName(std::string_view text, std::string& name);

// Starts the map of a run whose output is named `outputName`.
void StartLineMap(Engine& run, std::string_view outputName);

// The map's number for the file `name` (as messages name it).
uint32_t LineMapFile(Engine& run, const char* name);

// The line loop is at line `line` of file `file`; output from here on is
// made from it.
void LineMapSourceLine(Engine& run, uint32_t file, long line);

// Output from here on is made at `place`.
void LineMapMove(Engine& run, const MapPlace& place);

// Counts the output lines begun in `text`, about to leave the output's
// buffer, for the place current now.
void LineMapCount(Engine& run, const char* text, size_t length);

// After the last output: ends the last entry and hands all the text to the
// sink. False when the sink failed (see `error`).
bool FinishLineMap(Engine& run);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_LINE_MAP_H
