// The bound on the engine's work that the fuzz targets and the unit tests
// hold every run to: each step of scanning, copying and lookup is counted in
// run.meter.work, and it must stay within a fixed multiple of the text the engine
// was handed, the text resolutions inserted, and what the run wrote (output
// and messages). A loop that goes over the same text again for each of its
// parts breaks the bound on a long enough text, however fast it is on short
// ones.
#ifndef SCRIVEL_ENGINE_WORK_BOUND_H
#define SCRIVEL_ENGINE_WORK_BOUND_H

#include <cstdint>

#include "engine/state.h"

namespace scrivel {

// Steps per byte. The hostile inputs that once cost quadratic or exponential
// time now stay below a fifth of it; a loop that walks a 2 KB line again for
// each of its bytes takes about a thousand.
constexpr uint64_t kWorkPerByte = 64;
// A run of a few bytes still sets up its tables.
constexpr uint64_t kWorkFloor = uint64_t{1} << 16;

// What the run may have spent, given the bytes it wrote.
inline uint64_t WorkAllowed(const Engine& run, uint64_t written) {
  return kWorkPerByte * (run.meter.textIn + run.meter.inserted + written) + kWorkFloor;
}

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_WORK_BOUND_H
