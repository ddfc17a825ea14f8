#include "engine/scanner.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/macro_expand.h"
#include "engine/macros.h"
#include "engine/reference_ends.h"
#include "engine/messages.h"
#include "engine/resolution_memo.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

[[gnu::noinline]] size_t FindDoubleByteOpening(const Engine& run, std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); i += UnitAt(run, text, i)) {
    if (text[i] == '&' || text[i] == ':') return i;
  }
  return std::string::npos;
}

// The first "&" or ":" at or after text[from] that begins a unit, or npos.
inline size_t FindOpening(const Engine& run, std::string_view text, size_t from) {
  if (!LeadTableEmpty(run)) return FindDoubleByteOpening(run, text, from);
  const char* const end = text.data() + text.size();
  const char* p = FindAny<'&', ':'>(text.data() + from, end, text.data());
  return p == end ? std::string::npos : static_cast<size_t>(p - text.data());
}

void WarnNoEnd(Engine& run, NoEnd why, const char* file, long line) {
  switch (why) {
    case NoEnd::kDoubleQuote:
      Diag(run, Msg::NoClosingDoubleQuote, file, line);
      break;
    case NoEnd::kSingleQuote:
      Diag(run, Msg::NoClosingSingleQuote, file, line);
      break;
    case NoEnd::kPeriod:
      Diag(run, Msg::NoEndingPeriod, file, line);
      break;
  }
}

// The scanner's copy of a reference and its table of reference ends, one
// pair per macro nesting level: the scanner runs again for each body line
// of a macro it expands, while the outer ones are still in use. Each pair
// is held by pointer, so the outer ones stay in place as the pool grows;
// they keep their room, so a reference costs no allocation.
Scratch::Scan& ScanScratch(Engine& run) {
  auto& pool = run.scratch.scan;
  const size_t level = static_cast<size_t>(run.macros.depth);
  while (pool.size() <= level) pool.push_back(std::make_unique<Scratch::Scan>());
  return *pool[level];
}

// The scanner meets the references in `name` as a resolution does: it
// holds an "&" (else there is nothing to scan again), and nothing the two
// read differently: no colon or quote (which only the scanner heeds), no
// blank after an "&" (which makes it text for the scanner alone), and
// single-byte text.
bool ScannedAsResolved(Engine& run, std::string_view name) {
  if (!LeadTableEmpty(run)) return false;
  run.meter.work += 3 * name.size();
  // The reference's closing period follows the name, so an "&" at its end
  // is followed by no blank.
  const char* end = name.data() + name.size();
  return FindAny<':', '"', '\''>(name.data(), end) == end && name.find('&') != std::string::npos &&
         name.find("& ") == std::string::npos;
}

// The macro name of the reference `name` (up to its first white-space unit)
// has at most `longest` bytes. Looks at no more than that many.
bool NameFits(Engine& run, std::string_view name, size_t longest) {
  size_t i = 0;
  while (i < name.size() && i <= longest) {
    const char c = name[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || IsDbcsBlank(run, name.data() + i)) break;
    i += UnitAt(run, name, i);
  }
  run.meter.work += i + 1;
  return std::min(i, name.size()) <= longest;
}

// One line on its way through the scanner: the plain steps, and beside
// them the shortcuts that the run may take (run.settings.memo), each
// writing exactly what the plain steps would.
class LineScan {
 public:
  LineScan(Engine& run, std::string_view text, const char* file, long line)
      : run(run), text_(text), file_(file), line_(line), scratch_(ScanScratch(run)),
        ends_(run, kLineReference, scratch_.ends),
        quiet_(!run.settings.allow_warnings && run.settings.memo) {}

  void Run() {
    run.meter.textIn += text_.size();
    run.meter.work += text_.size();
    size_t pos = 0;
    while (pos < text_.size()) pos = Next(pos);
    WriteText(text_.size());
  }

 private:
  // Takes the text from `pos` up to and through the next reference (or to
  // the end), and gives where the scan goes on.
  size_t Next(size_t pos) {
    const size_t size = text_.size();
    const size_t open = FindOpening(run, text_, pos);
    if (open == std::string::npos) return size;
    if (const size_t past = SkipOpenersThatAreText(open); past != open) return past;
    const size_t name = open + 1;
    // An opener followed by a blank is text.
    if (name < size && (text_[name] == ' ' || (name + 1 < size && IsDbcsBlank(run, text_.data() + name)))) {
      return AsText(open);
    }
    if (NoPeriodFollows(name)) return size;
    // A tag that names no macro goes out as it stands, whether its end is
    // found or not; looking for the end can only give warnings.
    const bool colon = text_[open] == ':';
    const bool noMacro = colon && !MayBeMacro(run, text_.substr(name));
    if (noMacro && Quiet()) return AsText(open);
    const ReferenceEnd end = EndOf(name);
    if (!end.Found() || noMacro) return AsText(open);
    plainName_ = end.plain;
    return colon ? Macro(open, end.at) : Symbol(open, end.at);
  }

  // Where the reference whose name begins at `name` ends (after the
  // warning, when it has no end). References are searched for one by one
  // while that stays cheap; once the searches have walked more than half
  // the line (a line full of openers without periods: each would run to
  // its end), the ends of all are found at once.
  ReferenceEnd EndOf(size_t name) {
    const size_t size = text_.size();
    if (walked_ > size / 2 + 32 && !tableStarted_ && run.settings.memo) {
      ends_.Start(size);
      tableStarted_ = true;
    }
    const ReferenceEnd end =
        tableStarted_ ? ends_.End(text_, name) : FindReferenceEnd(run, kLineReference, text_, name);
    if (!tableStarted_) walked_ += (end.Found() ? end.at : size) - name;
    if (!end.Found()) WarnNoEnd(run, end.why, file_, line_);
    return end;
  }

