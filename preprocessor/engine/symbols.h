// The symbol table: plain symbols (-D, ".nameit", "#define") and macro
// symbols (the attributes of the macro references being expanded).
#ifndef SCRIVEL_ENGINE_SYMBOLS_H
#define SCRIVEL_ENGINE_SYMBOLS_H

#include <string>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

// Adds the symbol to `list`, or replaces the value of the record that already
// has that name. `file` nullptr means a command-line symbol.
void PutSymbolInTable(Engine& run, std::string_view name, std::string_view value, SymbolList& list,
                      const char* file, long line);

// ".nameit symbol=NAME text='VALUE'": `args` is the text after ".nameit ".
// 1 when the symbol was stored, 0 after a message.
int SetSymbol(Engine& run, const char* args, const char* file, long line);

// Resolves the name in `text` (which may be built from «&name.» references).
// 1 when it names a symbol: `text` then holds the fully resolved value.
// 0 when not: `text` holds the text as far as it was resolved.
//
// A resolution that nests deeper than kMaxSymbolDepth or builds more than
// kSymbolTextBudget bytes of text gives up as a whole: one error message,
// result 0, `text` back as it was given, every inUse mark clear, and
// run.resolution.giveUp nonzero until the next call (so a caller can tell a
// runaway value from an undefined name).
int GetSymbolValue(Engine& run, std::string& text, const char* file, long line);

constexpr int kMaxSymbolDepth = 250;
constexpr size_t kSymbolTextBudget = size_t{1} << 20;

// The warning for a reference whose name no symbol has (shown with -W):
// the line scanner's and a resolution's alike. The entity references that
// the markup reserves and that quillet writes (&amp., &colon., &numsign.)
// are meant to pass through, and are not reported.
void WarnNotDefined(Engine& run, const char* file, long line, const char* name);

// The record of that exact name, macro symbols first, then plain symbols;
// nullptr if none.
inline SymbolEntry* FindSymbol(Engine& run, std::string_view name) {
  SymbolEntry* found = run.symbols.macro.first ? run.symbols.macro.Find(name) : nullptr;
  if (!found && name.size() <= run.symbols.plain.longestName) {
    found = run.symbols.plain.index.Find(name);
  }
  if (found) ++run.symbols.found;
  return found;
}

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_SYMBOLS_H
