// The line scanner: writes a line to the output with «&name.» symbol
// references replaced by their values and «:name attrs.» macro references by
// the macro's expansion.
#ifndef SCRIVEL_ENGINE_SCANNER_H
#define SCRIVEL_ENGINE_SCANNER_H

#include <cstddef>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

// Writes `text` (a source or body line, line end included when it has one)
// substituted to the output. The text is only read; it ends at its size,
// and what lies beyond is never looked at.
void CheckForMacrosAndSymbols(Engine& run, std::string_view text, const char* file, long line);

// `name` is just after the opening "&" or ":" of a reference in the line
// `text`. The position of the period that closes the reference, or npos
// (after a warning).
size_t FindMacroOrSymbolEnd(Engine& run, std::string_view text, size_t name, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_SCANNER_H
