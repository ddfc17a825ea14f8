// Where a reference ends: the one grammar every scanner and resolver asks.
//
// A reference opens with a character, and the period that brings its depth
// back to 0 closes it: the depth starts at 1, each nested opener raises it
// and each period lowers it. Three texts read references, and differ only
// in which characters open a nested one and whether quotes are passed over:
//
// - a line (the line scanner): "&" and ":" open, and a quoted stretch is
//   passed over whole, so a period inside quotes closes nothing;
// - a name or value being resolved: only "&" opens, quotes are text;
// - the "&name." value of a macro attribute: nothing nests, the first
//   period closes it.
//
// In double-byte text the characters are units: a lead byte and its trail
// byte are one, and a trail byte is never taken for an opener, a period or
// a quote. A lead byte that is the last byte of a text is a unit of its
// own. Every character of the grammar is below 0x80, so it is never a lead
// byte either.
//
// Two ways to ask, with the same answers: FindReferenceEnd searches from
// one reference on, and ReferenceEnds keeps a table of the ends of every
// reference of a text, for texts that would otherwise be searched again
// and again (a line or a value full of openers without periods).
#ifndef SCRIVEL_ENGINE_REFERENCE_ENDS_H
#define SCRIVEL_ENGINE_REFERENCE_ENDS_H

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"
#include "engine/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivel {

struct ReferenceGrammar {
  bool colonOpens;  // ":" opens a nested reference
  bool quotes;      // quoted stretches are passed over
  bool nests;       // "&" opens a nested reference
};

inline constexpr ReferenceGrammar kLineReference{true, true, true};
inline constexpr ReferenceGrammar kValueReference{false, false, true};
inline constexpr ReferenceGrammar kAttributeReference{false, false, false};

// What a single-byte unit is to a grammar.
enum class UnitRole : uint8_t { kText, kOpener, kPeriod, kQuote };

constexpr UnitRole RoleOf(const ReferenceGrammar& g, char c) {
  if (c == '.') return UnitRole::kPeriod;
  if ((c == '&' && g.nests) || (c == ':' && g.colonOpens)) return UnitRole::kOpener;
  if ((c == '"' || c == '\'') && g.quotes) return UnitRole::kQuote;
  return UnitRole::kText;
}

// How a search that finds no closing period ended: the text ran out, or a
// quote it had to pass over was never closed.
enum class NoEnd : uint8_t { kPeriod, kDoubleQuote, kSingleQuote };

struct ReferenceEnd {
  size_t at = std::string::npos;  // the closing period, or npos
  NoEnd why = NoEnd::kPeriod;     // when there is none
  // Known to hold no opener and no quote between the name's start and
  // its period (false says only that it may).
  bool plain = false;
  bool Found() const { return at != std::string::npos; }
};

// The length of the unit at text[i] of a text that ends at its size.
inline size_t UnitAt(const Engine& run, std::string_view text, size_t i) {
  return i + 1 < text.size() && IsDBCSChar(run, static_cast<unsigned char>(text[i])) ? 2 : 1;
}

