#include "engine/reference_ends.h"

#include <cstring>

namespace scrivel {

namespace reference_ends_detail {

// FindReferenceEnd in double-byte text: unit by unit.
ReferenceEnd FindDoubleByteEnd(Engine& run, const ReferenceGrammar& g, std::string_view text, size_t name) {
  const size_t n = text.size();
  size_t depth = 1;
  size_t i = name;
  ReferenceEnd result{std::string::npos, NoEnd::kPeriod};
  while (i < n) {
    const size_t unit = UnitAt(run, text, i);
    const UnitRole role = unit == 1 ? RoleOf(g, text[i]) : UnitRole::kText;
    if (role == UnitRole::kPeriod && --depth == 0) {
      result.at = i;
      break;
    }
    if (role == UnitRole::kOpener) ++depth;
    if (role == UnitRole::kQuote) {
      const char quote = text[i];
      size_t j = i + 1;
      while (j < n && text[j] != quote) j += UnitAt(run, text, j);
      if (j >= n) {
        result.why = quote == '"' ? NoEnd::kDoubleQuote : NoEnd::kSingleQuote;
        i = n;
        break;
      }
      i = j;
    }
    i += unit;
  }
  run.meter.work += std::min(i, n) - name + 1;
  return result;
}

}  // namespace reference_ends_detail

size_t NextMark(Engine& run, const ReferenceGrammar& g, std::string_view text, size_t from) {
  size_t at = text.size();
  if (from >= at) return std::string::npos;
  if (LeadTableEmpty(run)) {
    const char* p = text.data() + from;
    const char* end = text.data() + text.size();
    using reference_ends_detail::NextMark;
    if (g.quotes) {
      p = NextMark<true, true, true>(p, end, text.data());
    } else if (g.nests) {
      p = NextMark<false, false, true>(p, end, text.data());
    } else {
      p = NextMark<false, false, false>(p, end, text.data());
    }
    at = static_cast<size_t>(p - text.data());
  } else {
    for (size_t i = from; i < text.size(); i += UnitAt(run, text, i)) {
      if (RoleOf(g, text[i]) != UnitRole::kText && UnitAt(run, text, i) == 1) {
        at = i;
        break;
      }
    }
  }
  run.meter.work += at - from + 1;
  return at == text.size() ? std::string::npos : at;
}

size_t PlainNameEnd(const ReferenceGrammar& g, std::string_view text, size_t name, size_t limit) {
  const size_t stop = std::min(text.size(), name + limit);
  for (size_t i = name; i < stop; ++i) {
    const char c = text[i];
    if (c == '\n') break;
    switch (RoleOf(g, c)) {
      case UnitRole::kPeriod:
        return i > name ? i : std::string::npos;
      case UnitRole::kText:
        continue;
      default:
        return std::string::npos;
    }
  }
  return std::string::npos;
}

// The search of FindAmpersand, for when the next byte does not settle it.
size_t FindAmpersandFurther(Engine& run, std::string_view text, size_t from) {
  const char* s = text.data();
  size_t at = text.size();
  if (LeadTableEmpty(run)) {
    const void* hit = from < at ? memchr(s + from, '&', at - from) : nullptr;
    if (hit) at = static_cast<size_t>(static_cast<const char*>(hit) - s);
  } else {
    for (size_t i = from; i < text.size(); i += UnitAt(run, text, i)) {
      if (s[i] == '&') {
        at = i;
        break;
      }
    }
  }
  run.meter.work += at - std::min(from, at) + 1;
  return at == text.size() ? std::string::npos : at;
}

bool HasDoubleByteReference(const Engine& run, std::string_view text) {
  for (size_t i = 0; i < text.size(); i += UnitAt(run, text, i)) {
    if (text[i] == '&') return true;
  }
  return false;
}

void ReferenceEnds::Room(size_t size) {
  if (room_.upTo.size() < size + 1) room_.upTo.resize(size + 1);
  room_.upTo[0] = 0;
  if (g_.quotes) {
    if (room_.nextDouble.size() < size + 1) {
      room_.nextDouble.resize(size + 1);
      room_.nextSingle.resize(size + 1);
    }
    room_.nextDouble[0] = room_.nextSingle[0] = 0;
  }
}

// Backwards from the end: a period closes the search that begins at it; an
// opener first needs the end of the search from the next unit (its own
// reference) and then the end of the search from just past that period; a
// quote needs the next quote of its kind and then the end of the search
// from just past it; anything else leaves it to the next unit.
void ReferenceEnds::Fill(std::string_view text, size_t from) {
  const size_t size = text.size();
  uint32_t* const upTo = room_.upTo.data();
  uint32_t* const nextDouble = g_.quotes ? room_.nextDouble.data() : nullptr;
  uint32_t* const nextSingle = g_.quotes ? room_.nextSingle.data() : nullptr;
  const bool singleByte = LeadTableEmpty(run);
  for (size_t d = valid_ + 1; d <= from; ++d) {
    const char c = text[size - d];
    const bool lead = !singleByte && d >= 2 && IsDBCSChar(run, static_cast<unsigned char>(c));
    const size_t next = lead ? d - 2 : d - 1;  // the distance of the next unit
    uint32_t e;
    switch (lead ? UnitRole::kText : RoleOf(g_, c)) {
      case UnitRole::kPeriod:
        e = static_cast<uint32_t>(d);
        break;
      case UnitRole::kOpener: {
        const uint32_t nested = upTo[next];
        e = nested == 0 || nested >= kNoSingleQuote ? nested : upTo[nested - 1];
        break;
      }
      case UnitRole::kQuote: {
        const uint32_t close = (c == '"' ? nextDouble : nextSingle)[next];
        e = close ? upTo[close - 1] : c == '"' ? kNoDoubleQuote : kNoSingleQuote;
        break;
      }
      case UnitRole::kText:
      default:
        e = upTo[next];
        break;
    }
    upTo[d] = e;
    if (g_.quotes) {
      nextDouble[d] = !lead && c == '"' ? static_cast<uint32_t>(d) : nextDouble[next];
      nextSingle[d] = !lead && c == '\'' ? static_cast<uint32_t>(d) : nextSingle[next];
    }
  }
  run.meter.work += from - valid_;
  valid_ = from;
}

}  // namespace scrivel
