#include "engine/symbols.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "engine/messages.h"
#include "engine/text.h"

namespace scrivel {

namespace {

enum : int { kGaveUpDepth = 1, kGaveUpLength = 2 };

// Every nested resolution costs this much of the budget besides the text it
// builds, so values that expand into nothing still cannot multiply the work
// without end.
constexpr size_t kCallCost = 16;

// What resolutions have learned (run.memo.undefined, run.memo.resolved) holds at
// most this much text and this many names; past either, it is forgotten and
// learned afresh. Few names recur from one line to the next, and a small
// table stays in the caches.
constexpr size_t kLearnedLimit = size_t{8} << 20;
constexpr size_t kLearnedNames = 4096;

// Takes `bytes` from the budget of the running resolution; false (and the
// resolution gives up) once it is spent.
bool Charge(Engine& run, size_t bytes) {
  run.resolution.built += bytes;
  if (run.resolution.built <= kSymbolTextBudget) return true;
  if (!run.resolution.giveUp) run.resolution.giveUp = kGaveUpLength;
  return false;
}


void Emit(Engine& run, Msg id, const char* file, long line, std::string text) {
  TellText(run, id, file, line, text);
  run.meter.work += text.size();
  if (run.resolution.logging) run.resolution.log.push_back(Message{id, std::move(text)});
}

// A message of a resolution: shown as Diag shows it and, while a
// resolution runs, kept so that what is learned from it can say it again.
template <typename... Args>
void Report(Engine& run, PlacedMsg<Args...> id, const char* file, long line, Args... args) {
  if (!Shown(run, SpecOf(id.id).kind)) return;
  Emit(run, id.id, file, line, MessageText(id, args...));
}

// Says again what a learned resolution said, at the place of this one.
void Replay(Engine& run, const std::vector<Message>& messages, const char* file, long line) {
  for (const Message& m : messages) Emit(run, m.id, file, line, m.text);
}

// What was learned holds while no symbol has changed and the warnings are
// shown or not as they were.
void CheckLearned(Engine& run) {
  if (run.memo.generation == run.symbols.generation &&
      run.memo.warnings == run.settings.allow_warnings && run.memo.bytes <= kLearnedLimit &&
      run.memo.undefined.size() + run.memo.resolved.size() <= kLearnedNames) {
    return;
  }
  run.meter.work += run.memo.undefined.size() + run.memo.resolved.size();
  run.memo.undefined.clear();
  run.memo.resolved.clear();
  run.memo.bytes = 0;
  run.memo.generation = run.symbols.generation;
  run.memo.warnings = run.settings.allow_warnings;
}

size_t MessageBytes(const std::vector<Message>& messages) {
  size_t bytes = 0;
  for (const Message& m : messages) bytes += m.text.size() + sizeof m;
  return bytes;
}

// The search of FindAmpersand, for when the next byte does not settle it.
size_t FindAmpersandFurther(Engine& run, std::string_view text, size_t from) {
  const char* s = text.data();
  if (LeadTableEmpty(run)) {
    const void* hit = memchr(s + from, '&', text.size() - from);
    const size_t at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : text.size();
    run.meter.work += at - from + 1;
    return hit ? at : std::string::npos;
  }
  // The text is terminated where it ends (see Text below).
  const char* hit = strstr(run, s + from, "&");
  run.meter.work += (hit ? static_cast<size_t>(hit - s) : text.size()) - from + 1;
  return hit ? static_cast<size_t>(hit - s) : std::string::npos;
}

// The first "&" at or after text[from] that begins a unit, or npos. In
// nested references it is most often the very next byte, looked at before
// a search is set up.
inline size_t FindAmpersand(Engine& run, std::string_view text, size_t from) {
  if (from < text.size() && text[from] == '&' && LeadTableEmpty(run)) {
    ++run.meter.work;
    return from;
  }
  return FindAmpersandFurther(run, text, from);
}

// The text holds an "&" that begins a unit. Also for a piece of a line,
// which has no terminator of its own.
bool HasReference(const Engine& run, std::string_view text) {
  if (LeadTableEmpty(run)) return memchr(text.data(), '&', text.size()) != nullptr;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p += UnitLength(run, p)) {
    if (*p == '&') return true;
  }
  return false;
}

// The text a resolution works on, as a gap buffer: the part before the scan
// point, which only the final lookup reads again, lies at the front; the
// rest lies at the back. A value put in place of a reference is written just
// before the rest, so inserting it costs its own length and not the length
// of what follows it, however many references a long value holds.
class Text {
 public:
  Text(Engine& run, std::string& buffer) : run(run), buf_(buffer) {}

