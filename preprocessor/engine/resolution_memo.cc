#include "engine/resolution_memo.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/reference_ends.h"
#include "engine/resolution.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// What resolutions have learned (run.memo.undefined, run.memo.resolved) holds at
// most this much text and this many names; past either, it is forgotten and
// learned afresh. Few names recur from one line to the next, and a small
// table stays in the caches.
constexpr size_t kLearnedLimit = size_t{8} << 20;
constexpr size_t kLearnedNames = 4096;

size_t MessageBytes(const std::vector<Message>& messages) {
  size_t bytes = 0;
  for (const Message& m : messages) bytes += m.text->size() + sizeof m;
  return bytes;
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
  const size_t start = FindAmpersand(run, name, 0);
  if (start == std::string::npos) return false;
  size_t at = start;
  for (int level = 1; level < kMaxSymbolDepth; ++level) {
    at = NextMark(run, kValueReference, name, at + 1);
    if (at == std::string::npos || RoleOf(kValueReference, name[at]) == UnitRole::kPeriod) return false;
  }
  return FindReferenceEnd(run, kValueReference, name, start + 1).Found();
}

}  // namespace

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

const ResolutionMemo::Undefined* KnownNestedUndefined(Engine& run, std::string_view name) {
  if (run.memo.undefined.empty()) return nullptr;
  auto it = run.memo.undefined.find(name);
  if (it == run.memo.undefined.end()) return nullptr;
  const ResolutionMemo::Undefined& known = it->second;
  if (run.resolution.depth + known.levels > kMaxSymbolDepth ||
      run.resolution.built + known.charged > kSymbolTextBudget) {
    return nullptr;
  }
  return &known;
}

NestedWatch WatchNested(Engine& run) {
  NestedWatch watch{run.symbols.found, run.resolution.built, run.resolution.log.size(),
                    run.resolution.deepest};
  run.resolution.deepest = run.resolution.depth;
  return watch;
}

const ResolutionMemo::Undefined* LearnNested(Engine& run, const NestedWatch& watch,
                                             std::string_view name, int found) {
  const ResolutionMemo::Undefined* learned = nullptr;
  if (!found && !run.resolution.giveUp && run.symbols.found == watch.foundBefore) {
    ResolutionMemo::Undefined known;
    known.charged = run.resolution.built - watch.builtBefore;
    known.levels = run.resolution.deepest - run.resolution.depth;
    known.messages.assign(run.resolution.log.begin() + static_cast<long>(watch.logBefore),
                          run.resolution.log.end());
    run.memo.bytes += name.size() + MessageBytes(known.messages) + 64;
    learned = &run.memo.undefined.emplace(std::string(name), std::move(known)).first->second;
  }
  run.resolution.deepest = std::max(watch.deepestBefore, run.resolution.deepest);
  return learned;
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
    const size_t end = ends.End(rest, amp + 1).at;
    if (end == std::string::npos || end > limit) return 0;
    // The nested call for this reference.
    if (level >= kMaxSymbolDepth) return kGaveUpDepth;
    built += kCallCost;
    if (built > kSymbolTextBudget) return kGaveUpLength;
    limit = end;
    amp = FindAmpersand(run, rest, amp + 1);
  }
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
Survey SurveyName(Engine& run, std::string_view name) {
  if (!LeadTableEmpty(run)) return Survey::kResolve;
  if (ChainTooDeep(run, name)) return Survey::kTooDeep;
  const size_t n = name.size();
  if (n >= UINT32_MAX - 1) return Survey::kResolve;
  // For a name search beginning at x: the deepest nesting of the
  // references it passes over, and the calls they make, counted as below.
  using Search = Scratch::SurveyStep;
  std::vector<Search>& table = run.scratch.survey;
  if (table.size() < n + 1) table.resize(n + 1);
  Search* const from = table.data();
  ReferenceEnds ends(run, kValueReference, run.scratch.surveyEnds);
  ends.Start(n);
  // Past this many calls the budget is spent.
  constexpr uint64_t kMaxCalls = kSymbolTextBudget / kCallCost;
  const size_t longest = std::max(run.symbols.plain.longestName, run.symbols.macro.longestName);
  run.meter.work += n;
  from[n] = {0, 0};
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
    const UnitRole role = RoleOf(kValueReference, name[x - 1]);
    Search here = next;
    const ReferenceEnd end = role == UnitRole::kOpener ? ends.End(name, x) : ReferenceEnd{};
    if (role == UnitRole::kPeriod) {
      here = {0, 0};
    } else if (end.Found()) {
      // The reference of this "&": its name is [x, end). Every "&" inside it
      // has an end inside it and is resolved once at its level, so it makes
      // one call and its nested references twice what they make alone,
      // less one each (the ones they make at their own level); those the
      // search from x passes over on its way hold all the rest. (An "&"
      // without an end closes no search through it, and counts nothing.)
      const Search after = from[end.at + 1];
      const uint64_t own = 1 + next.calls;
      const uint32_t nest = 1 + next.nest;
      calls += own;
      deepest = std::max(deepest, nest);
      here = {std::max(nest, after.nest), 2 * own - 1 + after.calls};
      if (calls > kMaxCalls) {
        nothing = false;  // and every count from here on is past it
      } else if (end.at - x <= longest) {
        // Its name is looked up once it is resolved, as written.
        run.meter.work += end.at - x;
        if (FindSymbol(run, name.substr(x, end.at - x))) nothing = false;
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


const ResolutionMemo::Resolved* KnownResolution(Engine& run, std::string_view name) {
  auto it = run.memo.resolved.find(name);
  return it == run.memo.resolved.end() ? nullptr : &it->second;
}

const ResolutionMemo::Undefined* KnownUndefined(Engine& run, std::string_view name) {
  auto it = run.memo.undefined.find(name);
  return it == run.memo.undefined.end() ? nullptr : &it->second;
}

ResolutionWatch WatchResolution(Engine& run) {
  run.resolution.log.clear();
  run.resolution.deepest = 0;
  run.resolution.logging = true;
  return ResolutionWatch{run.symbols.found};
}

void LearnResolution(Engine& run, const ResolutionWatch& watch, const std::string& given, int result,
                     const std::string& text) {
  run.resolution.logging = false;
  if (!run.resolution.giveUp && !result && run.symbols.found == watch.foundBefore) {
    ResolutionMemo::Undefined known;
    known.charged = run.resolution.built;
    known.levels = run.resolution.deepest;
    run.memo.bytes += given.size() + MessageBytes(run.resolution.log) + 64;
    known.messages = std::move(run.resolution.log);
    run.memo.undefined.emplace(given, std::move(known));
  } else {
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
  SayAgain(run, it->second.messages, file, line);
  return true;
}

const std::pmr::string* PlainSymbolValue(Engine& run, std::string_view name, bool* undefined, bool plainName) {
  run.resolution.giveUp = 0;
  // Most references name a symbol whose value holds no reference: one
  // lookup settles them, with nothing to mark or rescan.
  if (!plainName && HasReference(run, name)) return nullptr;
  const SymbolEntry* symbol = FindSymbol(run, name);
  if (!symbol) {
    if (undefined) *undefined = true;
    return nullptr;
  }
  // The two searches for "&" and the copy of the value, at once.
  run.meter.work += name.size() + 2 * symbol->value.size();
  if (symbol->inUse || (symbol->valueHasAmpersand && HasReference(run, symbol->value)) ||
      symbol->value.size() + kCallCost > kSymbolTextBudget) {
    return nullptr;
  }
  return &symbol->value;
}

}  // namespace scrivel
