// Placeholder until imbeds land.
#include "driver/host_path.h"

namespace scrivel {

int SearchPath(const std::string&, bool, const char*, std::string&) { return 0; }
std::string CanonicalName(const std::string& name) { return name; }

}  // namespace scrivel