namespace reference_ends_detail {

// The next byte at or after p that is not plain text to the grammar, or end.
template <bool Colon, bool Quotes, bool Nests>
const char* NextMark(const char* p, const char* end, const char* lowest) {
  if constexpr (Quotes) {
    return FindAny<'"', '\'', '.', ':', '&'>(p, end, lowest);
  } else if constexpr (Colon) {
    return FindAny<'.', ':', '&'>(p, end, lowest);
  } else if constexpr (Nests) {
    return FindAny<'.', '&'>(p, end, lowest);
  } else {
    return FindAny<'.'>(p, end, lowest);
  }
}

// FindReferenceEnd where every byte is a unit: runs of openers and periods
// (nested references) cost a test or two a byte, and the search jumps
// straight over plain text to the next byte that matters.
//
// `p` is the first byte of the name that is not plain text.
template <bool Colon, bool Quotes, bool Nests>
[[gnu::noinline]] ReferenceEnd FindSingleByteEndFrom(Engine& run, std::string_view text, size_t name,
                                                     const char* p) {
  constexpr ReferenceGrammar g{Colon, Quotes, Nests};
  const char* const lowest = text.data();
  const char* const end = lowest + text.size();
  ReferenceEnd result;
  {
    size_t depth = 1;
    while (p < end) {
#if defined(__SSE2__)
      // Deep in nested references no sixteen bytes can close the outermost
      // one: unless they hold a quote, they only move the depth, by their
      // openers less their periods, counted sixteen at a time.
      if (Nests && depth > 16 && end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto mask = [&](char c) {
          return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        if (!Quotes || (mask('"') | mask('\'')) == 0) {
          const unsigned opens = mask('&') | (Colon ? mask(':') : 0u);
          depth = depth + static_cast<size_t>(__builtin_popcount(opens)) -
                  static_cast<size_t>(__builtin_popcount(mask('.')));
          p += 16;
          continue;
        }
      }
#endif
      const char c = *p;
      const UnitRole role = RoleOf(g, c);
      if (role == UnitRole::kText) {
        p = NextMark<Colon, Quotes, Nests>(p, end, lowest);
        continue;
      }
      if (role == UnitRole::kPeriod && --depth == 0) {
        result.at = static_cast<size_t>(p - lowest);
        break;
      }
      if (role == UnitRole::kOpener) ++depth;
      if (role == UnitRole::kQuote) {
        const void* close = memchr(p + 1, c, static_cast<size_t>(end - p - 1));
        if (!close) {
          result.why = c == '"' ? NoEnd::kDoubleQuote : NoEnd::kSingleQuote;
          p = end;
          break;
        }
        p = static_cast<const char*>(close);
      }
      ++p;
    }
  }
  run.meter.work += static_cast<size_t>(std::min(p, end) - (lowest + name)) + 1;
  return result;
}

template <bool Colon, bool Quotes, bool Nests>
ReferenceEnd FindSingleByteEnd(Engine& run, std::string_view text, size_t name) {
  const char* const lowest = text.data();
  const char* const end = lowest + text.size();
  const char* p = NextMark<Colon, Quotes, Nests>(lowest + name, end, lowest);
  if (p == end || *p != '.') return FindSingleByteEndFrom<Colon, Quotes, Nests>(run, text, name, p);
  // The common reference: its name holds nothing but text.
  const size_t at = static_cast<size_t>(p - lowest);
  run.meter.work += at - name + 1;
  return {at, NoEnd::kPeriod, true};
}

ReferenceEnd FindDoubleByteEnd(Engine& run, const ReferenceGrammar& g, std::string_view text, size_t name);

}  // namespace reference_ends_detail

// The reference whose name begins at text[name] (just after its opener):
// where its closing period is. The bytes of `text` before `name` may be
// read too. Adds the bytes it went over to run.meter.work.
inline ReferenceEnd FindReferenceEnd(Engine& run, const ReferenceGrammar& g, std::string_view text, size_t name) {
  using namespace reference_ends_detail;
  if (!LeadTableEmpty(run)) return FindDoubleByteEnd(run, g, text, name);
  if (g.quotes) return FindSingleByteEnd<true, true, true>(run, text, name);
  if (g.nests) return FindSingleByteEnd<false, false, true>(run, text, name);
  return FindSingleByteEnd<false, false, false>(run, text, name);
}

// The first unit at or after text[from] that is not plain text to the
// grammar (an opener, a period or a quote), or npos. Adds the bytes it went
// over to run.meter.work.
size_t NextMark(Engine& run, const ReferenceGrammar& g, std::string_view text, size_t from);

// When the reference whose name begins at text[name] holds no nested
// reference and no quote, and closes within `limit` bytes before the line
// ends: its closing period; npos otherwise. Reads at most `limit` bytes.
size_t PlainNameEnd(const ReferenceGrammar& g, std::string_view text, size_t name, size_t limit);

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

// The text holds an "&" that begins a unit.
bool HasDoubleByteReference(const Engine& run, std::string_view text);
inline bool HasReference(const Engine& run, std::string_view text) {
  if (!LeadTableEmpty(run)) return HasDoubleByteReference(run, text);
  return FindAny<'&'>(text.data(), text.data() + text.size()) != text.data() + text.size();
}

// The ends of every reference of a text, found once. Entries count from
// the end of the text: `upTo[d]` is, for the search that begins d bytes
// before the end, the distance from the end of its closing period, 0 when
// the text ends first, or a code for the quote that was never closed.
// What lies after a place alone decides it, so the entries for the part of
// a text that a replacement leaves alone stay right, and only the inserted
// value is ever filled in again.
//
// In double-byte text a search steps from a unit to the next, and the step
// from a place depends on the bytes there alone: an entry is kept for every
// byte, whether or not a search ever begins there.
class ReferenceEnds {
 public:
  ReferenceEnds(Engine& run, const ReferenceGrammar& g, ReferenceEndsRoom& room)
      : run(run), g_(g), room_(room) {}

  // A new text of `size` bytes.
  void Start(size_t size) {
    Room(size);
    valid_ = 0;
  }

  // After a replacement: only the last `kept` bytes are as they were; the
  // text is now `size` bytes long.
  void Changed(size_t kept, size_t size) {
    Room(size);
    valid_ = std::min(valid_, kept);
  }

  // `text` ends where the table's text ends; the reference's name begins
  // at text[name]. Once the table reaches that far, this is one look at it.
  ReferenceEnd End(std::string_view text, size_t name) {
    const size_t from = text.size() - name;  // distance of the name's start
    if (valid_ < from) Fill(text, from);
    const uint32_t at = from ? room_.upTo[from] : 0;
    ++run.meter.work;
    if (at == 0 || at >= kNoSingleQuote) {
      return {std::string::npos, at == kNoDoubleQuote ? NoEnd::kDoubleQuote
                                 : at == kNoSingleQuote ? NoEnd::kSingleQuote : NoEnd::kPeriod};
    }
    return {text.size() - at, NoEnd::kPeriod};
  }

  // The search from text[name] finds no end (for a line: a name whose
  // opener goes out as text).
  bool Fails(std::string_view text, size_t name) { return !End(text, name).Found(); }

 private:
  static constexpr uint32_t kNoDoubleQuote = UINT32_MAX;
  static constexpr uint32_t kNoSingleQuote = UINT32_MAX - 1;

  void Room(size_t size);
  // Fills the entries up to distance `from`.
  void Fill(std::string_view text, size_t from);

  Engine& run;
  const ReferenceGrammar g_;
  ReferenceEndsRoom& room_;
  size_t valid_ = 0;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_REFERENCE_ENDS_H