  void Assign(std::string_view text) {
    if (buf_.size() < text.size() + 1) buf_.resize(text.size() + 1);
    done_ = 0;
    rest_ = buf_.size() - 1 - text.size();
    memcpy(buf_.data() + rest_, text.data(), text.size());
    buf_.back() = '\0';  // the rest is terminated, for the unit-stepping search
    run.meter.work += text.size();
  }

  // The rest, from the scan point to the end (terminated).
  std::string_view Rest() const { return {buf_.data() + rest_, buf_.size() - 1 - rest_}; }

  // Moves the first `keep` bytes of the rest to the front part, drops the
  // next `drop` and puts `value` where they were.
  void Replace(size_t keep, size_t drop, std::string_view value) {
    memmove(buf_.data() + done_, buf_.data() + rest_, keep);
    done_ += keep;
    rest_ += keep + drop;
    if (rest_ - done_ < value.size()) Widen(value.size());
    rest_ -= value.size();
    memcpy(buf_.data() + rest_, value.data(), value.size());
    run.meter.work += keep + value.size();
  }

  void CopyTo(std::string& text) const {
    const std::string_view rest = Rest();
    text.assign(buf_.data(), done_);
    text.append(rest);
    run.meter.work += done_ + rest.size();
  }

  size_t Size() const { return done_ + Rest().size(); }

 private:
  void Widen(size_t need) {
    const std::string_view rest = Rest();
    const size_t size = std::max(2 * buf_.size(), done_ + need + rest.size() + 1 + 64);
    std::string wider(size, '\0');
    memcpy(wider.data(), buf_.data(), done_);
    memcpy(wider.data() + size - 1 - rest.size(), rest.data(), rest.size());
    run.meter.work += done_ + rest.size();
    buf_.swap(wider);
    rest_ = buf_.size() - 1 - rest.size();
  }

  Engine& run;
  std::string& buf_;
  size_t done_ = 0;
  size_t rest_ = 0;
};

// Where the references of a text close, found once: `upTo[d]` is, for the
// unit that lies d bytes before the end of the text, the distance from the
// end of the period that closes a reference whose name begins there (every
// nested "&" needs a period of its own), or 0 when the text ends first.
// What lies after a place alone decides it, so the entries of the part of
// the text that a replacement leaves alone stay right, and the table is
// only ever filled once more for the inserted value.
//
// With double-byte text a search steps from a unit to the next: the step
// from a place depends on the byte there and the one after it alone, so an
// entry is kept for every byte, whether or not a search ever begins there.
// As the search does, an "&" or "." counts by its byte value wherever a
// unit begins, even as a lead byte, and is stepped over with its unit.
class ReferenceEnds {
 public:
  ReferenceEnds(Engine& run, std::vector<uint32_t>& table) : run(run), upTo_(table) {}

  void Start(size_t size) {
    if (upTo_.size() < size + 1) upTo_.resize(size + 1);
    upTo_[0] = 0;
    valid_ = 0;
  }

  // After a replacement: only the last `kept` bytes are as they were; the
  // text is now `size` bytes long.
  void Changed(size_t kept, size_t size) {
    if (upTo_.size() < size + 1) upTo_.resize(size + 1);
    valid_ = std::min(valid_, kept);
  }

  // `rest` ends where the text ends; the reference's "&" is rest[amp].
  // The position in `rest` of its closing period, or npos. Once the table
  // reaches that far, this is one look at it.
  size_t End(std::string_view rest, size_t amp) {
    const size_t size = rest.size();
    const size_t from = size - amp - 1;  // distance of the name's start
    if (from == 0) return std::string::npos;
    if (valid_ < from) Fill(rest, from);
    const uint32_t at = upTo_[from];
    return at ? size - at : std::string::npos;
  }

