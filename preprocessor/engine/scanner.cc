#include "engine/scanner.h"

#include <cstring>
#include <string>

#include "engine/macros.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// The first "&" or ":" in [text, end) that begins a unit, or nullptr. The
// bytes from `line` on may be read.
char* FindOpening(char* text, char* end, const char* line) {
  if (LeadTableEmpty()) {
    char* p = FindAny<'&', ':'>(text, end, line);
    return p == end ? nullptr : p;
  }
  for (char* p = text; *p; p += UnitLength(p)) {
    if (*p == '&' || *p == ':') return p;
  }
  return nullptr;
}

// FindMacroOrSymbolEnd on a text that ends at `end` and whose bytes from
// `lowest` on may be read.
char* FindReferenceEnd(char* text, char* end, const char* lowest, const char* file, long line) {
  int depth = 1;
  char* p = text;
  // Without double-byte characters every byte is a unit, so the scan can
  // jump straight to the next of the five characters that matter.
  const bool singleByte = LeadTableEmpty();
  while (p < end) {
    if (singleByte) {
      p = FindAny<'"', '\'', '.', ':', '&'>(p, end, lowest);
      if (p == end) break;
    }
    const size_t unit = singleByte ? 1 : UnitLength(p);
    const char c = *p;
    if (unit == 1 && (c == '"' || c == '\'')) {
      char* close = nullptr;
      if (singleByte) {
        close = static_cast<char*>(memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
      } else {
        const char quote[2] = {c, '\0'};
        close = strstr(p + 1, quote);
      }
      if (!close) {
        if (c == '"') {
          Diag(DiagKind::Warning, file, line,
               "  Missing closing double quote in symbol. Symbol ignored.\n");
        } else {
          Diag(DiagKind::Warning, file, line,
               "  Missing closing single quote in symbol. Symbol ignored.\n");
        }
        return nullptr;
      }
      p = close + 1;
      continue;
    }
    if (unit == 1 && c == '.') {
      if (--depth == 0) return p;
    } else if (unit == 1 && (c == ':' || c == '&')) {
      ++depth;
    }
    p += unit;
  }
  Diag(DiagKind::Warning, file, line,
       "  Missing ending period on symbol or macro. Symbol or macro ignored.\n");
  return nullptr;
}

// The scanner's copy of a reference, one per macro nesting level: the
// scanner runs again for each body line of a macro it expands, while the
// outer copy is still in use. A deque keeps the outer ones in place as it
// grows; the copies keep their room, so a reference costs no allocation.
std::string& ReferenceScratch() {
  auto& pool = run.scanRefs;
  const size_t level = static_cast<size_t>(run.macroDepth);
  while (pool.size() <= level) pool.emplace_back();
  return pool[level];
}

}  // namespace

char* FindMacroOrSymbolEnd(char* text, const char* file, long line) {
  return FindReferenceEnd(text, text + strlen(text), text, file, line);
}

void CheckForMacrosAndSymbols(char* text, const char* file, long line) {
  CheckForMacrosAndSymbols(text, strlen(text), file, line);
}

void CheckForMacrosAndSymbols(char* text, size_t length, const char* file, long line) {
  char* pos = text;
  char* const textEnd = text + length;
  std::string& ref = ReferenceScratch();
  while (pos < textEnd) {
    char* open = FindOpening(pos, textEnd, text);
    if (!open) {
      WriteOut(pos, static_cast<size_t>(textEnd - pos));
      return;
    }
    WriteOut(pos, static_cast<size_t>(open - pos));
    char* nameStart = open + 1;
    if (*nameStart == ' ' || IsDbcsBlank(nameStart)) {
      WriteOut(open, 1);
      pos = nameStart;
      continue;
    }
    // A tag that names no macro goes out as it stands, whether its end is
    // found or not; looking for the end can only give warnings.
    const bool noMacro = *open == ':' && !MayBeMacro(nameStart);
    if (noMacro && !run.allow_warnings) {
      WriteOut(open, 1);
      pos = nameStart;
      continue;
    }
    char* end = FindReferenceEnd(nameStart, textEnd, text, file, line);
    if (!end || noMacro) {
      WriteOut(open, 1);
      pos = nameStart;
      continue;
    }

    if (*open == '&') {
      // The common reference goes out straight from the symbol's value.
      if (const std::pmr::string* value =
              PlainSymbolValue({nameStart, static_cast<size_t>(end - nameStart)})) {
        WriteOut(*value);
        pos = end + 1;
        continue;
      }
    }
    ref.assign(nameStart, static_cast<size_t>(end - nameStart));

    if (*open == '&') {
      if (GetSymbolValue(ref, file, line)) {
        WriteOut(ref);
        pos = end + 1;
      } else if (run.symGiveUp) {
        // A runaway value: the reference stays as written, nested
        // references included, so they are not resolved (and do not run
        // away) once more each.
        WriteOut(open, static_cast<size_t>(end + 1 - open));
        pos = end + 1;
      } else {
        WarnUndefined(ref, file, line);
        WriteOut(open, 1);
        pos = nameStart;
      }
      continue;
    }

    // A colon: the macro name ends at the first white-space unit, which is
    // dropped; the attributes are the rest.
    const char* attributes = nullptr;
    char* white = FindNextWhiteSpace(ref.data());
    if (white) {
      const size_t unit = IsDbcsBlank(white) ? 2 : 1;
      *white = '\0';
      attributes = white + unit;
    }
    MacroEntry* macro = FindMacro(ref.c_str());
    if (macro) {
      ConvertMacro(macro, attributes, file, line);
      pos = end + 1;
    } else {
      WriteOut(open, 1);
      pos = nameStart;
    }
  }
}

}  // namespace scrivel
