/*
 * Implements a heap string whose single member, buffer, is either null or a NUL-terminated block
 * owned by one object. Assignment and the trimming operations end in setText(), while append() and
 * replaceAll() build their own blocks; all of them fill the new block before freeing the old one,
 * so arguments may point into the current text. Numbers are formatted by operator= and reused by
 * +=, and every comparison rests on compareTexts().
 */
#include "foundation/ostring.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <istream>
#include <ostream>

namespace {

// Absent text compares as the empty text.
int compareTexts(const char* a, const char* b) {
  // Where plain char is signed, a byte such as 0xE9 would be negative and sort before 'a'; as
  // unsigned it is 233 and sorts after it.
  const unsigned char* l = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* r = reinterpret_cast<const unsigned char*>(b ? b : "");
  // Testing only *r is enough: if l ends first, its terminator differs from *r and stops the loop.
  // For "ab" against "abc" the result is 0 - 'c', which is negative.
  while (*r && *l == *r) {
    ++l;
    ++r;
  }
  return int(*l) - int(*r);
}

// Takes n bytes from p, which must not be null but need not be terminated there. The caller owns
// the block and frees it with delete[]; n = 0 gives the one-byte empty text.
char* copyOf(const char* p, std::size_t n) {
  char* block = new char[n + 1];
  std::memcpy(block, p, n);
  block[n] = '\0';
  return block;
}

}  // namespace

OString::OString() : buffer(nullptr) {}

OString::OString(const char* s) : buffer(s ? copyOf(s, std::strlen(s)) : nullptr) {}

// buffer has to be null before assign() runs, because assign() frees whatever buffer points to.
OString::OString(const OString& other) : OBase(), buffer(nullptr) { assign(other.buffer); }

OString::OString(const OString* other) : buffer(nullptr) {
  if (other) assign(other->buffer);
}

// Zero and negative sizes give one byte, 32 gives 33. The size is widened before 1 is added, so
// the largest int does not overflow.
OString::OString(int size) : buffer(new char[size > 0 ? std::size_t(size) + 1 : 1]) {
  buffer[0] = '\0';
}

OString::~OString() { delete[] buffer; }

const char* OString::className() const { return "OString"; }

char* OString::text() const { return buffer; }

// Counted on each call instead of stored, so writes through text() cannot leave it out of date.
std::size_t OString::length() const { return buffer ? std::strlen(buffer) : 0; }

void OString::setText(const char* p, std::size_t n) {
  char* block = copyOf(p, n);  // before the old block goes: p may lie in it
  delete[] buffer;
  buffer = block;
}

OString& OString::assign(const char* s) {
  if (s) {
    setText(s, std::strlen(s));
  } else {
    delete[] buffer;
    buffer = nullptr;
  }
  return *this;
}

OString& OString::operator=(const char* s) { return assign(s); }

OString& OString::operator=(const OString& other) {
  // Self-assignment would survive without this test, since setText() copies first; the test saves
  // the needless new block.
  if (this != &other) assign(other.buffer);
  return *this;
}

OString& OString::operator=(const OString* other) {
  if (other) *this = *other;
  return *this;
}

OString& OString::append(const char* s) {
  if (!buffer || !s) return *this;
  // Both lengths are measured and both parts copied before the old block is freed, so appending a
  // string to itself works: "ab" gives 2 + 2 + 1 = 5 bytes and "abab".
  std::size_t oldLength = std::strlen(buffer);
  std::size_t addLength = std::strlen(s);
  char* block = new char[oldLength + addLength + 1];
  std::memcpy(block, buffer, oldLength);
  std::memcpy(block + oldLength, s, addLength);  // s may lie in the old block
  block[oldLength + addLength] = '\0';
  delete[] buffer;
  buffer = block;
  return *this;
}

OString& OString::operator+=(const char* s) { return append(s); }

OString& OString::operator+=(const OString& other) { return append(other.buffer); }

OString& OString::operator+=(const OString* other) {
  if (other) append(other->buffer);
  return *this;
}

// Numbers go through a sized string of 32, as text that fits any of them.
OString& OString::operator=(long n) {
  OString number(32);
  // 33 is the full block, terminator included. The longest 64-bit value, the most negative one,
  // takes 20 characters.
  std::snprintf(number.buffer, 33, "%ld", n);
  return assign(number.buffer);
}

OString& OString::operator=(int n) { return *this = long(n); }

OString& OString::operator=(unsigned long n) {
  OString number(32);
  std::snprintf(number.buffer, 33, "%lu", n);
  return assign(number.buffer);
}

OString& OString::operator=(unsigned int n) { return *this = static_cast<unsigned long>(n); }

OString& OString::operator=(double n) {
  OString number(32);
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. The longest results,
  // with sign, point and a three-digit exponent, take 22 characters.
  std::snprintf(number.buffer, 33, "%.*g", 15, n);
  return assign(number.buffer);
}

OString& OString::operator+=(long n) {
  // append() would ignore the number anyway; leaving here saves formatting it.
  if (!buffer) return *this;
  OString number;
  number = n;
  return append(number.buffer);
}

OString& OString::operator+=(int n) { return *this += long(n); }

OString& OString::operator+=(unsigned long n) {
  if (!buffer) return *this;
  OString number;
  number = n;
  return append(number.buffer);
}

OString& OString::operator+=(unsigned int n) { return *this += static_cast<unsigned long>(n); }