 private:
  // Fills the entries up to distance `from`.
  void Fill(std::string_view rest, size_t from) {
    const size_t size = rest.size();
    uint32_t* const upTo = upTo_.data();
    if (LeadTableEmpty(run)) {
      for (size_t d = valid_ + 1; d <= from; ++d) {
        const char c = rest[size - d];
        if (c == '.') {
          upTo[d] = static_cast<uint32_t>(d);
        } else if (c == '&') {
          // Past the nested reference first, then on from after its period.
          const uint32_t nested = upTo[d - 1];
          upTo[d] = nested ? upTo[nested - 1] : 0;
        } else {
          upTo[d] = upTo[d - 1];
        }
      }
    } else {
      // The length of the unit d bytes before the end (the last byte is
      // followed by the terminator).
      auto unit = [&](size_t d) -> size_t {
        return d >= 2 && IsDBCSChar(run, static_cast<unsigned char>(rest[size - d])) ? 2 : 1;
      };
      for (size_t d = valid_ + 1; d <= from; ++d) {
        const char c = rest[size - d];
        if (c == '.') {
          upTo[d] = static_cast<uint32_t>(d);
        } else if (c == '&') {
          const uint32_t nested = upTo[d - unit(d)];
          upTo[d] = nested ? upTo[nested - unit(nested)] : 0;
        } else {
          upTo[d] = upTo[d - unit(d)];
        }
      }
    }
    run.meter.work += from - valid_;
    valid_ = from;
  }

