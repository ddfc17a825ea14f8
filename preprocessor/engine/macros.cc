// Placeholder until macros land: no name is a macro.
#include "engine/macros.h"

namespace scrivel {

int ProcessMacro(const char*, int16_t*, const char*, long) { return 0; }
void PutMacroInTable(const char*, const char*, long) {}
void AddLineToMacro(const char*, const char*, long) {}
MacroEntry* FindMacro(const char*) { return nullptr; }
int ReplaceMacroName(const char*, const char*, long) { return 0; }

}  // namespace scrivel
