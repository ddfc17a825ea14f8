// The line scanner: writes a line to the output with «&name.» symbol
// references replaced by their values and «:name attrs.» macro references by
// the macro's expansion.
#ifndef SCRIVEL_ENGINE_SCANNER_H
#define SCRIVEL_ENGINE_SCANNER_H

#include <cstddef>

#include "engine/state.h"

namespace scrivel {

// Writes `text` (a source line, line end included) substituted to outfile.
// The scanner writes terminators into `text` while it works; the caller must
// not use it afterwards.
void CheckForMacrosAndSymbols(Engine& run, char* text, const char* file, long line);

// The same for a text whose length (up to its terminator) is known.
void CheckForMacrosAndSymbols(Engine& run, char* text, size_t length, const char* file, long line);

// `text` is just after the opening "&" or ":" of a reference. The period that
// closes the reference, or nullptr (after a warning).
char* FindMacroOrSymbolEnd(Engine& run, char* text, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_SCANNER_H