OString& OString::operator+=(double n) {
  if (!buffer) return *this;
  OString number;
  number = n;
  return append(number.buffer);
}

// The twelve operators and both compare() forms look at the sign of the same difference, so they
// cannot disagree about an order.
bool OString::operator==(const char* s) const { return compareTexts(buffer, s) == 0; }
bool OString::operator!=(const char* s) const { return compareTexts(buffer, s) != 0; }
bool OString::operator<(const char* s) const { return compareTexts(buffer, s) < 0; }
bool OString::operator>(const char* s) const { return compareTexts(buffer, s) > 0; }
bool OString::operator<=(const char* s) const { return compareTexts(buffer, s) <= 0; }
bool OString::operator>=(const char* s) const { return compareTexts(buffer, s) >= 0; }
bool OString::operator==(const OString& s) const { return compareTexts(buffer, s.buffer) == 0; }
bool OString::operator!=(const OString& s) const { return compareTexts(buffer, s.buffer) != 0; }
bool OString::operator<(const OString& s) const { return compareTexts(buffer, s.buffer) < 0; }
bool OString::operator>(const OString& s) const { return compareTexts(buffer, s.buffer) > 0; }
bool OString::operator<=(const OString& s) const { return compareTexts(buffer, s.buffer) <= 0; }
bool OString::operator>=(const OString& s) const { return compareTexts(buffer, s.buffer) >= 0; }

int OString::compare(const OString& a, const OString& b) { return compareTexts(a.buffer, b.buffer); }

int OString::compare(const OString& other) const { return compareTexts(buffer, other.buffer); }

OString& OString::replaceAll(const char* search, const char* replacement) {
  // An empty search text must not get further: strstr would find it at the same place each time
  // and the counting loop would never end.
  if (!buffer || !search || !*search || !replacement) return *this;
  const char* hit = std::strstr(buffer, search);
  if (!hit) return *this;

  // The searching happens in the text as it was at the call; the new text
  // is built beside it, so inserted text is never searched again. The old
  // block is that private copy until the result replaces it.
  const std::size_t searchLength = std::strlen(search);
  const std::size_t replacementLength = std::strlen(replacement);
  const std::size_t textLength = std::strlen(buffer);
  std::size_t hits = 0;
  // Continues behind the whole match, so "aa" is found once in "aaa".
  for (const char* p = hit; p; p = std::strstr(p + searchLength, search)) ++hits;

  // Subtracting first cannot wrap below zero, because the matches do not overlap and fit in the
  // text. Replacing "-" by "::" in "a-b-c" gives 5 - 2 + 4 = 7.
  const std::size_t resultLength = textLength - hits * searchLength + hits * replacementLength;
  char* result = new char[resultLength + 1];
  char* out = result;
  const char* p = buffer;
  // Each round copies the stretch before the match, then the replacement: "a" and "::", then "b"
  // and "::". The "c" behind the last match is copied after the loop.
  for (; hit; hit = std::strstr(p, search)) {
    std::memcpy(out, p, std::size_t(hit - p));
    out += hit - p;
    std::memcpy(out, replacement, replacementLength);  // may lie in buffer
    out += replacementLength;
    p = hit + searchLength;
  }
  std::size_t rest = textLength - std::size_t(p - buffer);
  std::memcpy(out, p, rest);
  out[rest] = '\0';
  // Freed only now, since p and possibly replacement point into it.
  delete[] buffer;
  buffer = result;
  return *this;
}

OString& OString::stripTrailing(char c) {
  // NUL is refused up front because strchr would find the terminator and take it for an
  // occurrence.
  if (!buffer || !c || !std::strchr(buffer, c)) return *this;
  std::size_t n = std::strlen(buffer);
  while (n > 0 && buffer[n - 1] == c) --n;
  // With '.', "a.." shrinks from 3 to 1 and becomes "a"; a text made only of c becomes the empty
  // text, not a string without text.
  setText(buffer, n);
  return *this;
}

OString& OString::stripLeading(char c) {
  if (!buffer || !c || !std::strchr(buffer, c)) return *this;
  // The skip ends at the terminator at the latest, because c is not NUL here.
  const char* p = buffer;
  while (*p == c) ++p;
  setText(p, std::strlen(p));
  return *this;
}

OString& OString::keepAfterFirst(char c) {
  if (!buffer || !c) return *this;
  const char* p = std::strchr(buffer, c);
  if (!p) return *this;
  // Skips c itself, so '/' turns "a/b/c" into "b/c" and "a/" into the empty text.
  ++p;
  setText(p, std::strlen(p));
  return *this;
}

OString& OString::keepBeforeLast(char c) {
  if (!buffer || !c) return *this;
  const char* p = std::strrchr(buffer, c);
  if (!p) return *this;
  // The distance to the last c is the number of bytes kept: '/' in "a/b/c" stands at 3, leaving
  // "a/b".
  setText(buffer, std::size_t(p - buffer));
  return *this;
}

std::ostream& operator<<(std::ostream& out, const OString& s) {
  // A null character pointer must not be passed to the stream inserter.
  if (s.buffer) out << s.buffer;
  return out;
}

std::istream& operator>>(std::istream& in, OString& s) {
  char word[260];
  // setw limits the extraction to the array including its terminator. The rest of a longer word
  // stays in the stream for the next read.
  if (in >> std::setw(sizeof word) >> word) s.assign(word);
  return in;
}
