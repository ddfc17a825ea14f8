// The rule that resolves a name: the reference phase and the lookup phase,
// in turn, with the budget, the depth and the marks of the resolution in
// progress. It remembers nothing from one resolution to the next; nested
// names go to whatever serves them (see resolver.h).
#include "engine/resolver.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "engine/reference_ends.h"
#include "engine/resolution.h"
#include "engine/text.h"

namespace scrivel {

namespace {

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

// The scratch of one nesting level of resolution.
Scratch::Level& LevelScratch(Engine& run, int depth) {
  std::deque<Scratch::Level>& levels = run.scratch.levels;
  while (levels.size() <= static_cast<size_t>(depth)) levels.emplace_back();
  return levels[static_cast<size_t>(depth)];
}

int ResolveAtLevel(Engine& run, std::string& text, const char* file, long line, NestedNames& nested,
                   bool chainKnown);

}  // namespace

int Resolve(Engine& run, std::string& text, const char* file, long line, NestedNames& nested,
            bool chainKnown) {
  if (run.resolution.depth >= kMaxSymbolDepth) {
    run.resolution.giveUp = kGaveUpDepth;
    return 0;
  }
  if (!Charge(run, kCallCost)) return 0;
  ++run.resolution.depth;
  run.resolution.deepest = std::max(run.resolution.deepest, run.resolution.depth);
  const size_t marksBefore = run.resolution.marked.size();
  const int result = ResolveAtLevel(run, text, file, line, nested, chainKnown);
  for (size_t i = marksBefore; i < run.resolution.marked.size(); ++i) run.resolution.marked[i]->inUse = 0;
  run.resolution.marked.resize(marksBefore);
  --run.resolution.depth;
  return run.resolution.giveUp ? 0 : result;
}

namespace {

// One call of the rule, at the level run.resolution.depth: the reference
// phase and the lookup phase in turn. The marks it sets are cleared by
// Resolve when it returns; a resolution that gives up leaves `text` as it
// was.
int ResolveAtLevel(Engine& run, std::string& text, const char* file, long line, NestedNames& nested,
                   bool chainKnown) {
  const size_t marksBefore = run.resolution.marked.size();
  Scratch::Level& scratch = LevelScratch(run, run.resolution.depth);
  Text work(run, scratch.text);
  ReferenceEnds ends(run, kValueReference, scratch.ends);
  std::string& inner = scratch.inner;
  int result = 0;
  size_t scan = 0;  // in the rest
  work.Assign(text);
  ends.Start(text.size());
  if (const int why = nested.GivesUpAtOnce(run, work.Rest(), ends, run.resolution.depth, chainKnown)) {
    run.resolution.giveUp = why;
    return 0;
  }
  bool firstReference = true;
  for (;;) {
    // Replace the references at or after the scan point.
    for (;;) {
      const std::string_view rest = work.Rest();
      const size_t a = FindAmpersand(run, rest, scan);
      if (a == std::string::npos) break;
      const size_t end = ends.End(rest, a + 1).at;
      if (end == std::string::npos) {
        Report(run, Msg::SymbolNoPeriod, file, line);
        if (run.resolution.giveUp) return 0;  // its messages spent the budget
        scan = a + 1;
        continue;
      }
      inner.assign(rest.data() + a + 1, end - a - 1);
      run.meter.work += inner.size();
      const size_t reportsBefore = run.resolution.recursive.size();
      const bool firstOfChain = firstReference && scan == 0;
      firstReference = false;
      const int found = nested.Resolve(run, inner, file, line, firstOfChain);
      if (run.resolution.giveUp) return 0;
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
        if (!Charge(run, inner.size())) return 0;
        run.meter.inserted += inner.size();
        const size_t kept = rest.size() - end - 1;
        work.Replace(a, end + 1 - a, inner);
        ends.Changed(kept, work.Rest().size());
        // The inserted value may hold references of its own.
        scan = rescan ? 0 : inner.size();
      } else {
        WarnNotDefined(run, file, line, inner.c_str());
        if (run.resolution.giveUp) return 0;
        scan = a + 1;
        // The references inside the name come next; where what resolves
        // names can tell how they come out without trying them, they are
        // taken as tried.
        if (nested.RetellInside(run, file, line)) scan = end;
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
  work.CopyTo(text);
  return result;
}

}  // namespace


// The error of a resolution of `given` that gave up (run.resolution.giveUp); 0.
int GaveUp(Engine& run, const std::string& given, const char* file, long line) {
  if (run.resolution.giveUp == kGaveUpDepth) {
    Diag(run, Msg::SymbolTooDeep, file, line, given.c_str());
  } else {
    Diag(run, Msg::SymbolTooLong, file, line, given.c_str());
  }
  return 0;
}

}  // namespace scrivel
