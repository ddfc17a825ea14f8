#include "engine/amplification.h"

#include <string>

#include "engine/messages.h"

namespace scrivel {

bool PastBound(const Settings& settings, uint64_t produced, uint64_t read) {
  if (settings.maxAmplification == 0 || produced <= settings.amplificationThreshold) return false;
  // In 128 bits: a maximum near 2^64 times the bytes read does not wrap.
  return static_cast<unsigned __int128>(produced) >
         static_cast<unsigned __int128>(settings.maxAmplification) * read;
}

void CheckAmplificationPastThreshold(Engine& run, uint64_t produced) {
  if (run.meter.bounded || !PastBound(run.settings, produced, run.meter.read)) return;
  // The message is counted as it is shown, which comes back here: once is
  // enough.
  run.meter.bounded = true;
  const Place& place = run.diag.places.back();
  const std::string producedText = std::to_string(produced);
  const std::string readText = std::to_string(run.meter.read);
  const std::string maxText = std::to_string(run.settings.maxAmplification);
  Diag(run, Msg::AmplificationBound, place.file, *place.line, producedText.c_str(), readText.c_str(),
       maxText.c_str());
  EndRun(8);
}

}  // namespace scrivel
