// Text routines that all of scrivel uses. They understand double-byte
// character sets: a lead byte (by the table in run.settings.vectors) and the byte
// after it form one unit, and a trail byte is never taken for a quote, a
// separator, a reference character or the start of a match.
#ifndef SCRIVEL_ENGINE_TEXT_H
#define SCRIVEL_ENGINE_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/state.h"

namespace scrivel {

// True when the lead-byte table holds no range, so every byte is a unit of
// its own and the plain single-byte routines apply.
inline bool LeadTableEmpty(const Engine& run) { return run.settings.vectors[0] == 0 || run.settings.vectors[1] == 0; }

// The walk over the table's ranges; IsDBCSChar skips it for an empty table.
int IsDBCSCharInTable(const Engine& run, unsigned char c);

// 1 if the byte lies in a range of the lead-byte table, else 0. Called for
// nearly every byte scrivel scans, so the common single-byte case costs one
// test here.
inline int IsDBCSChar(const Engine& run, unsigned char c) { return LeadTableEmpty(run) ? 0 : IsDBCSCharInTable(run, c); }

// The standard search's contract, but a match must begin at the start of a
// unit. Used in place of the standard routine for every search in scrivel.
// An empty text gives nullptr.
const char* strstr(const Engine& run, const char* text, const char* pattern);
char* strstr(const Engine& run, char* text, const char* pattern);

// The first of the bytes C... in [p, end), or `end`. Byte by byte, so it
// is for single-byte text, or for bytes that never follow a lead byte.
// Lines are scanned with it many times each, mostly over short stretches:
// sixteen bytes are tested at once where the processor allows, with no
// library call per stretch.
template <char... C>
inline const char* FindAny(const char* p, const char* end) {
#if defined(__SSE2__)
  if (end - p >= 16) {
    // The last sixteen bytes are tested as one block that overlaps the
    // one before, instead of one at a time: bytes tested twice did not
    // match the first time either.
    const char* const last = end - 16;
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i hits = _mm_setzero_si128();
      ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(C)))), ...);
      if (const int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(static_cast<unsigned>(mask));
      if (p == last) return end;
      p = end - p >= 32 ? p + 16 : last;
    }
  }
#endif
  while (p < end && ((*p != C) && ...)) ++p;
  return p;
}
// The same where the bytes from `lowest` up to `p` may be read too: a
// stretch shorter than sixteen bytes is then tested as the last sixteen
// bytes before `end`, the ones before `p` masked off, instead of one by one.
template <char... C>
inline const char* FindAny(const char* p, const char* end, const char* lowest) {
#if defined(__SSE2__)
  const long rest = end - p;
  if (rest < 16 && end - lowest >= 16) {
    uint32_t mask = 0;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(C)))), ...);
    mask = static_cast<uint32_t>(_mm_movemask_epi8(hits)) >> (16 - rest);
    return mask ? p + __builtin_ctz(mask) : end;
  }
#else
  (void)lowest;
#endif
  return FindAny<C...>(p, end);
}
template <char... C>
inline char* FindAny(char* p, char* end, const char* lowest) {
  return const_cast<char*>(FindAny<C...>(static_cast<const char*>(p), end, lowest));
}

template <char... C>
inline char* FindAny(char* p, char* end) {
  return const_cast<char*>(FindAny<C...>(static_cast<const char*>(p), end));
}

// What one pass over a line finds, from `p` up to its first line feed or
// NUL: where that is (`end` when there is none), whether a byte that may
// open a reference ("&" or ":") comes before it, and whether a colon
// followed by "a" does (the start of ":artwork"). Byte by byte, as FindAny:
// for double-byte text the two answers only say that a closer look is
// needed.
struct LineSurvey {
  const char* stop;
  bool opening;
  bool colonA;
};

