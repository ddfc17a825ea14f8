// For unit tests: a fresh engine whose output file and messages are
// captured in memory.
#ifndef SCRIVEL_ENGINE_TEST_SUPPORT_H
#define SCRIVEL_ENGINE_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

// An Engine, built for the test, that writes its output and its messages
// to memory. A test names it `run`, as the engine's own functions do.
class CapturedRun : public Engine {
 public:
  CapturedRun() {
    output.file = outStream_ = open_memstream(&out_, &outLen_);
    diag.msgout = msgStream_ = open_memstream(&msg_, &msgLen_);
  }
  ~CapturedRun() {
    fclose(outStream_);
    fclose(msgStream_);
    free(out_);
    free(msg_);
  }
  CapturedRun(const CapturedRun&) = delete;
  CapturedRun& operator=(const CapturedRun&) = delete;

  // What was written to the output file so far.
  std::string Output() {
    if (output.file == outStream_) FlushOut(*this);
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

// A small fixed-seed generator for tests that draw texts from a few bytes:
// the same cases on every run and every machine.
class TestRandom {
 public:
  explicit TestRandom(uint64_t seed) : state_(seed) {}
  // A number below n.
  uint64_t Below(uint64_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return (state_ >> 33) % n;
  }
  // `size` bytes, each drawn from `bytes`.
  std::string Text(std::string_view bytes, uint64_t size) {
    std::string text;
    for (uint64_t k = 0; k < size; ++k) text += bytes[Below(bytes.size())];
    return text;
  }

 private:
  uint64_t state_;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_TEST_SUPPORT_H
