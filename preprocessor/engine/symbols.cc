// Placeholder: the core replaces this.
#include "engine/symbols.h"

namespace scrivel {

void PutSymbolInTable(const std::string&, const std::string&, SymbolList&, const char*, long) {}
int SetSymbol(const char*, const char*, long) { return 0; }
int GetSymbolValue(std::string&, const char*, long) { return 0; }
SymbolEntry* FindSymbol(const std::string&) { return nullptr; }

}  // namespace scrivel