inline LineSurvey SurveyLine(const char* p, const char* end) {
  bool opening = false;
  bool colonA = false;
#if defined(__SSE2__)
  // Whole blocks before the line's end only add to what was seen, kept in
  // two registers; the block that holds the end is masked at it.
  __m128i seenOpens = _mm_setzero_si128();
  __m128i seenPairs = _mm_setzero_si128();
  while (end - p >= 17) {  // the byte after each one is looked at too
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i colon = _mm_cmpeq_epi8(here, _mm_set1_epi8(':'));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(here, _mm_setzero_si128()))));
    const __m128i opens = _mm_or_si128(colon, _mm_cmpeq_epi8(here, _mm_set1_epi8('&')));
    const __m128i pairs = _mm_and_si128(colon, _mm_cmpeq_epi8(next, _mm_set1_epi8('a')));
    if (stops) {
      const unsigned before = (1u << __builtin_ctz(stops)) - 1;
      opening = (static_cast<unsigned>(_mm_movemask_epi8(opens)) & before) ||
                _mm_movemask_epi8(seenOpens) != 0;
      colonA = (static_cast<unsigned>(_mm_movemask_epi8(pairs)) & before) ||
               _mm_movemask_epi8(seenPairs) != 0;
      return {p + __builtin_ctz(stops), opening, colonA};
    }
    seenOpens = _mm_or_si128(seenOpens, opens);
    seenPairs = _mm_or_si128(seenPairs, pairs);
    p += 16;
  }
  opening = _mm_movemask_epi8(seenOpens) != 0;
  colonA = _mm_movemask_epi8(seenPairs) != 0;
#endif
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\n' || c == '\0') break;
    if (c == '&') opening = true;
    if (c == ':') {
      opening = true;
      if (end - p >= 2 && p[1] == 'a') colonA = true;
    }
  }
  return {p, opening, colonA};
}

// Removes the leading white space (blank, tab, LF, CR, double-byte blank).
void RemoveWhiteSpace(const Engine& run, char* text);
void RemoveWhiteSpace(const Engine& run, std::string& text);

// The first white-space unit, or nullptr.
const char* FindNextWhiteSpace(const Engine& run, const char* text);
char* FindNextWhiteSpace(const Engine& run, char* text);

// Length of the unit starting at `p` (not at the terminator): 2 for a lead
// byte followed by a trail byte, else 1. A lead byte right before the
// terminator is a unit of its own, so no scan ever steps over the end.
inline size_t UnitLength(const Engine& run, const char* p) {
  return (IsDBCSChar(run, static_cast<unsigned char>(*p)) && p[1] != '\0') ? 2 : 1;
}

// True when `p` starts the double-byte blank (0x81 0x40 with 0x81 a lead
// byte).
inline bool IsDbcsBlank(const Engine& run, const char* p) {
  return static_cast<unsigned char>(p[0]) == 0x81 && p[1] == 0x40 && IsDBCSChar(run, 0x81);
}

// Drops the last character of a non-empty text, where the rules drop a
// line end: a line feed goes with the CR before it, so a source with CRLF
// line ends gives what its LF form gives.
inline size_t LastCharacterLength(std::string_view text) {
  return text.back() == '\n' && text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
}
template <typename String>
void DropLastCharacter(String& text) {
  text.resize(text.size() - LastCharacterLength(text));
}
inline void DropLastCharacter(std::string_view& text) { text.remove_suffix(LastCharacterLength(text)); }

// `text` begins with `prefix`, the letters A to Z compared without regard to
// case and no locale consulted: the test for directive prefixes and keywords
// such as "symbol=", "ON" or "#define". Stops at the text's terminator.
bool StartsWithNoCase(const char* text, std::string_view prefix);

// The whole of `text` equals `word`, compared as by StartsWithNoCase.
bool EqualsNoCase(const std::string& text, std::string_view word);

// Results of GetNextToken.
enum : int {
  kNoToken = 0,
  kPlainToken = 1,
  kQuotedToken = 2,    // a quote opened somewhere in the token
  kOperatorToken = 3,  // one of + - * / ( )
};

// Starts tokenizing `text` (which is copied; the caller's text never
// changes), or continues the last text when `text` is nullptr. The token
// goes to `out`. One shared state for the whole run (run.tokenizer).
int GetNextToken(Engine& run, const char* text, std::string& out);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_TEXT_H
