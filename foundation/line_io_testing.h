// For tests of what reads through a LineReader: a source that hands out
// its text in pieces.
#ifndef FOUNDATION_LINE_IO_TESTING_H
#define FOUNDATION_LINE_IO_TESTING_H

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/line_io.h"

namespace foundation {

// Hands out its text at most `step` bytes a call, and then, with `fail`,
// a read error instead of the end.
class PieceSource : public Source {
public:
  PieceSource(std::string text, long step, bool fail = false)
      : text_(std::move(text)), step_(step), fail_(fail) {}
  long read(char* to, long size) override {
    ++calls;
    const long rest = static_cast<long>(text_.size()) - at_;
    if (rest == 0) return fail_ ? -1 : 0;
    const long n = std::min({size, step_, rest});
    std::memcpy(to, text_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  int calls = 0;

private:
  std::string text_;
  long step_;
  bool fail_;
  long at_ = 0;
};

}  // namespace foundation

#endif
