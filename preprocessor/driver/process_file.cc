#include "driver/process_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/conditions.h"
#include "driver/define_file.h"
#include "driver/file_search.h"
#include "driver/host_path.h"
#include "driver/reference_prefetch.h"
#include "engine/macros.h"
#include "engine/scanner.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// A line arrives in pieces of at most this many characters, line end
// included; each piece counts and is handled as a line of its own.
constexpr size_t kReadLimit = 2046;

// Files read by imbeds nest at most this deep (the input file included).
constexpr size_t kMaxOpenFiles = 64;

// Reads a file in large blocks and hands it out in pieces the way a line
// read with a 2047-byte limit does.
class LineReader {
 public:
  static constexpr size_t kNoNul = ~size_t{0};

  explicit LineReader(FILE* file) : file_(file), buffer_(1 << 16) {}

  // What Read tells of a piece besides its text.
  struct Piece {
    size_t read = 0;          // bytes as read; 0 at the end of the file
    size_t text = 0;          // up to the first NUL: what the rest sees
    bool opening = true;      // "&" or ":" in the text (true: look)
    bool artwork = true;      // ":a" in the text (true: look)
  };

  // The next piece into `line` (room for kReadLimit + 1 bytes), terminated;
  // its length 0 at the end of the file or on a read error. The same pass
  // that finds the line's end tells whether the text can hold a reference
  // or an artwork tag, for a piece that lies in one block; for one that
  // spans two, both answers are "look".
  Piece Read(char* line) {
    Piece piece;
    size_t n = 0;
    size_t text = kNoNul;
    bool first = true;
    while (n < kReadLimit) {
      if (begin_ == end_ && !Fill()) break;
      const size_t want = std::min(end_ - begin_, kReadLimit - n);
      const char* from = buffer_.data() + begin_;
      const LineSurvey survey = SurveyLine(from, from + want);
      const char* stop = survey.stop;
      if (stop != from + want && *stop == '\0') {
        if (text == kNoNul) text = n + static_cast<size_t>(stop - from);
        const void* feed = memchr(stop, '\n', static_cast<size_t>(from + want - stop));
        stop = feed ? static_cast<const char*>(feed) : from + want;
      }
      const bool newline = stop != from + want;
      const size_t take = newline ? static_cast<size_t>(stop - from) + 1 : want;
      if (first && (newline || take == kReadLimit)) {
        piece.opening = survey.opening;
        piece.artwork = survey.colonA;
      }
      first = false;
      memcpy(line + n, from, take);
      n += take;
      begin_ += take;
      if (newline) break;
    }
    line[n] = '\0';
    piece.read = n;
    piece.text = text == kNoNul ? n : text;
    return piece;
  }

  // The text read from the file but not handed out yet, and a number that
  // changes whenever the buffer is refilled.
  std::string_view Ahead() const { return {buffer_.data() + begin_, end_ - begin_}; }
  uint64_t Block() const { return fills_; }

 private:
  bool Fill() {
    if (done_) return false;
    begin_ = 0;
    ++fills_;
    end_ = fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ == 0) done_ = true;
    return end_ != 0;
  }

  FILE* file_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool done_ = false;
  uint64_t fills_ = 0;
};

// Closes the file and takes it off the list of open files however
// processing ends.
struct OpenFile {
  FILE* file;
  ~OpenFile() {
    fclose(file);
    run.openFiles.pop_back();
  }
};

enum class Directive { Imd, Im, Nameit, When, Dm, Aa, Config, None };

struct Prefix {
  const char* text;
  size_t length;
  Directive directive;
};

// In the order they are tried; the blank is part of each prefix.
constexpr Prefix kPrefixes[] = {
    {".imd ", 5, Directive::Imd},   {".im ", 4, Directive::Im},
    {".nameit ", 8, Directive::Nameit}, {".when ", 6, Directive::When},
    {".dm ", 4, Directive::Dm},     {".aa ", 4, Directive::Aa},
    {".config ", 8, Directive::Config},
};

Directive FindDirective(const char* line) {
  if (line[0] != '.') return Directive::None;
  // Only the prefixes whose first letter matches are compared in full.
  const char letter = static_cast<char>(line[1] | 0x20);
  for (const Prefix& p : kPrefixes) {
    if (p.text[1] == letter && StartsWithNoCase(line, {p.text, p.length})) return p.directive;
  }
  return Directive::None;
}