  Engine& run;
  std::vector<uint32_t>& upTo_;
  size_t valid_ = 0;
};

// The scratch of one nesting level of resolution.
Scratch::Level& LevelScratch(Engine& run, int depth) {
  std::deque<Scratch::Level>& levels = run.scratch.levels;
  while (levels.size() <= static_cast<size_t>(depth)) levels.emplace_back();
  return levels[static_cast<size_t>(depth)];
}

int Resolve(Engine& run, std::string& text, const char* file, long line);

// Resolves the name of a reference inside a text being resolved. A name no
// symbol answered to before (while no symbol has changed) is not resolved
// again: what it charged and said is charged and said once more, provided
// that it fits the budget and the depth left exactly as it did before.
//
// When no symbol answered, *learned is what is known of the name.
int ResolveNested(Engine& run, std::string& name, const char* file, long line,
                  const ResolutionMemo::Undefined** learned) {
  *learned = nullptr;
  if (!run.settings.memo) return Resolve(run, name, file, line);
  if (!run.memo.undefined.empty()) {
    if (auto it = run.memo.undefined.find(name); it != run.memo.undefined.end()) {
      const ResolutionMemo::Undefined& known = it->second;
      if (run.resolution.depth + known.levels <= kMaxSymbolDepth &&
          run.resolution.built + known.charged <= kSymbolTextBudget) {
        run.resolution.built += known.charged;
        Replay(run, known.messages, file, line);
        *learned = &known;
        return 0;
      }
    }
  }
  const uint64_t foundBefore = run.symbols.found;
  const size_t builtBefore = run.resolution.built;
  const size_t logBefore = run.resolution.log.size();
  const int deepestBefore = run.resolution.deepest;
  run.resolution.deepest = run.resolution.depth;
  const int found = Resolve(run, name, file, line);
  if (!found && !run.resolution.giveUp && run.symbols.found == foundBefore) {
    // No lookup found anything, so no mark, budget or depth of the moment
    // entered into the outcome but through what is recorded here.
    ResolutionMemo::Undefined known;
    known.charged = run.resolution.built - builtBefore;
    known.levels = run.resolution.deepest - run.resolution.depth;
    known.messages.assign(run.resolution.log.begin() + static_cast<long>(logBefore), run.resolution.log.end());
    run.memo.bytes += name.size() + MessageBytes(known.messages) + 64;
    *learned = &run.memo.undefined.emplace(name, std::move(known)).first->second;
  }
  run.resolution.deepest = std::max(deepestBefore, run.resolution.deepest);
  return found;
}

// How a chain of first references would end: a text whose first "&" opens
// a reference whose name's first "&" opens another, and so on, is resolved
// by descending that chain before anything else happens, each step one
// level deeper and kCallCost dearer. When the chain reaches the depth limit
// (or spends the budget) the resolution gives up, and it is told at once
// here instead of after copying the text at every level. `depth` is the
// level of the call that resolves `rest`.
int ChainGivesUp(Engine& run, std::string_view rest, ReferenceEnds& ends, int depth) {
  size_t amp = FindAmpersand(run, rest, 0);
  size_t limit = rest.size();
  size_t built = run.resolution.built;
  for (int level = depth;; ++level) {
    if (amp == std::string::npos || amp >= limit) return 0;
    const size_t end = ends.End(rest, amp);
    if (end == std::string::npos || end > limit) return 0;
    // The nested call for this reference.
    if (level >= kMaxSymbolDepth) return kGaveUpDepth;
    built += kCallCost;
    if (built > kSymbolTextBudget) return kGaveUpLength;
    limit = end;
    amp = FindAmpersand(run, rest, amp + 1);
  }
}


int Resolve(Engine& run, std::string& text, const char* file, long line) {
  const bool knownChain = run.resolution.chainKnown;
  run.resolution.chainKnown = false;
  if (run.resolution.depth >= kMaxSymbolDepth) {
    run.resolution.giveUp = kGaveUpDepth;
    return 0;
  }
  if (!Charge(run, kCallCost)) return 0;
  ++run.resolution.depth;
  run.resolution.deepest = std::max(run.resolution.deepest, run.resolution.depth);
  const size_t marksBefore = run.resolution.marked.size();
  Scratch::Level& scratch = LevelScratch(run, run.resolution.depth);
  Text work(run, scratch.text);
  ReferenceEnds ends(run, scratch.ends);
  std::string& inner = scratch.inner;
  int result = 0;
  size_t scan = 0;  // in the rest
  work.Assign(text);
  ends.Start(text.size());
  if (!knownChain && run.settings.memo) {
    if (const int why = ChainGivesUp(run, work.Rest(), ends, run.resolution.depth)) {
      run.resolution.giveUp = why;
      goto done;
    }
  }
  {
  bool firstReference = true;
  for (;;) {
    // Replace the references at or after the scan point.
    for (;;) {
      const std::string_view rest = work.Rest();
      const size_t a = FindAmpersand(run, rest, scan);
      if (a == std::string::npos) break;
      const size_t end = ends.End(rest, a);
      if (end == std::string::npos) {
        Report(run, Msg::SymbolNoPeriod, file, line);
        scan = a + 1;
        continue;
      }
      inner.assign(rest.data() + a + 1, end - a - 1);
      run.meter.work += inner.size();
      const size_t reportsBefore = run.resolution.recursive.size();
      const ResolutionMemo::Undefined* learned = nullptr;
      run.resolution.chainKnown = firstReference && scan == 0;
      firstReference = false;
      const int found = ResolveNested(run, inner, file, line, &learned);
      run.resolution.chainKnown = false;
      if (run.resolution.giveUp) goto done;
      // A reference that the inner resolution found recursive is still in
      // its value. If this call is not resolving that symbol itself, trying
      // the reference again here would resolve it afresh, insert the same
      // value with the same reference, and so on until the budget is spent,
      // with an error each time: the value is inserted as it came back.
      bool rescan = true;
      for (size_t i = reportsBefore; i < run.resolution.recursive.size(); ++i) {
        if (!run.resolution.recursive[i]->inUse) rescan = false;
      }
      if (found) {
        if (!Charge(run, inner.size())) goto done;
        run.meter.inserted += inner.size();
        const size_t kept = rest.size() - end - 1;
        work.Replace(a, end + 1 - a, inner);
        ends.Changed(kept, work.Rest().size());
        // The inserted value may hold references of its own.
        scan = rescan ? 0 : inner.size();
      } else {
        WarnNotDefined(run, file, line, inner.c_str());
        scan = a + 1;
        // The references inside the name come next, and each has its end
        // inside the name: they are the ones the name's own resolution has
        // just tried, in the same order, with the same outcome and
        // messages, one level less deep. Unless the budget would run out
        // on the way, they are taken as tried: what they charge (all the
        // name's resolution charged but its own call) is charged and what
        // they said is said again.
        if (learned && run.resolution.built + (learned->charged - kCallCost) <= kSymbolTextBudget) {
          run.resolution.built += learned->charged - kCallCost;
          Replay(run, learned->messages, file, line);
          scan = end;
        }
      }
    }

    // Look the whole text up as a name. The symbol an earlier lookup of
    // this call took is no longer being resolved here: its mark goes
    // first, so a value that leads back to it takes it afresh. A cycle of
    // such lookups that never ends is stopped by the budget.
    if (run.resolution.marked.size() > marksBefore) {
      run.resolution.marked.back()->inUse = 0;
      run.resolution.marked.pop_back();
    }
    SymbolEntry* symbol = nullptr;
    if (work.Size() <= std::max(run.symbols.plain.longestName, run.symbols.macro.longestName)) {
      work.CopyTo(text);
      symbol = FindSymbol(run, text);
    }
    if (!symbol) break;
    if (symbol->inUse) {
      Report(run, Msg::RecursiveSymbol, file, line, symbol->name.c_str());
      run.resolution.recursive.push_back(symbol);
      break;
    }
    if (!Charge(run, symbol->value.size())) break;
    result = 1;
    symbol->inUse = 1;
    run.resolution.marked.push_back(symbol);
    scan = 0;
    work.Assign(symbol->value);
    ends.Start(symbol->value.size());
    if (!HasReference(run, symbol->value)) break;
  }
  }
  work.CopyTo(text);
done:
  for (size_t i = marksBefore; i < run.resolution.marked.size(); ++i) run.resolution.marked[i]->inUse = 0;
  run.resolution.marked.resize(marksBefore);
  --run.resolution.depth;
  return run.resolution.giveUp ? 0 : result;
}

// The error of a resolution of `given` that gave up (run.resolution.giveUp); 0.
int GaveUp(Engine& run, const std::string& given, const char* file, long line) {
  if (run.resolution.giveUp == kGaveUpDepth) {
    Diag(run, Msg::SymbolTooDeep, file, line, given.c_str());
  } else {
    Diag(run, Msg::SymbolTooLong, file, line, given.c_str());
  }
  return 0;
}

// Whether the chain of first references of `name`, as ChainGivesUp follows
// it from the call for the name (level 1), reaches the depth limit: in
// single-byte text, whatever the symbols. The budget is never spent on the
// way: each level costs kCallCost, and the limit comes long before the
// 65 536 levels that would spend it.
//
// Each step of the chain is the first "&" in the name of the step before.
// That name ends at its first period if no "&" comes first, so the chain
// is the run of "&" from the first one on with no period between two of
// them. It counts only where its outermost reference has an end, and then
// every reference nested in it has one too.
bool ChainTooDeep(Engine& run, std::string_view name) {
  const char* const s = name.data();
  const size_t n = name.size();
  const void* first = memchr(s, '&', n);
  if (!first) return false;
  const size_t start = static_cast<size_t>(static_cast<const char*>(first) - s);
  size_t at = start;
  for (int level = 1; level < kMaxSymbolDepth; ++level) {
    ++at;
    while (at < n && s[at] != '&' && s[at] != '.') ++at;
    if (at == n || s[at] == '.') {
      run.meter.work += at - start;
      return false;
    }
  }
  // The end of the outermost reference: every "&" needs a period of its
  // own. Deep inside, sixteen bytes cannot close it, and are counted at
  // once.
  size_t depth = 1;
  size_t p = start + 1;
  while (p < n) {
#if defined(__SSE2__)
    if (depth > 16 && n - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
      const int opens = __builtin_popcount(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
      const int closes = __builtin_popcount(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))));
      depth = depth + static_cast<size_t>(opens) - static_cast<size_t>(closes);
      p += 16;
      continue;
    }
#endif
    if (s[p] == '&') {
      ++depth;
    } else if (s[p] == '.' && --depth == 0) {
      break;
    }
    ++p;
  }
  run.meter.work += p - start;
  return depth == 0;
}

