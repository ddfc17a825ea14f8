// Where a reference ends inside a text being resolved: an "&", the name and
// the period that closes it, every nested "&" needing a period of its own.
// The resolution's rule, what it remembers and the passes that settle a
// name at once all find references and their ends here.
#ifndef SCRIVEL_ENGINE_REFERENCE_ENDS_H
#define SCRIVEL_ENGINE_REFERENCE_ENDS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"
#include "engine/text.h"

namespace scrivel {

// The first "&" at or after text[from] that begins a unit, when the next
// byte does not settle it; npos when there is none.
size_t FindAmpersandFurther(Engine& run, std::string_view text, size_t from);

// The first "&" at or after text[from] that begins a unit, or npos. In
// nested references it is most often the very next byte, looked at before
// a search is set up.
inline size_t FindAmpersand(Engine& run, std::string_view text, size_t from) {
  if (from < text.size() && text[from] == '&' && LeadTableEmpty(run)) {
    ++run.meter.work;
    return from;
  }
  return FindAmpersandFurther(run, text, from);
}

// The text holds an "&" that begins a unit. Also for a piece of a line,
// which has no terminator of its own.
bool HasReference(const Engine& run, std::string_view text);

// Where the references of a text close, found once: `upTo[d]` is, for the
// unit that lies d bytes before the end of the text, the distance from the
// end of the period that closes a reference whose name begins there (every
// nested "&" needs a period of its own), or 0 when the text ends first.
// What lies after a place alone decides it, so the entries of the part of
// the text that a replacement leaves alone stay right, and the table is
// only ever filled once more for the inserted value.
//
// With double-byte text a search steps from a unit to the next: the step
// from a place depends on the byte there and the one after it alone, so an
// entry is kept for every byte, whether or not a search ever begins there.
// As the search does, an "&" or "." counts by its byte value wherever a
// unit begins, even as a lead byte, and is stepped over with its unit.
class ReferenceEnds {
 public:
  ReferenceEnds(Engine& run, std::vector<uint32_t>& table) : run(run), upTo_(table) {}

  void Start(size_t size) {
    if (upTo_.size() < size + 1) upTo_.resize(size + 1);
    upTo_[0] = 0;
    valid_ = 0;
  }

  // After a replacement: only the last `kept` bytes are as they were; the
  // text is now `size` bytes long.
  void Changed(size_t kept, size_t size) {
    if (upTo_.size() < size + 1) upTo_.resize(size + 1);
    valid_ = std::min(valid_, kept);
  }

  // `rest` ends where the text ends; the reference's "&" is rest[amp].
  // The position in `rest` of its closing period, or npos. Once the table
  // reaches that far, this is one look at it.
  size_t End(std::string_view rest, size_t amp) {
    const size_t size = rest.size();
    const size_t from = size - amp - 1;  // distance of the name's start
    if (from == 0) return std::string::npos;
    if (valid_ < from) Fill(rest, from);
    const uint32_t at = upTo_[from];
    return at ? size - at : std::string::npos;
  }

 private:
  // Fills the entries up to distance `from`.
  void Fill(std::string_view rest, size_t from);

  Engine& run;
  std::vector<uint32_t>& upTo_;
  size_t valid_ = 0;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_REFERENCE_ENDS_H
