// Placeholder until imbeds and artwork land: nothing is ever found.
#include "driver/file_search.h"

namespace scrivel {

int GetImbedFileFullName(std::string&, std::string&) { return 0; }
void ResolvePath(std::string&, const char*, long) {}

}  // namespace scrivel
