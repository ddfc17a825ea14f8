/*
 * Counts what a resolution spends against its budget, and shows its messages, logging them on
 * request for a later retelling.
 */
#include "engine/resolution.h"

#include <memory>
#include <utility>

namespace scrivel {

bool Charge(Engine& run, size_t bytes) {
  run.resolution.built += bytes;
  if (run.resolution.built <= kSymbolTextBudget) return true;
  // The first reason stays: a depth give-up is not turned into a length one.
  if (!run.resolution.giveUp) run.resolution.giveUp = kGaveUpLength;
  return false;
}

void Emit(Engine& run, Msg id, const char* file, long line, std::string text) {
  TellText(run, id, file, line, text);
  run.meter.work += text.size();
  if (run.resolution.logging) {
    // Moved only here, since the steps above still read the text.
    run.resolution.log.push_back(Message{id, std::make_shared<const std::string>(std::move(text))});
  }
}

// Charges nothing to the budget. `messages` must not be the log itself, which push_back may
// reallocate mid-loop.
void SayAgain(Engine& run, const std::vector<Message>& messages, const char* file, long line) {
  // Said from where they are kept: a copy only for a log that keeps them.
  for (const Message& m : messages) {
    TellText(run, m.id, file, line, *m.text);
    run.meter.work += m.text->size();
    if (run.resolution.logging) run.resolution.log.push_back(m);
  }
}

}  // namespace scrivel
