// Conditional sections: ".when" keeps or deletes the lines that follow it by
// a condition over defined symbols; ".config" sections limit its reach.
#ifndef SCRIVEL_DRIVER_CONDITIONS_H
#define SCRIVEL_DRIVER_CONDITIONS_H

#include <cstdint>

#include "engine/state.h"

namespace scrivel {

// ".when 'condition' INSERT|DELETE". 1 when obeyed, 0 after a message.
int StartCondition(Engine& run, const char* text, int16_t* deleting, const char* file, long line);

// 1 when the condition holds, else 0.
int DetermineCondition(Engine& run, const char* condition, const char* file, long line);

// ".config NAME ON|OFF". 1 when obeyed, 0 after a message.
int StartStopCondSection(Engine& run, const char* text, int16_t* when_disabled, int16_t* deleting,
                         const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_CONDITIONS_H
