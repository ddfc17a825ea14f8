// Placeholder: the core replaces this.
#include "driver/process_file.h"

namespace scrivel {

void ProcessFile(const char*) {}

}  // namespace scrivel
