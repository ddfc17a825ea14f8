// Placeholder until macro expansion lands.
#include "engine/macros.h"

namespace scrivel {

void ConvertMacro(MacroEntry*, const char*, const char*, long) {}
void StripMacroSymbol(const char*, const char*, long) {}

}  // namespace scrivel
