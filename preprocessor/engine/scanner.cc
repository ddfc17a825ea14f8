// Placeholder: the core replaces this.
#include "engine/scanner.h"

#include <cstring>

#include "engine/state.h"

namespace scrivel {

void CheckForMacrosAndSymbols(char* text, const char*, long) { WriteOut(text, strlen(text)); }
char* FindMacroOrSymbolEnd(char*, const char*, long) { return nullptr; }

}  // namespace scrivel
