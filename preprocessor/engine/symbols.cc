// The symbol table (plain symbols and the attributes of macro references),
// ".nameit", and the entry that serves a reference: GetSymbolValue asks what
// the run remembers first, falls back to the rule and tells the memo what
// the rule found.
#include "engine/symbols.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/amplification.h"
#include "engine/messages.h"
#include "engine/reference_ends.h"
#include "engine/resolution.h"
#include "engine/resolution_memo.h"
#include "engine/resolver.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// The entry that serves the names nested in a resolution: what the run
// remembers first, then the rule one level down, and what the rule found
// goes to the memo. With the memo off, the rule alone.
class NestedEntry final : public NestedNames {
 public:
  int Resolve(Engine& run, std::string& name, const char* file, long line,
              bool firstOfChain) override {
    learned_ = nullptr;
    if (!run.settings.memo) return scrivel::Resolve(run, name, file, line, *this, firstOfChain);
    // A name no symbol answered to before (while no symbol has changed) is
    // not resolved again: what it charged and said is charged and said once
    // more.
    if (const ResolutionMemo::Undefined* known = KnownNestedUndefined(run, name)) {
      run.resolution.built += known->charged;
      SayAgain(run, known->messages, file, line);
      learned_ = known;
      return 0;
    }
    const NestedWatch watch = WatchNested(run);
    const int found = scrivel::Resolve(run, name, file, line, *this, firstOfChain);
    learned_ = LearnNested(run, watch, name, found);
    return found;
  }

  int GivesUpAtOnce(Engine& run, std::string_view text, ReferenceEnds& ends, int depth,
                    bool chainKnown) override {
    // The first reference of a text whose chain was followed already
    // continues that same chain.
    if (chainKnown || !run.settings.memo) return 0;
    return ChainGivesUp(run, text, ends, depth);
  }

  bool RetellInside(Engine& run, const char* file, long line) override {
    // The references inside a name that found nothing are the ones its own
    // resolution has just tried, in the same order, with the same outcome
    // and messages, one level less deep. Unless the budget would run out on
    // the way, they are taken as tried: what they charge (all the name's
    // resolution charged but its own call) is charged and what they said
    // is said again.
    if (!learned_ || run.resolution.built + (learned_->charged - kCallCost) > kSymbolTextBudget) {
      return false;
    }
    run.resolution.built += learned_->charged - kCallCost;
    SayAgain(run, learned_->messages, file, line);
    return true;
  }

 private:
  // What is known of the name last resolved, when it found nothing.
  const ResolutionMemo::Undefined* learned_ = nullptr;
};

}  // namespace

void WarnNotDefined(Engine& run, const char* file, long line, const char* name) {
  if (!run.settings.allow_warnings) return;
  // The entity references that the markup reserves and that quillet writes
  // are meant to pass through.
  if (strcmp(name, "amp") == 0 || strcmp(name, "colon") == 0 || strcmp(name, "numsign") == 0) return;
  Report(run, Msg::SymbolNotDefined, file, line, name);
}

void PutSymbolInTable(Engine& run, std::string_view name, std::string_view value, SymbolList& list,
                      const char* file, long line) {
  ++run.symbols.generation;
  run.meter.work += name.size() + value.size();
  run.meter.textIn += name.size() + value.size();
  const uint64_t hash = list.indexed ? list.Hash(name) : 0;
  SymbolEntry* existing = list.Find(name, hash);

  if (existing) {
    const size_t before = existing->value.size();
    try {
      existing->value = value;
      existing->valueHasAmpersand = value.find('&') != std::string_view::npos;
    } catch (const std::bad_alloc&) {
      // The old value stays. A command-line symbol has no place to show.
      if (file) {
        Diag(run, Msg::NoMemoryRedefining, file, line, static_cast<int>(name.size()), name.data());
      } else {
        Say(run, Msg::NoMemoryRedefiningCommandLine, static_cast<int>(name.size()), name.data());
      }
    }
    list.held = list.held - before + existing->value.size();
    CheckAmplification(run);
    return;
  }

  SymbolEntry* entry = nullptr;
  try {
    entry = list.NewEntry();
    entry->hash = hash;
    entry->name = name;
    entry->value = value;
    entry->valueHasAmpersand = value.find('&') != std::string_view::npos;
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
  list.held += kHeldRecordBytes + name.size() + value.size();
  CheckAmplification(run);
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

int GetSymbolValue(Engine& run, std::string& text, const char* file, long line) {
  run.meter.textIn += text.size();
  run.resolution.built = 0;
  run.resolution.recursive.clear();
  run.resolution.giveUp = 0;
  NestedEntry nested;
  std::string& given = run.resolution.given;
  if (!run.settings.memo) {
    given = text;
    const int result = Resolve(run, text, file, line, nested, false);
    if (!run.resolution.giveUp) return result;
    text = given;
    return GaveUp(run, given, file, line);
  }
  // What the run remembers answers first: a name settled by one lookup or
  // by one pass over it, a name resolved before while no symbol has
  // changed (its messages said again, its text taken as it came out).
  bool undefined = false;
  if (const std::pmr::string* value = PlainSymbolValue(run, text, &undefined)) {
    text = *value;
    return 1;
  }
  if (undefined) return 0;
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
  given = text;
  run.meter.work += text.size();
  CheckLearned(run);
  int result = 0;
  if (const ResolutionMemo::Resolved* known = KnownResolution(run, text)) {
    SayAgain(run, known->messages, file, line);
    text = known->text;
    run.meter.work += known->text.size();
    run.resolution.giveUp = known->giveUp;
    result = known->result;
  } else if (const ResolutionMemo::Undefined* none = KnownUndefined(run, text)) {
    SayAgain(run, none->messages, file, line);
  } else {
    // Then the rule, and the memo learns what it found.
    const ResolutionWatch watch = WatchResolution(run);
    result = Resolve(run, text, file, line, nested, false);
    if (run.resolution.giveUp) text = given;
    LearnResolution(run, watch, given, result, text);
  }
  if (!run.resolution.giveUp) return result;
  text = given;
  return GaveUp(run, given, file, line);
}

}  // namespace scrivel
