// The rule that resolves a name to its value: a name may be built from
// references, and a value may hold references of its own, which are
// replaced in turn, within a depth and a budget (see GetSymbolValue).
#ifndef SCRIVEL_ENGINE_RESOLVER_H
#define SCRIVEL_ENGINE_RESOLVER_H

#include <string>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

class ReferenceEnds;

// What resolves the names of the references nested in a text the rule
// works on. The rule asks it and nothing else, so that what serves a
// reference may answer from what the run remembers, or call the rule again
// one level down; the rule itself remembers nothing.
class NestedNames {
 public:
  virtual ~NestedNames() = default;
  // Resolves `name` one level below the running call, as Resolve does.
  // `firstOfChain`: the name is that of the first reference of a text
  // whose chain of first references has been found harmless.
  virtual int Resolve(Engine& run, std::string& name, const char* file, long line,
                      bool firstOfChain) = 0;
  // Before a call works on `text` (whose reference ends `ends` finds), at
  // level `depth`: why it gives up at once, when that can be told without
  // resolving anything; 0 otherwise.
  virtual int GivesUpAtOnce(Engine& run, std::string_view text, ReferenceEnds& ends, int depth,
                            bool chainKnown) = 0;
  // Right after the name last given to Resolve found nothing: the
  // references inside it, which the rule tries next one level up, come out
  // as that resolution had them. True when that has been charged and said
  // without trying them; false to try them.
  virtual bool RetellInside(Engine& run, const char* file, long line) = 0;
};

// One call of the rule on `text`, one level below the running one: 1 when
// a lookup took a symbol's value (`text` then holds the resolved value), 0
// when none did (`text` as far as it was resolved) or when the resolution
// gave up (run.resolution.giveUp set; `text` then as it was given).
int Resolve(Engine& run, std::string& text, const char* file, long line, NestedNames& nested,
            bool chainKnown);

// The error of a resolution of `given` that gave up (run.resolution.giveUp); 0.
int GaveUp(Engine& run, const std::string& given, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_RESOLVER_H
