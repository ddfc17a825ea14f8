// Placeholder: the core replaces this.
#include "engine/host.h"

namespace scrivel {

int QueryDbcsVectors(const CountryCode&, unsigned char*, int) { return 1; }
void HostUpperCase(std::string&) {}

}  // namespace scrivel
