#include "engine/scanner.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/macro_expand.h"
#include "engine/macros.h"
#include "engine/messages.h"
#include "engine/resolution_memo.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// The first "&" or ":" in [text, end) that begins a unit, or nullptr. The
// bytes from `line` on may be read.
char* FindOpening(const Engine& run, char* text, char* end, const char* line) {
  if (LeadTableEmpty(run)) {
    char* p = FindAny<'&', ':'>(text, end, line);
    return p == end ? nullptr : p;
  }
  for (char* p = text; *p; p += UnitLength(run, p)) {
    if (*p == '&' || *p == ':') return p;
  }
  return nullptr;
}

// How a search for the end of a reference came out when it found none.
enum class NoEnd { Period, DoubleQuote, SingleQuote };

void WarnNoEnd(Engine& run, NoEnd why, const char* file, long line) {
  switch (why) {
    case NoEnd::DoubleQuote:
      Diag(run, Msg::NoClosingDoubleQuote, file, line);
      break;
    case NoEnd::SingleQuote:
      Diag(run, Msg::NoClosingSingleQuote, file, line);
      break;
    case NoEnd::Period:
      Diag(run, Msg::NoEndingPeriod, file, line);
      break;
  }
}

// FindReferenceEnd for single-byte text, where every byte is a unit: runs of
// "&" and "." (nested references) cost a test or two a byte, and the scan
// jumps straight over text to the next of the five bytes that matter.
char* FindSingleByteEnd(Engine& run, char* p, char* end, const char* lowest, const char* file, long line) {
  int depth = 1;
  while (p < end) {
#if defined(__SSE2__)
    // Deep in nested references no sixteen bytes can close the outermost
    // one: unless they hold a quote, they only move the depth, by their
    // openers less their periods, counted sixteen at a time.
    if (depth > 16 && end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto mask = [&](char c) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
      };
      if ((mask('"') | mask('\'')) == 0) {
        depth += __builtin_popcount(mask('&') | mask(':')) - __builtin_popcount(mask('.'));
        p += 16;
        continue;
      }
    }
#endif
    const char c = *p;
    if (c == '&' || c == ':') {
      ++depth;
    } else if (c == '.') {
      if (--depth == 0) return p;
    } else if (c == '"' || c == '\'') {
      char* close = static_cast<char*>(memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
      if (!close) {
        WarnNoEnd(run, c == '"' ? NoEnd::DoubleQuote : NoEnd::SingleQuote, file, line);
        return nullptr;
      }
      p = close + 1;
      continue;
    } else {
      p = FindAny<'"', '\'', '.', ':', '&'>(p, end, lowest);
      continue;
    }
    ++p;
  }
  WarnNoEnd(run, NoEnd::Period, file, line);
  return nullptr;
}