  // "&name.": the symbol's value, or the reference as text.
  size_t Symbol(size_t open, size_t end) {
    const std::string_view name = text_.substr(open + 1, end - open - 1);
    if (run.settings.memo) {
      // The common reference goes out straight from the symbol's value.
      if (const std::pmr::string* value = PlainSymbolValue(run, name, nullptr, plainName_)) {
        return Replace(open, end, *value);
      }
    }
    std::string& ref = scratch_.ref;
    ref.assign(name);
    if (GetSymbolValue(run, ref, file_, line_)) {
      return Replace(open, end, ref);
    }
    // A runaway value: the reference stays as written, nested references
    // included, so they are not resolved (and do not run away) once more
    // each.
    if (run.resolution.giveUp) return end + 1;
    WarnNotDefined(run, file_, line_, ref.c_str());
    // The name is scanned again as text: its references come next. When
    // they are the references its resolution has just tried (as the
    // resolution sees them), they come out the same here, undefined one by
    // one: the reference goes out as written and what the resolution said
    // is said again, instead of resolving each once more.
    if (ScannedAsResolved(run, name) && RetellUndefined(run, name, file_, line_)) return end + 1;
    return AsText(open);
  }

  // ":name attributes.": the macro's expansion, or the reference as text.
  size_t Macro(size_t open, size_t end) {
    const std::string_view name = text_.substr(open + 1, end - open - 1);
    const size_t longest = run.macros.list.longestName;
    // Longer than any macro name: no macro, and no need to copy the
    // reference (tags nested in each other would copy the line again for
    // each).
    if (run.settings.memo && name.size() > longest && !NameFits(run, name, longest)) return AsText(open);
    std::string& ref = scratch_.ref;
    ref.assign(name);
    // The macro name ends at the first white-space unit, which is dropped;
    // the attributes are the rest.
    const char* attributes = nullptr;
    if (char* white = FindNextWhiteSpace(run, ref.data())) {
      const size_t unit = IsDbcsBlank(run, white) ? 2 : 1;
      *white = '\0';
      attributes = white + unit;
    }
    MacroEntry* macro = FindMacro(run, ref.c_str());
    if (!macro) return AsText(open);
    WriteText(open);
    ConvertMacro(run, macro, attributes, file_, line_);
    written_ = end + 1;
    return end + 1;
  }

  // Shortcuts: without -W nothing that goes out as text says anything, so
  // text can go out in longer pieces.
  bool Quiet() const { return quiet_; }

  // Once the ends of the line are known: the openers from `open` on that go
  // out as text (no end, no macro, a blank after them) and the text between
  // them, in one piece. Where this scan goes on (`open` when it takes no
  // opener).
  size_t SkipOpenersThatAreText(size_t open) {
    if (!tableStarted_ || !Quiet() || !LeadTableEmpty(run)) return open;
    const size_t size = text_.size();
    size_t p = open;
    while (p < size) {
      const size_t name = p + 1;
      const bool text = (name < size && text_[name] == ' ') || ends_.Fails(text_, name) ||
                        (text_[p] == ':' && !MayBeMacro(run, text_.substr(name)));
      if (!text) break;
      ++p;
      if (p < size && text_[p] != '&' && text_[p] != ':') p = std::min(size, FindOpening(run, text_, p));
    }
    return p;
  }

  // Past the last period of the line no reference can end: once searches
  // have walked a quarter of the line, whatever follows it goes out as it
  // stands.
  bool NoPeriodFollows(size_t name) {
    if (walked_ <= text_.size() / 4 || !Quiet()) return false;
    if (!lastPeriodKnown_) {
      lastPeriod_ = text_.rfind('.');
      lastPeriodKnown_ = true;
      run.meter.work += text_.size();
    }
    return lastPeriod_ == std::string::npos || name > lastPeriod_;
  }

  // What the scan passes over goes out as it stands, but only when
  // something else must go out after it: the text in between is written in
  // one piece, not opener by opener.
  void WriteText(size_t to) {
    WriteOut(run, text_.data() + written_, to - written_);
    written_ = to;
  }
  // The reference [open, end] goes out as `value`.
  size_t Replace(size_t open, size_t end, std::string_view value) {
    WriteText(open);
    WriteOut(run, value);
    written_ = end + 1;
    return end + 1;
  }
  // The opener goes out as text; the scan goes on just after it.
  static size_t AsText(size_t open) { return open + 1; }

  Engine& run;
  const std::string_view text_;
  const char* const file_;
  const long line_;
  Scratch::Scan& scratch_;
  ReferenceEnds ends_;
  const bool quiet_;
  bool tableStarted_ = false;
  bool plainName_ = false;
  size_t written_ = 0;  // the text before it has gone out  // the reference at hand holds no opener or quote
  uint64_t walked_ = 0;
  size_t lastPeriod_ = std::string::npos;
  bool lastPeriodKnown_ = false;
};

}  // namespace

size_t FindMacroOrSymbolEnd(Engine& run, std::string_view text, size_t name, const char* file, long line) {
  const ReferenceEnd end = FindReferenceEnd(run, kLineReference, text, name);
  if (!end.Found()) WarnNoEnd(run, end.why, file, line);
  return end.at;
}

void CheckForMacrosAndSymbols(Engine& run, std::string_view text, const char* file, long line) {
  LineScan(run, text, file, line).Run();
}

}  // namespace scrivel
