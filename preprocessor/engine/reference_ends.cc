#include "engine/reference_ends.h"

#include <cstring>

namespace scrivel {

// The search of FindAmpersand, for when the next byte does not settle it.
size_t FindAmpersandFurther(Engine& run, std::string_view text, size_t from) {
  const char* s = text.data();
  if (LeadTableEmpty(run)) {
    const void* hit = memchr(s + from, '&', text.size() - from);
    const size_t at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : text.size();
    run.meter.work += at - from + 1;
    return hit ? at : std::string::npos;
  }
  // A resolution keeps its text terminated where it ends.
  const char* hit = strstr(run, s + from, "&");
  run.meter.work += (hit ? static_cast<size_t>(hit - s) : text.size()) - from + 1;
  return hit ? static_cast<size_t>(hit - s) : std::string::npos;
}

bool HasReference(const Engine& run, std::string_view text) {
  if (LeadTableEmpty(run)) return memchr(text.data(), '&', text.size()) != nullptr;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p += UnitLength(run, p)) {
    if (*p == '&') return true;
  }
  return false;
}

void ReferenceEnds::Fill(std::string_view rest, size_t from) {
  const size_t size = rest.size();
  uint32_t* const upTo = upTo_.data();
  if (LeadTableEmpty(run)) {
    for (size_t d = valid_ + 1; d <= from; ++d) {
      const char c = rest[size - d];
      if (c == '.') {
        upTo[d] = static_cast<uint32_t>(d);
      } else if (c == '&') {
        // Past the nested reference first, then on from after its period.
        const uint32_t nested = upTo[d - 1];
        upTo[d] = nested ? upTo[nested - 1] : 0;
      } else {
        upTo[d] = upTo[d - 1];
      }
    }
  } else {
    // The length of the unit d bytes before the end (the last byte is
    // followed by the terminator).
    auto unit = [&](size_t d) -> size_t {
      return d >= 2 && IsDBCSChar(run, static_cast<unsigned char>(rest[size - d])) ? 2 : 1;
    };
    for (size_t d = valid_ + 1; d <= from; ++d) {
      const char c = rest[size - d];
      if (c == '.') {
        upTo[d] = static_cast<uint32_t>(d);
      } else if (c == '&') {
        const uint32_t nested = upTo[d - unit(d)];
        upTo[d] = nested ? upTo[nested - unit(nested)] : 0;
      } else {
        upTo[d] = upTo[d - unit(d)];
      }
    }
  }
  run.meter.work += from - valid_;
  valid_ = from;
}


}  // namespace scrivel
