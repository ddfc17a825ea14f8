// The bound on what a run produces against what it read. A few bytes of
// references to symbols whose values refer to each other, or of macros that
// call each other, or of imbeds of one file, can make a run write without
// end; documents write about what they read. So a run counts what it
// produces (the output, the messages, and the bytes its symbols and macros
// hold) against what it read (each distinct file once, however often it is
// imbedded, and the command line), and stops once the produced bytes pass
// the threshold (--amplification-threshold, 8 MiB) and are more than the
// maximum amplification (--max-amplification, 100; 0 lifts the bound) times
// the bytes read: one error, exit code 8, and the old output kept.
//
// The bound applies while a file is being read (run.diag.places), so that
// the error names the line at which the run stopped.
#ifndef SCRIVEL_ENGINE_AMPLIFICATION_H
#define SCRIVEL_ENGINE_AMPLIFICATION_H

#include <cstdint>

#include "engine/state.h"

namespace scrivel {

// What the run has produced so far.
inline uint64_t Produced(const Engine& run) {
  return run.output.written + run.output.used + run.diag.bytes + run.symbols.plain.held +
         run.symbols.macro.held + run.macros.list.held;
}

// Whether `produced` bytes from `read` bytes pass the bound of `settings`.
bool PastBound(const Settings& settings, uint64_t produced, uint64_t read);

// The part of CheckAmplification past the threshold.
void CheckAmplificationPastThreshold(Engine& run, uint64_t produced);

// Ends the run (the error, then exit code 8) once what it produced passes
// the bound. Called wherever the produced bytes grow: as the output is
// handed on, as a message is shown, as a symbol or a macro line is stored,
// and at the end of each file.
inline void CheckAmplification(Engine& run) {
  if (run.settings.maxAmplification == 0 || run.diag.places.empty()) return;
  const uint64_t produced = Produced(run);
  if (produced <= run.settings.amplificationThreshold) return;
  CheckAmplificationPastThreshold(run, produced);
}

// Puts the file being read, with its line counter, on run.diag.places for
// as long as it lives.
class ReadingPlace {
 public:
  ReadingPlace(Engine& run, const char* file, const long* line) : run_(run) {
    run_.diag.places.push_back(Place{file, line});
  }
  ~ReadingPlace() { run_.diag.places.pop_back(); }
  ReadingPlace(const ReadingPlace&) = delete;
  ReadingPlace& operator=(const ReadingPlace&) = delete;

 private:
  Engine& run_;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_AMPLIFICATION_H
