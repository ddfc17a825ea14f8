#include "engine/host.h"

#include <cctype>
#include <cstdint>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <new>

#include "engine/text.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace scrivel {

namespace {

// Tables from this size up are given large pages.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

void* HostAllocateTable(size_t bytes) {
  if (bytes < kLargePage) return ::operator new(bytes, std::nothrow);
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* table = aligned_alloc(kLargePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Asked before the first touch, so the pages come large from the start.
  if (table) madvise(table, rounded, MADV_HUGEPAGE);
#endif
  return table;
}

void HostFreeTable(void* table, size_t bytes) {
  if (bytes < kLargePage) {
    ::operator delete(table);
  } else {
    free(table);
  }
}

// The lead bytes of the current locale's character set: only a set whose
// characters take at most two bytes is a double-byte set. A byte from 0x80
// up that the locale reads as the incomplete start of a character is a lead
// byte; neighbouring lead bytes form one range. Other countries and code
// pages than the current ones are not offered by this host.
int QueryDbcsVectors(const CountryCode& code, unsigned char* vectors, int length) {
  if (code.country != 0 || code.codepage != 0 || length < 2) return 1;
  const int maxRanges = length / 2;
  int ranges = 0;
  if (MB_CUR_MAX == 2) {
    int first = -1;
    for (int b = 0x80; b <= 0x100; ++b) {
      bool lead = false;
      if (b <= 0xFF) {
        char byte = static_cast<char>(b);
        wchar_t wc;
        mbstate_t state{};
        lead = mbrtowc(&wc, &byte, 1, &state) == static_cast<size_t>(-2);
      }
      if (lead && first < 0) first = b;
      if (!lead && first >= 0) {
        if (ranges == maxRanges) break;
        vectors[2 * ranges] = static_cast<unsigned char>(first);
        vectors[2 * ranges + 1] = static_cast<unsigned char>(b - 1);
        ++ranges;
        first = -1;
      }
    }
  }
  if (ranges < maxRanges) vectors[2 * ranges] = vectors[2 * ranges + 1] = 0;
  return 0;
}

namespace {

// The locale's upper-case mapping as a table, fetched once per call of the
// callers below instead of one library call per byte. The C library keeps
// it per locale, so a change of locale is seen at the next call.
#ifdef __GLIBC__
struct UpperTable {
  const int32_t* table = *__ctype_toupper_loc();
  unsigned char operator()(unsigned char c) const { return static_cast<unsigned char>(table[c]); }
};
#else
struct UpperTable {
  unsigned char operator()(unsigned char c) const { return static_cast<unsigned char>(toupper(c)); }
};
#endif

// The mapping of the country and code page the run names is the locale's.
bool MapsCurrentCountry(const Engine& run) {
  return run.settings.ctry_code.country == 0 && run.settings.ctry_code.codepage == 0;
}

}  // namespace

void HostUpperCase(const Engine& run, std::string& text) {
  if (!MapsCurrentCountry(run)) return;
  const UpperTable upper;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsDBCSChar(run, c) && i + 1 < text.size()) {
      ++i;  // the trail byte stays as it is
      continue;
    }
    text[i] = static_cast<char>(upper(c));
  }
}

unsigned char HostUpperCaseFirst(const Engine& run, const char* text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == '\0' || (IsDBCSChar(run, c) && text[1] != '\0') || !MapsCurrentCountry(run)) return c;
  return UpperTable()(c);
}

}  // namespace scrivel