// What a resolution of `name` (at the top, for GetSymbolValue) comes to,
// when one pass over the name can tell it without resolving anything.
//
// A resolution that finds nothing replaces nothing, so every text it looks
// up is `name` itself or the name of one of its references as written, and
// without -W it says nothing but the give-up error, which comes only past
// the depth or the budget. Both follow from the nesting: every "&" of a
// text whose reference has an end is resolved once at that text's level
// (an undefined name is scanned on from just after its "&"), and each such
// call costs kCallCost. So one pass from the end of the name, as
// ReferenceEnds makes it, counts the calls and the depth, and the lookups
// are made without resolving anything: a name nested fifteen deep costs
// its length and not fifteen times it.
//
// And a resolution begins, before it says or finds anything, by following
// the chain of first references (ChainGivesUp): one that reaches the depth
// limit gives up there, whatever the symbols and whatever -W.
enum class Survey {
  kResolve,   // it must be resolved
  kNothing,   // it finds nothing and says nothing: the name stays as it is
  kTooDeep,   // it gives up at once, nested too deeply
};

Survey SurveyName(Engine& run, std::string_view name) {
  if (!LeadTableEmpty(run)) return Survey::kResolve;
  if (ChainTooDeep(run, name)) return Survey::kTooDeep;
  const size_t n = name.size();
  if (n >= UINT32_MAX - 1) return Survey::kResolve;
  // For a name search beginning at x: where its closing period is (kNone:
  // the text ends first), the deepest nesting of the references it passes
  // over, and the calls they make, counted as below.
  constexpr uint32_t kNone = UINT32_MAX;
  using Search = Scratch::SurveyStep;
  std::vector<Search>& table = run.scratch.survey;
  if (table.size() < n + 1) table.resize(n + 1);
  Search* const from = table.data();
  // Past this many calls the budget is spent.
  constexpr uint64_t kMaxCalls = kSymbolTextBudget / kCallCost;
  const size_t longest = std::max(run.symbols.plain.longestName, run.symbols.macro.longestName);
  run.meter.work += n;
  from[n] = {kNone, 0, 0};
  // While the resolution may still find nothing (without -W it then says
  // nothing): the calls, the depth and the lookups.
  uint64_t calls = 1;  // the call for the name itself
  uint32_t deepest = 0;
  bool nothing = !run.settings.allow_warnings;
  size_t x = n;  // the searches from x on are known
  // The search from x, kept at hand rather than read back just after it
  // was stored.
  Search next = from[n];
  for (; nothing && x > 0; --x) {
    const char c = name[x - 1];
    Search here;
    if (c == '.') {
      here = {static_cast<uint32_t>(x - 1), 0, 0};
    } else if (c != '&') {
      here = next;
    } else if (next.close == kNone) {
      // An "&" whose reference has no end: no search through it closes.
      here = {kNone, next.nest, next.calls};
    } else {
      // The reference of this "&": its name is [x, end). Every "&" inside it
      // has an end inside it and is resolved once at its level, so it makes
      // one call and its nested references twice what they make alone,
      // less one each (the ones they make at their own level); those the
      // search from x passes over on its way hold all the rest.
      const uint32_t end = next.close;
      const Search after = from[end + 1];
      const uint64_t own = 1 + next.calls;
      const uint32_t nest = 1 + next.nest;
      calls += own;
      deepest = std::max(deepest, nest);
      here = {after.close, std::max(nest, after.nest), 2 * own - 1 + after.calls};
      if (calls > kMaxCalls) {
        nothing = false;  // and every count from here on is past it
      } else if (end - x <= longest) {
        // Its name is looked up once it is resolved, as written.
        run.meter.work += end - x;
        if (FindSymbol(run, name.substr(x, end - x))) nothing = false;
      }
    }
    from[x - 1] = here;
    next = here;
  }
  // The name itself is a call one level above its references. (Each level
  // of nesting doubles the calls, so the budget alone already stops this
  // far short of the depth limit; the limit is checked all the same.)
  if (!nothing || calls > kMaxCalls || deepest + 1 > static_cast<uint32_t>(kMaxSymbolDepth)) {
    return Survey::kResolve;
  }
  if (n <= longest) {
    run.meter.work += n;
    if (FindSymbol(run, name)) return Survey::kResolve;
  }
  return Survey::kNothing;
}

}  // namespace

