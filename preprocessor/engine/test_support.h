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
    run.outfile = open_memstream(&out_, &outLen_);
    run.msgout = open_memstream(&msg_, &msgLen_);
  }
  ~CapturedRun() {
    fclose(run.outfile);
    fclose(run.msgout);
    free(out_);
    free(msg_);
    ResetRunState();
  }
  CapturedRun(const CapturedRun&) = delete;
  CapturedRun& operator=(const CapturedRun&) = delete;

  // What was written to the output file so far.
  std::string Output() {
    fflush(run.outfile);
    return std::string(out_, outLen_);
  }
  // What was printed as messages so far.
  std::string Messages() {
    fflush(run.msgout);
    return std::string(msg_, msgLen_);
  }

 private:
  char* out_ = nullptr;
  size_t outLen_ = 0;
  char* msg_ = nullptr;
  size_t msgLen_ = 0;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_TEST_SUPPORT_H
