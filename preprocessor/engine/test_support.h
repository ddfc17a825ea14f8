// For unit tests: a fresh run-wide state whose output file and messages are
// captured in memory.
#ifndef SCRIVEL_ENGINE_TEST_SUPPORT_H
#define SCRIVEL_ENGINE_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/state.h"

namespace scrivel {

class CapturedRun {
 public:
  CapturedRun() {
    ResetRunState();
    run.outfile = outStream_ = open_memstream(&out_, &outLen_);
    run.msgout = msgStream_ = open_memstream(&msg_, &msgLen_);
  }
  // Closes its own streams, whatever the code under test did with
  // run.outfile (RunScrivel opens and closes a file of its own).
  ~CapturedRun() {
    fclose(outStream_);
    fclose(msgStream_);
    free(out_);
    free(msg_);
    ResetRunState();
  }
  CapturedRun(const CapturedRun&) = delete;
  CapturedRun& operator=(const CapturedRun&) = delete;

  // What was written to the output file so far.
  std::string Output() {
    if (run.outfile == outStream_) FlushOut();
    fflush(outStream_);
    return std::string(out_, outLen_);
  }
  // What was printed as messages so far.
  std::string Messages() {
    fflush(msgStream_);
    return std::string(msg_, msgLen_);
  }

 private:
  FILE* outStream_ = nullptr;
  FILE* msgStream_ = nullptr;
  char* out_ = nullptr;
  size_t outLen_ = 0;
  char* msg_ = nullptr;
  size_t msgLen_ = 0;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_TEST_SUPPORT_H