bool RetellUndefined(Engine& run, std::string_view name, const char* file, long line) {
  if (!run.settings.memo) return false;
  if (run.memo.nothingGeneration == run.symbols.generation && !run.settings.allow_warnings && name == run.memo.nothing) {
    run.meter.work += name.size();
    return true;  // it said nothing
  }
  if (run.memo.generation != run.symbols.generation || run.memo.undefined.empty()) return false;
  run.meter.work += name.size();
  auto it = run.memo.undefined.find(name);
  if (it == run.memo.undefined.end()) return false;
  Replay(run, it->second.messages, file, line);
  return true;
}

void WarnNotDefined(Engine& run, const char* file, long line, const char* name) {
  if (!run.settings.allow_warnings) return;
  // The entity references that the markup reserves and that quillet writes
  // are meant to pass through.
  if (strcmp(name, "amp") == 0 || strcmp(name, "colon") == 0 || strcmp(name, "numsign") == 0) return;
  Report(run, Msg::SymbolNotDefined, file, line, name);
}

SymbolEntry* FindSymbol(Engine& run, std::string_view name) {
  SymbolEntry* found = run.symbols.macro.first ? run.symbols.macro.Find(name) : nullptr;
  if (!found && name.size() <= run.symbols.plain.longestName) {
    found = run.symbols.plain.index.Find(name);
  }
  if (found) ++run.symbols.found;
  return found;
}

