// Placeholder until imbeds land.
#include "driver/host_path.h"

namespace scrivel {

int SearchPath(const std::string&, bool, const char*, std::string&) { return 0; }

}  // namespace scrivel
