// The resolution in progress (run.resolution): what it may still spend,
// and the messages it says. The rule that resolves a name and what the run
// remembers of earlier resolutions both charge and speak through here.
#ifndef SCRIVEL_ENGINE_RESOLUTION_H
#define SCRIVEL_ENGINE_RESOLUTION_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/state.h"
#include "engine/symbols.h"

namespace scrivel {

// Why a resolution gave up (run.resolution.giveUp): nested deeper than
// kMaxSymbolDepth, or past kSymbolTextBudget.
enum : int { kGaveUpDepth = 1, kGaveUpLength = 2 };

// Every nested resolution costs this much of the budget besides the text it
// builds, so values that expand into nothing still cannot multiply the work
// without end.
constexpr size_t kCallCost = 16;

// Takes `bytes` from the budget of the running resolution; false (and the
// resolution gives up) once it is spent.
bool Charge(Engine& run, size_t bytes);

// Says a message of a resolution, already made, and keeps it in the
// resolution's log while one is kept.
void Emit(Engine& run, Msg id, const char* file, long line, std::string text);

// What a message shown by a resolution costs of its budget besides its
// text: about what the place before it takes. The place itself is not
// counted, so that a message costs the same wherever the resolution runs.
constexpr size_t kMessageCost = 16;

// A message of a resolution: shown as Diag shows it and, while a
// resolution runs, kept so that what is learned from it can say it again.
//
// A message shown while a resolution runs is charged to its budget like
// the text it builds: values that refer to each other can say a warning
// for every reference they reach, and a single reference must not print
// more than its budget. Once the budget is spent the message is not shown
// and the resolution gives up (run.resolution.giveUp).
template <typename... Args>
void Report(Engine& run, PlacedMsg<Args...> id, const char* file, long line, Args... args) {
  if (!Shown(run, SpecOf(id.id).kind)) return;
  std::string text = MessageText(id, args...);
  if (run.resolution.depth > 0 && !Charge(run, text.size() + kMessageCost)) return;
  Emit(run, id.id, file, line, std::move(text));
}

// Says again what an earlier resolution said, at the place of this one.
void SayAgain(Engine& run, const std::vector<Message>& messages, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_RESOLUTION_H
