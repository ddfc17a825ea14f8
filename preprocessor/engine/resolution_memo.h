// What the run remembers to resolve names fast, and the passes that settle
// a name or a text at once. Each answer is exactly what the rule
// (resolver.h) would give; the entry that serves a reference (symbols.cc)
// asks here first, falls back to the rule and tells here what the rule
// found. With run.settings.memo off nothing here is asked.
//
// One generation rule holds for all of it: what was learned holds while
// no symbol has changed (run.symbols.generation) and -W is as it was.
#ifndef SCRIVEL_ENGINE_RESOLUTION_MEMO_H
#define SCRIVEL_ENGINE_RESOLUTION_MEMO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"

namespace scrivel {

class ReferenceEnds;

// Forgets what was learned when a symbol changed or -W differs, or when it
// has grown past its bound. Called once for each top-level resolution.
void CheckLearned(Engine& run);

// A name no symbol answered to at any step of its resolution, nested in the
// running one, when saying again what it charged and said fits the depth
// and the budget left exactly as it did before; nullptr otherwise.
const ResolutionMemo::Undefined* KnownNestedUndefined(Engine& run, std::string_view name);

// Around a nested resolution: what it came to is learned when no lookup
// found anything, since then no mark, budget or depth of the moment
// entered into it but through what is recorded.
struct NestedWatch {
  uint64_t foundBefore;
  size_t builtBefore;
  size_t logBefore;
  int deepestBefore;
};
NestedWatch WatchNested(Engine& run);
const ResolutionMemo::Undefined* LearnNested(Engine& run, const NestedWatch& watch,
                                             std::string_view name, int found);

// How a chain of first references of `rest` (resolved at level `depth`)
// ends: why the call gives up at once, or 0.
int ChainGivesUp(Engine& run, std::string_view rest, ReferenceEnds& ends, int depth);

// What a top-level resolution of `name` comes to, when one pass over the
// name can tell it (see resolution_memo.cc).
enum class Survey {
  kResolve,   // it must be resolved
  kNothing,   // it finds nothing and says nothing: the name stays as it is
  kTooDeep,   // it gives up at once, nested too deeply
};
Survey SurveyName(Engine& run, std::string_view name);

// A whole top-level resolution as it came out before, or nullptr; and a
// name known to find nothing at all, or nullptr.
const ResolutionMemo::Resolved* KnownResolution(Engine& run, std::string_view name);
const ResolutionMemo::Undefined* KnownUndefined(Engine& run, std::string_view name);

// Around a top-level resolution: its messages are logged, and what it came
// to is learned (a runaway one too: it runs away again, saying the same on
// the way, until a symbol changes).
struct ResolutionWatch {
  uint64_t foundBefore;
};
ResolutionWatch WatchResolution(Engine& run);
void LearnResolution(Engine& run, const ResolutionWatch& watch, const std::string& given, int result,
                     const std::string& text);

// For the line scanner:

// When `name` is known (while no symbol has changed) as a name no symbol
// answers to at any step of its resolution: says again what its resolution
// said, at this place, and gives true. Otherwise false, and says nothing.
bool RetellUndefined(Engine& run, std::string_view name, const char* file, long line);

// The value GetSymbolValue would give for `name` when resolving it takes
// one lookup and nothing more: the name and the value hold no reference.
// nullptr when the full resolution is needed, or when `name` is no symbol
// (then *undefined, if given, is set). Clears run.resolution.giveUp.
// `plainName`: the caller knows the name holds no "&".
const std::pmr::string* PlainSymbolValue(Engine& run, std::string_view name, bool* undefined = nullptr,
                                         bool plainName = false);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_RESOLUTION_MEMO_H