void PutSymbolInTable(Engine& run, std::string_view name, std::string_view value, SymbolList& list,
                      const char* file, long line) {
  ++run.symbols.generation;
  run.meter.work += name.size() + value.size();
  run.meter.textIn += name.size() + value.size();
  const uint64_t hash = list.indexed ? list.Hash(name) : 0;
  SymbolEntry* existing = list.Find(name, hash);

  if (existing) {
    try {
      existing->value = value;
    } catch (const std::bad_alloc&) {
      // The old value stays. A command-line symbol has no place to show.
      if (file) {
        Diag(run, Msg::NoMemoryRedefining, file, line, static_cast<int>(name.size()), name.data());
      } else {
        Say(run, Msg::NoMemoryRedefiningCommandLine, static_cast<int>(name.size()), name.data());
      }
    }
    return;
  }

  SymbolEntry* entry = nullptr;
  try {
    entry = list.NewEntry();
    entry->hash = hash;
    entry->name = name;
    entry->value = value;
    list.Enter(entry);
  } catch (const std::bad_alloc&) {
    if (entry) list.DropEntry(entry);
    if (file) {
      Diag(run, Msg::NoMemorySymbol, file, line, static_cast<int>(name.size()), name.data());
    } else {
      Say(run, Msg::NoMemoryCommandLineSymbol, static_cast<int>(name.size()), name.data());
    }
    EndRun(8);
  }
  if (list.last) {
    list.last->next = entry;
  } else {
    list.first = entry;
  }
  list.last = entry;
}

int SetSymbol(Engine& run, const char* args, const char* file, long line) {
  // Reused: a header loaded with ".imd" or a long list of ".nameit" lines
  // comes through here once per symbol.
  std::string& symbolWord = run.scratch.symbolWord;
  std::string& textWord = run.scratch.textWord;
  run.meter.textIn += strlen(args);
  GetNextToken(run, args, symbolWord);
  GetNextToken(run, nullptr, textWord);
  if (!StartsWithNoCase(symbolWord.c_str(), "symbol=")) {
    Diag(run, Msg::NameitNoSymbol, file, line);
    return 0;
  }
  if (!StartsWithNoCase(textWord.c_str(), "text='")) {
    Diag(run, Msg::NameitNoText, file, line);
    return 0;
  }
  // The last character is dropped unchecked: it is the closing quote, or
  // the line end (CR and line feed together) when the quote runs to the end
  // of the line. A text word
  // that is only "text='" (a last line without a line end) gives the
  // empty value.
  DropLastCharacter(textWord);
  const std::string_view value =
      textWord.size() > 6 ? std::string_view(textWord).substr(6) : std::string_view();
  PutSymbolInTable(run, std::string_view(symbolWord).substr(7), value, run.symbols.plain, file, line);
  return 1;
}

