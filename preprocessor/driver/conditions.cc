// Placeholder until conditional sections land.
#include "driver/conditions.h"

namespace scrivel {

int StartCondition(const char*, int16_t*, const char*, long) { return 0; }
int DetermineCondition(const char*, const char*, long) { return 0; }
int StartStopCondSection(const char*, int16_t*, int16_t*, const char*, long) { return 0; }

}  // namespace scrivel
