// Placeholder: the core text routines replace this.
#include "engine/text.h"

#include <cstring>

namespace scrivel {

int IsDBCSChar(unsigned char) { return 0; }
const char* strstr(const char* text, const char* pattern) { return ::strstr(text, pattern); }
char* strstr(char* text, const char* pattern) { return ::strstr(text, pattern); }
void RemoveWhiteSpace(char*) {}
void RemoveWhiteSpace(std::string&) {}
const char* FindNextWhiteSpace(const char*) { return nullptr; }
char* FindNextWhiteSpace(char*) { return nullptr; }
int GetNextToken(const char*, std::string& out) {
  out.clear();
  return kNoToken;
}

}  // namespace scrivel
