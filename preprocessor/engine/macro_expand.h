// The expansion of a macro reference «:name attrs.»: the attributes become
// macro symbols for the time of the expansion, and the body lines are
// written through the line scanner in place of the reference.
#ifndef SCRIVEL_ENGINE_MACRO_EXPAND_H
#define SCRIVEL_ENGINE_MACRO_EXPAND_H

#include "engine/state.h"

namespace scrivel {

// Writes the expansion of `macro` to the output. `attributes` is the text
// after the macro name and its separating white space, or nullptr.
void ConvertMacro(Engine& run, MacroEntry* macro, const char* attributes, const char* file, long line);

// Stores one named attribute (a token holding "=") in the macro symbols.
void StripMacroSymbol(Engine& run, const char* attribute, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_MACRO_EXPAND_H