// The line, which ends at `end`, holds ":artwork" at the start of a unit.
// Without double-byte characters each colon is checked where it stands.
bool HasArtworkTag(const char* line, const char* end) {
  constexpr std::string_view kTag = ":artwork";
  if (!LeadTableEmpty()) return strstr(line, ":artwork") != nullptr;
  for (const char* p = FindAny<':'>(line, end); p != end; p = FindAny<':'>(p + 1, end)) {
    if (static_cast<size_t>(end - p) >= kTag.size() && p[1] == 'a' &&
        memcmp(p, kTag.data(), kTag.size()) == 0) {
      return true;
    }
  }
  return false;
}

// ".im NAME": finds the file and processes it in place of the line.
void Imbed(const char* text, const char* file, long line) {
  std::string name = text;
  std::string full;
  if (!GetImbedFileFullName(name, full)) {
    Diag(DiagKind::Error, file, line, "  *** ERROR *** Imbed file not found =>%s \n", name.c_str());
    return;
  }
  const std::string canonical = CanonicalName(full);
  if (std::find(run.openFiles.begin(), run.openFiles.end(), canonical) != run.openFiles.end()) {
    Diag(DiagKind::Error, file, line, " *** ERROR *** Circular imbed =>%s. Imbed ignored.\n",
         name.c_str());
    return;
  }
  if (run.openFiles.size() >= kMaxOpenFiles) {
    Diag(DiagKind::Error, file, line, " *** ERROR *** Imbeds nested too deeply =>%s. Imbed ignored.\n",
         name.c_str());
    return;
  }
  Diag(DiagKind::Notice, file, line, "  Imbedding =>%s\n", name.c_str());
  ProcessFile(full.c_str());
}

}  // namespace

void ProcessFile(const char* name) {
  FILE* input = fopen(name, "r");
  if (!input) {
    Say("*** ERROR *** Cannot open input file =>%s\n", name);
    return;
  }
  run.openFiles.push_back(CanonicalName(name));
  OpenFile open{input};
  LineReader reader(input);

  char line[kReadLimit + 1];
  long lineNumber = 0;
  int16_t deleting = 0;
  int16_t when_disabled = 0;
  int16_t defining_macro = 0;
  std::string scratch;

  ReferencePrefetcher prefetcher;

  for (;;) {
    const LineReader::Piece piece = reader.Read(line);
    if (!piece.read) break;
    const size_t length = piece.text;  // up to the first NUL
    ++lineNumber;
    prefetcher.Advance(reader.Ahead(), reader.Block());
    // A NUL ends the line as far as everything after the reader goes.

    if (run.verbose) fprintf(run.msgout, "<%s:%7ld>%s\n", name, lineNumber, line);

    if (defining_macro) {
      if (StartsWithNoCase(line, ".dm ")) {
        ProcessMacro(line + 4, &defining_macro, name, lineNumber);
      } else {
        AddLineToMacro(line, name, lineNumber);
      }
      continue;
    }

    int handled = 1;
    switch (FindDirective(line)) {
      case Directive::Imd:
        if (deleting) break;
        scratch.assign(line + 5);
        handled = ReadInDefineFile(scratch, name, lineNumber);
        break;
      case Directive::Im:
        if (!deleting) Imbed(line + 4, name, lineNumber);
        break;
      case Directive::Nameit:
        if (!deleting) handled = SetSymbol(line + 8, name, lineNumber);
        break;
      case Directive::When:
        if (!when_disabled) handled = StartCondition(line + 6, &deleting, name, lineNumber);
        break;
      case Directive::Dm:
        if (!deleting) handled = ProcessMacro(line + 4, &defining_macro, name, lineNumber);
        break;
      case Directive::Aa:
        if (!deleting) handled = ReplaceMacroName(line + 4, name, lineNumber);
        break;
      case Directive::Config:
        handled = StartStopCondSection(line + 8, &when_disabled, &deleting, name, lineNumber);
        break;
      case Directive::None: {
        if (deleting) break;
        // Any byte that may open a reference sends the line through the
        // scanner, which knows where units begin.
        if (!piece.opening) {
          WriteOut(line, length);  // nothing to replace: the common case
        } else if (run.resolve_artwork && piece.artwork && HasArtworkTag(line, line + length)) {
          scratch.assign(line, length);
          ResolvePath(scratch, name, lineNumber);
          CheckForMacrosAndSymbols(scratch.data(), name, lineNumber);
        } else {
          CheckForMacrosAndSymbols(line, length, name, lineNumber);
        }
        break;
      }
    }
    // A directive its handler rejected goes to the output as it was read.
    if (!handled) WriteOut(line, length);
  }
}

}  // namespace scrivel
