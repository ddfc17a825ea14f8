// Placeholder: the core replaces this.
#include "driver/scrivel.h"

namespace scrivel {

int RunScrivel(int, const char* const*) { return 8; }

}  // namespace scrivel
