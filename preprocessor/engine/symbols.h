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

// When `name` is known (while no symbol has changed) as a name no symbol
// answers to at any step of its resolution: says again what its resolution
// said, at this place, and gives true. Otherwise false, and says nothing.
bool RetellUndefined(Engine& run, std::string_view name, const char* file, long line);

// The record of that exact name, macro symbols first, then plain symbols;
// nullptr if none.
SymbolEntry* FindSymbol(Engine& run, std::string_view name);

// The value GetSymbolValue would give for `name` when resolving it takes
// one lookup and nothing more: the name and the value hold no reference.
// nullptr when the full resolution is needed, or when `name` is no symbol
// (then *undefined, if given, is set). Clears run.resolution.giveUp.
const std::pmr::string* PlainSymbolValue(Engine& run, std::string_view name, bool* undefined = nullptr);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_SYMBOLS_H
