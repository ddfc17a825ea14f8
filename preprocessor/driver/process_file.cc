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
#include "driver/input_files.h"
#include "driver/reference_prefetch.h"
#include "engine/amplification.h"
#include "engine/line_map.h"
#include "engine/macros.h"
#include "engine/messages.h"
#include "engine/scanner.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// A line arrives in pieces of at most this many characters, line end
// included; each piece counts and is handled as a line of its own.
constexpr size_t kReadLimit = 2046;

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
bool HasArtworkTag(const Engine& run, const char* line, const char* end) {
  constexpr std::string_view kTag = ":artwork";
  if (!LeadTableEmpty(run)) return strstr(run, line, ":artwork") != nullptr;
  for (const char* p = FindAny<':'>(line, end); p != end; p = FindAny<':'>(p + 1, end)) {
    if (static_cast<size_t>(end - p) >= kTag.size() && p[1] == 'a' &&
        memcmp(p, kTag.data(), kTag.size()) == 0) {
      return true;
    }
  }
  return false;
}

// ".im NAME": finds the file and processes it in place of the line.
void ImbedFound(Engine& run, const std::string& name, const std::string& full, const char* file, long line);

void Imbed(Engine& run, const char* text, const char* file, long line) {
  // A name found before is taken as it was found, without a copy.
  if (const FoundFile* found = FoundBefore(run, text)) {
    ImbedFound(run, found->name, found->path, file, line);
    return;
  }
  std::string name = text;
  std::string full;
  if (!GetImbedFileFullName(run, name, full)) {
    Diag(run, Msg::ImbedNotFound, file, line, name.c_str());
    return;
  }
  ImbedFound(run, name, full, file, line);
}

// The imbed of the file `full`, named `name` as cleaned.
void ImbedFound(Engine& run, const std::string& name, const std::string& full, const char* file, long line) {
  InputFile input(run);
  switch (input.Open(full)) {
    case InputOutcome::kOpened:
      Diag(run, Msg::Imbedding, file, line, name.c_str());
      ProcessOpenFile(run, full.c_str(), input);
      return;
    case InputOutcome::kCannotOpen:
    case InputOutcome::kFault:
      Diag(run, Msg::Imbedding, file, line, name.c_str());
      Say(run, Msg::CannotOpenInput, full.c_str());
      if (IsSystemFault(input.Error())) EndRunOnFault(run, full, input.Error());
      ReportReason(run, full, input.Error());
      return;
    case InputOutcome::kCircular:
      Diag(run, Msg::CircularImbed, file, line, name.c_str());
      return;
    case InputOutcome::kTooDeep:
      Diag(run, Msg::ImbedsTooDeep, file, line, name.c_str());
      return;
    case InputOutcome::kTooMany:
      ReportTooManyFiles(run, file, line, name.c_str());
      return;
    case InputOutcome::kIsOutput:
      ReportReadingOutput(run, file, line, name.c_str());
  }
}

}  // namespace

void ReportTooManyFiles(Engine& run, const char* file, long line, const char* name) {
  if (run.files.limitReported) return;
  run.files.limitReported = true;
  Diag(run, Msg::TooManyFiles, file, line, name);
}

void ReportReadingOutput(Engine& run, const char* file, long line, const char* name) {
  Diag(run, Msg::ReadingOutput, file, line, name);
  EndRun(8);
}

void ProcessFile(Engine& run, const char* name) {
  InputFile input(run);
  if (input.Open(name, true) != InputOutcome::kOpened) {
    Say(run, Msg::CannotOpenInput, name);
    if (IsSystemFault(input.Error())) EndRunOnFault(run, name, input.Error());
    ReportReason(run, name, input.Error());
    return;
  }
  ProcessOpenFile(run, name, input);
}

void ProcessOpenFile(Engine& run, const char* name, InputFile& input) {
  PieceReader reader(run, input, kReadLimit);

  char line[kReadLimit + 1];
  long lineNumber = 0;
  int16_t deleting = 0;
  int16_t when_disabled = 0;
  int16_t defining_macro = 0;
  std::string scratch;

  ReferencePrefetcher prefetcher;
  const ReadingPlace place(run, name, &lineNumber);
  const uint32_t mapFile = run.lineMap.on ? LineMapFile(run, name) : 0;

  for (;;) {
    const PieceReader::Piece piece = reader.Read(line);
    if (!piece.read) break;
    size_t length = piece.text;  // up to the first NUL
    ++lineNumber;
    if (run.lineMap.on) LineMapSourceLine(run, mapFile, lineNumber);
    prefetcher.Advance(run.symbols.plain.index, reader.Ahead(), reader.Block());
    // A NUL ends the line's text, never the line: the text before it goes
    // on with the line end it was read with, and what lies between is
    // dropped, so the next line stays a line of its own.
    const bool nul = piece.text < piece.read;
    if (nul) {
      const size_t end = piece.read;
      size_t from = end;
      if (line[end - 1] == '\n') {
        from = end - 1;
        if (from > length && line[from - 1] == '\r') --from;
      }
      memmove(line + length, line + from, end - from);
      length += end - from;
      line[length] = '\0';
    }

    Diag(run, Msg::EchoLine, name, lineNumber, line);
    if (nul) Diag(run, Msg::NulByte, name, lineNumber);

    if (defining_macro) {
      if (StartsWithNoCase(line, ".dm ")) {
        ProcessMacro(run, line + 4, &defining_macro, name, lineNumber);
      } else {
        AddLineToMacro(run, line, name, lineNumber);
      }
      continue;
    }

    int handled = 1;
    switch (FindDirective(line)) {
      case Directive::Imd:
        if (deleting) break;
        scratch.assign(line + 5);
        handled = ReadInDefineFile(run, scratch, name, lineNumber);
        break;
      case Directive::Im:
        if (!deleting) Imbed(run, line + 4, name, lineNumber);
        break;
      case Directive::Nameit:
        if (!deleting) handled = SetSymbol(run, line + 8, name, lineNumber);
        break;
      case Directive::When:
        if (!when_disabled) handled = StartCondition(run, line + 6, &deleting, name, lineNumber);
        break;
      case Directive::Dm:
        if (!deleting) handled = ProcessMacro(run, line + 4, &defining_macro, name, lineNumber);
        break;
      case Directive::Aa:
        if (!deleting) handled = ReplaceMacroName(run, line + 4, name, lineNumber);
        break;
      case Directive::Config:
        handled = StartStopCondSection(run, line + 8, &when_disabled, &deleting, name, lineNumber);
        break;
      case Directive::None: {
        if (deleting) break;
        // Any byte that may open a reference sends the line through the
        // scanner, which knows where units begin.
        if (!piece.opening) {
          WriteOut(run, line, length);  // nothing to replace: the common case
        } else if (run.settings.resolve_artwork && piece.artwork && HasArtworkTag(run, line, line + length)) {
          scratch.assign(line, length);
          ResolvePath(run, scratch, name, lineNumber);
          CheckForMacrosAndSymbols(run, scratch, name, lineNumber);
        } else {
          CheckForMacrosAndSymbols(run, {line, length}, name, lineNumber);
        }
        break;
      }
    }
    // A directive its handler rejected goes to the output as it was read.
    if (!handled) WriteOut(run, line, length);
  }
  // A file that could not be read to its end ends the run: what follows
  // in the document would be missing from the output.
  if (!input.Close() || reader.failed()) {
    Say(run, Msg::CannotReadInput, name);
    EndRunOnFault(run, name, input.Error());
  }
  // What its last lines produced, at its last line.
  CheckAmplification(run);
}

}  // namespace scrivel