// FindMacroOrSymbolEnd on a text that ends at `end` and whose bytes from
// `lowest` on may be read.
char* FindReferenceEnd(Engine& run, char* text, char* end, const char* lowest, const char* file, long line) {
  if (LeadTableEmpty(run)) return FindSingleByteEnd(run, text, end, lowest, file, line);
  int depth = 1;
  char* p = text;
  while (p < end) {
    const size_t unit = UnitLength(run, p);
    const char c = *p;
    if (unit == 1 && (c == '"' || c == '\'')) {
      const char quote[2] = {c, '\0'};
      char* close = strstr(run, p + 1, quote);
      if (!close) {
        WarnNoEnd(run, c == '"' ? NoEnd::DoubleQuote : NoEnd::SingleQuote, file, line);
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
  WarnNoEnd(run, NoEnd::Period, file, line);
  return nullptr;
}

// Where every reference of one line ends, found in one pass from the end of
// the line to its start, for a line on which searching reference by
// reference has come to cost more than the line is long (a line full of
// "&" without a period: each search would run to the end of the line).
//
// A search steps from one unit to the next, or from an opening quote to
// just past its closing quote, and where it steps depends on the unit
// alone, not on where the search began. So the end of a search that begins
// at a unit follows from the ends of the searches beginning further on: a
// period ends it; an opening "&" or ":" first needs the end of the search
// from the next unit (its own reference) and then the end of the search
// from just past that period; anything else leaves it to the next unit.
class LineEnds {
 public:
  // Entries: the offset of the closing period, or one of these.
  static constexpr int32_t kNoPeriod = -1;
  static constexpr int32_t kNoDoubleQuote = -2;
  static constexpr int32_t kNoSingleQuote = -3;

  LineEnds(Engine& run, Scratch::Scan& scratch, const char* text, size_t length)
      : run(run), at_(scratch.ends), starts_(scratch.starts), text_(text), length_(length) {}

  bool Built() const { return built_; }

  void Build() {
    at_.assign(length_ + 1, kNoPeriod);
    const bool singleByte = LeadTableEmpty(run);
    std::vector<int32_t>& starts = starts_;
    starts.clear();
    if (!singleByte) {
      for (size_t i = 0; i < length_; i += UnitLength(run, text_ + i)) starts.push_back(static_cast<int32_t>(i));
    }
    int32_t nextDouble = -1;
    int32_t nextSingle = -1;
    const size_t units = singleByte ? length_ : starts.size();
    for (size_t k = units; k-- > 0;) {
      const size_t i = singleByte ? k : static_cast<size_t>(starts[k]);
      const size_t next = singleByte ? i + 1 : (k + 1 < units ? static_cast<size_t>(starts[k + 1]) : length_);
      const bool single = next == i + 1;
      const char c = text_[i];
      int32_t e;
      if (single && (c == '"' || c == '\'')) {
        const int32_t close = c == '"' ? nextDouble : nextSingle;
        e = close < 0 ? (c == '"' ? kNoDoubleQuote : kNoSingleQuote) : From(static_cast<size_t>(close) + 1);
        (c == '"' ? nextDouble : nextSingle) = static_cast<int32_t>(i);
      } else if (single && c == '.') {
        e = static_cast<int32_t>(i);
      } else if (single && (c == ':' || c == '&')) {
        const int32_t nested = From(next);
        e = nested < 0 ? nested : From(static_cast<size_t>(nested) + 1);
      } else {
        e = From(next);
      }
      at_[i] = e;
    }
    run.meter.work += 2 * length_;
    built_ = true;
  }

  // The search that begins at `name` finds no end.
  bool Fails(const char* name) const { return at_[static_cast<size_t>(name - text_)] < 0; }

  // The end of the search that begins at `name` (a unit of the line), or
  // nullptr after the warning the search would have given.
  char* End(char* name, const char* file, long line) const {
    const int32_t e = at_[static_cast<size_t>(name - text_)];
    ++run.meter.work;
    if (e >= 0) return const_cast<char*>(text_) + e;
    WarnNoEnd(run, e == kNoDoubleQuote ? NoEnd::DoubleQuote
                                  : e == kNoSingleQuote ? NoEnd::SingleQuote : NoEnd::Period,
              file, line);
    return nullptr;
  }

 private:
  int32_t From(size_t i) const { return i >= length_ ? kNoPeriod : at_[i]; }

  Engine& run;
  std::vector<int32_t>& at_;
  std::vector<int32_t>& starts_;
  const char* text_;
  size_t length_;
  bool built_ = false;
};

// The scanner's copy of a reference and its table of reference ends, one
// pair per macro nesting level: the scanner runs again for each body line
// of a macro it expands, while the outer ones are still in use. Each pair
// is held by pointer, so the outer ones stay in place as the pool grows;
// they keep their room, so a reference costs no allocation.
Scratch::Scan& ScanScratch(Engine& run) {
  auto& pool = run.scratch.scan;
  const size_t level = static_cast<size_t>(run.macros.depth);
  if (level >= pool.size()) {
    while (pool.size() <= level) pool.push_back(std::make_unique<Scratch::Scan>());
  }
  return *pool[level];
}

// The scanner meets the references in [name, end) as a resolution does: it
// holds an "&" (else there is nothing to scan again), and nothing the two
// read differently: no colon or quote (which only the scanner heeds), no
// blank after an "&" (which makes it text for the scanner alone), and
// single-byte text.
bool ScannedAsResolved(Engine& run, const char* name, const char* end) {
  if (!LeadTableEmpty(run)) return false;
  const size_t length = static_cast<size_t>(end - name);
  run.meter.work += 3 * length;
  // The byte at `end` is the closing period, so an "&" just before it is
  // followed by no blank.
  return FindAny<':', '"', '\''>(name, end) == end && memchr(name, '&', length) &&
         !memmem(name, length, "& ", 2);
}

// The macro name of the reference [name, end) (up to its first white-space
// unit) has at most `longest` bytes. Looks at no more than that many.
bool NameFits(Engine& run, const char* name, const char* end, size_t longest) {
  const char* p = name;
  while (p < end && static_cast<size_t>(p - name) <= longest) {
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || IsDbcsBlank(run, p)) break;
    p += UnitLength(run, p);
  }
  // A lead byte just before the closing period is a unit of its own in the
  // copy the name is looked up from.
  if (p > end) p = end;
  run.meter.work += static_cast<size_t>(p - name) + 1;
  return static_cast<size_t>(p - name) <= longest;
}

}  // namespace

char* FindMacroOrSymbolEnd(Engine& run, char* text, const char* file, long line) {
  const size_t length = strlen(text);
  run.meter.work += length;
  return FindReferenceEnd(run, text, text + length, text, file, line);
}

void CheckForMacrosAndSymbols(Engine& run, char* text, const char* file, long line) {
  CheckForMacrosAndSymbols(run, text, strlen(text), file, line);
}

void CheckForMacrosAndSymbols(Engine& run, char* text, size_t length, const char* file, long line) {
  char* pos = text;
  char* const textEnd = text + length;
  Scratch::Scan& scratch = ScanScratch(run);
  std::string& ref = scratch.ref;
  run.meter.textIn += length;
  // The line once, the searches for the ends of references as far as they
  // went (a failed one to the end of the line), and the shortcuts' passes;
  // added to run.meter.work when the line is done.
  struct Steps {
    uint64_t& work;
    uint64_t n;
    ~Steps() { work += n; }
  } steps{run.meter.work, length};
  // Searches for the ends of references go one by one while they stay
  // cheap; once they have walked more than half the line, the ends of all
  // are found at once.
  LineEnds ends(run, scratch, text, length);
  uint64_t walked = 0;
  // Past the last period of the line no reference can end: without -W,
  // whatever follows goes out as it stands.
  const char* lastPeriod = nullptr;
  bool lastPeriodKnown = false;
  while (pos < textEnd) {
    char* open = FindOpening(run, pos, textEnd, text);
    if (!open) {
      WriteOut(run, pos, static_cast<size_t>(textEnd - pos));
      return;
    }
    WriteOut(run, pos, static_cast<size_t>(open - pos));
    if (ends.Built() && !run.settings.allow_warnings && LeadTableEmpty(run) && run.settings.memo) {
      // Openers that go out as text (no end, no macro, a blank after them)
      // and the text between them go out in one piece, as they would one
      // by one: none of them says anything without -W.
      char* p = open;
      while (p < textEnd) {
        const char* name = p + 1;
        const bool text = *name == ' ' || ends.Fails(name) || (*p == ':' && !MayBeMacro(run, name));
        if (!text) break;
        ++p;
        if (p < textEnd && *p != '&' && *p != ':') p = FindAny<'&', ':'>(p, textEnd);
      }
      if (p != open) {
        steps.n += static_cast<size_t>(p - open);
        WriteOut(run, open, static_cast<size_t>(p - open));
        pos = p;
        continue;
      }
    }
    char* nameStart = open + 1;
    if (*nameStart == ' ' || IsDbcsBlank(run, nameStart)) {
      WriteOut(run, open, 1);
      pos = nameStart;
      continue;
    }
    if (!run.settings.allow_warnings && walked > length / 4 && run.settings.memo) {
      if (!lastPeriodKnown) {
        lastPeriod = static_cast<const char*>(memrchr(text, '.', length));
        lastPeriodKnown = true;
        steps.n += length;
      }
      if (!lastPeriod || nameStart > lastPeriod) {
        WriteOut(run, open, static_cast<size_t>(textEnd - open));
        return;
      }
    }
    // A tag that names no macro goes out as it stands, whether its end is
    // found or not; looking for the end can only give warnings.
    const bool noMacro = *open == ':' && !MayBeMacro(run, nameStart);
    if (noMacro && !run.settings.allow_warnings && run.settings.memo) {
      WriteOut(run, open, 1);
      pos = nameStart;
      continue;
    }
    if (!ends.Built() && walked > length / 2 + 32 && run.settings.memo) ends.Build();
    char* end = nullptr;
    if (ends.Built()) {
      end = ends.End(nameStart, file, line);
    } else {
      end = FindReferenceEnd(run, nameStart, textEnd, text, file, line);
      const size_t went = static_cast<size_t>((end ? end : textEnd) - nameStart);
      walked += went;
      steps.n += went;
    }
    if (!end || noMacro) {
      WriteOut(run, open, 1);
      pos = nameStart;
      continue;
    }

    if (*open == '&' && run.settings.memo) {
      // The common reference goes out straight from the symbol's value.
      if (const std::pmr::string* value =
              PlainSymbolValue(run, {nameStart, static_cast<size_t>(end - nameStart)})) {
        WriteOut(run, *value);
        pos = end + 1;
        continue;
      }
    }
    if (*open == ':' && run.settings.memo && static_cast<size_t>(end - nameStart) > run.macros.list.longestName &&
        !NameFits(run, nameStart, end, run.macros.list.longestName)) {
      // Longer than any macro name: no macro, and no need to copy the
      // reference (tags nested in each other would copy the line again for
      // each).
      WriteOut(run, open, 1);
      pos = nameStart;
      continue;
    }
    ref.assign(nameStart, static_cast<size_t>(end - nameStart));

    if (*open == '&') {
      if (GetSymbolValue(run, ref, file, line)) {
        WriteOut(run, ref);
        pos = end + 1;
      } else if (run.resolution.giveUp) {
        // A runaway value: the reference stays as written, nested
        // references included, so they are not resolved (and do not run
        // away) once more each.
        WriteOut(run, open, static_cast<size_t>(end + 1 - open));
        pos = end + 1;
      } else {
        WarnNotDefined(run, file, line, ref.c_str());
        // The name is scanned again as text: its references come next. When
        // they are the references its resolution has just tried (as the
        // resolution sees them), they come out the same here, undefined one
        // by one: the reference goes out as written and what the resolution
        // said is said again, instead of resolving each once more.
        if (ScannedAsResolved(run, nameStart, end) &&
            RetellUndefined(run, {nameStart, static_cast<size_t>(end - nameStart)}, file, line)) {
          WriteOut(run, open, static_cast<size_t>(end + 1 - open));
          pos = end + 1;
        } else {
          WriteOut(run, open, 1);
          pos = nameStart;
        }
      }
      continue;
    }

    // A colon: the macro name ends at the first white-space unit, which is
    // dropped; the attributes are the rest.
    const char* attributes = nullptr;
    char* white = FindNextWhiteSpace(run, ref.data());
    if (white) {
      const size_t unit = IsDbcsBlank(run, white) ? 2 : 1;
      *white = '\0';
      attributes = white + unit;
    }
    MacroEntry* macro = FindMacro(run, ref.c_str());
    if (macro) {
      ConvertMacro(run, macro, attributes, file, line);
      pos = end + 1;
    } else {
      WriteOut(run, open, 1);
      pos = nameStart;
    }
  }
}

}  // namespace scrivel