const std::pmr::string* PlainSymbolValue(Engine& run, std::string_view name, bool* undefined) {
  run.resolution.giveUp = 0;
  // Most references name a symbol whose value holds no reference: one
  // lookup settles them, with nothing to mark or rescan.
  if (HasReference(run, name)) return nullptr;
  const SymbolEntry* symbol = FindSymbol(run, name);
  if (!symbol) {
    if (undefined) *undefined = true;
    return nullptr;
  }
  // The two searches for "&" and the copy of the value, at once.
  run.meter.work += name.size() + 2 * symbol->value.size();
  if (symbol->inUse || HasReference(run, symbol->value) ||
      symbol->value.size() + kCallCost > kSymbolTextBudget) {
    return nullptr;
  }
  return &symbol->value;
}

int GetSymbolValue(Engine& run, std::string& text, const char* file, long line) {
  run.meter.textIn += text.size();
  run.resolution.built = 0;
  run.resolution.recursive.clear();
  run.resolution.giveUp = 0;
  if (!run.settings.memo) {
    std::string& given = run.resolution.given;
    given = text;
    const int result = Resolve(run, text, file, line);
    if (!run.resolution.giveUp) return result;
    text = given;
    return GaveUp(run, given, file, line);
  }
  bool undefined = false;
  if (const std::pmr::string* value = PlainSymbolValue(run, text, &undefined)) {
    text = *value;
    return 1;
  }
  if (undefined) return 0;
  // What the survey settles it settles as the resolution would, so it
  // comes before the names that ran away or were learned: it costs less
  // than finding them.
  switch (SurveyName(run, text)) {
    case Survey::kNothing:
      run.memo.nothing.assign(text);
      run.memo.nothingGeneration = run.symbols.generation;
      return 0;
    case Survey::kTooDeep:
      run.resolution.giveUp = kGaveUpDepth;
      return GaveUp(run, text, file, line);
    case Survey::kResolve:
      break;
  }
  std::string& given = run.resolution.given;
  given = text;
  run.meter.work += text.size();
  int result = 0;
  if (!run.resolution.giveUp) {
    // A name resolved before, while no symbol has changed, resolves the
    // same way again, with the same messages: they are said again and the
    // text is taken as it came out, without the work.
    CheckLearned(run);
    bool learned = false;
    if (auto it = run.memo.resolved.find(text); it != run.memo.resolved.end()) {
      const ResolutionMemo::Resolved& known = it->second;
      Replay(run, known.messages, file, line);
      text = known.text;
      run.meter.work += known.text.size();
      run.resolution.giveUp = known.giveUp;
      result = known.result;
      learned = true;
    } else if (auto undef = run.memo.undefined.find(text); undef != run.memo.undefined.end()) {
      Replay(run, undef->second.messages, file, line);
      result = 0;
      learned = true;
    }
    if (!learned) {
      run.resolution.log.clear();
      run.resolution.deepest = 0;
      const uint64_t foundBefore = run.symbols.found;
      run.resolution.logging = true;
      result = Resolve(run, text, file, line);
      run.resolution.logging = false;
      if (run.resolution.giveUp) text = given;
      if (!run.resolution.giveUp && !result && run.symbols.found == foundBefore) {
        ResolutionMemo::Undefined known;
        known.charged = run.resolution.built;
        known.levels = run.resolution.deepest;
        run.memo.bytes += given.size() + MessageBytes(run.resolution.log) + 64;
        known.messages = std::move(run.resolution.log);
        run.memo.undefined.emplace(given, std::move(known));
      } else {
        // A runaway name too: it runs away again, saying the same on the
        // way, until a symbol changes.
        ResolutionMemo::Resolved known;
        known.result = result;
        known.giveUp = run.resolution.giveUp;
        known.text = text;
        run.memo.bytes += given.size() + text.size() + MessageBytes(run.resolution.log) + 64;
        known.messages = std::move(run.resolution.log);
        run.memo.resolved.emplace(given, std::move(known));
      }
      run.resolution.log.clear();
    }
    if (!run.resolution.giveUp) return result;
    text = given;
  }
  return GaveUp(run, given, file, line);
}

}  // namespace scrivel
