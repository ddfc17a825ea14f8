// OString: the owning heap string of the foundation library.
#ifndef FOUNDATION_OSTRING_H
#define FOUNDATION_OSTRING_H

#include <cstddef>
#include <iosfwd>

#include "foundation/obase.h"

// One heap block holding NUL-terminated bytes, or no block at all. There are
// two empty states and they are never merged:
//   no text     - no block: default construction, construction or assignment
//                 from an absent (null) character string or from a string
//                 that has no text;
//   empty text  - a one-byte block holding only the terminator.
// Every change allocates a block of exactly length + 1 bytes (the sized
// constructor alone makes a larger one), copies into it and frees the old
// block; no two strings share a block. Bytes compare as unsigned values.
//
// Operations that change the string give the string back for chaining. An
// absent argument is ignored as each operation describes. On a string
// without text, append, every +=, replaceAll and the four trimming and
// cutting operations change nothing; only assign and = give it text.
//
// Comparisons treat a string without text, and an absent character string,
// as the empty text.
//
// When a block cannot be obtained, std::bad_alloc is thrown by the heap
// before the string is touched, so the string keeps its old text.
class OString : public OBase {
public:
  OString();                          // no text
  OString(const char* s);             // copy of s; absent s: no text
  OString(const OString& other);      // deep copy; no text when other has none
  explicit OString(const OString* other);  // the same; absent pointer: no text
  explicit OString(int size);         // empty text in a block of size + 1 bytes
  ~OString() override;

  const char* className() const override;  // "OString"
  // The block itself, writable; none (null) when there is no text.
  virtual char* text() const;

  // Bytes before the terminator; 0 without text and for the empty text.
  std::size_t length() const;

  // The text becomes a copy of s (absent s: no text). s may point into the
  // string's own text.
  OString& assign(const char* s);
  OString& operator=(const char* s);
  OString& operator=(const OString& other);  // deep copy
  OString& operator=(const OString* other);  // absent pointer: unchanged

  // The old text followed by s, in a new block. Nothing happens without text
  // or with an absent s. s may point into the string's own text.
  OString& append(const char* s);
  OString& operator+=(const char* s);
  OString& operator+=(const OString& other);
  OString& operator+=(const OString* other);  // absent pointer: unchanged

  // Numbers as text: "%ld" for long and int, "%lu" for unsigned long and
  // unsigned int, "%.*g" with precision 15 for double. += with a number
  // also does nothing on a string without text.
  OString& operator=(long n);
  OString& operator=(int n);
  OString& operator=(unsigned long n);
  OString& operator=(unsigned int n);
  OString& operator=(double n);
  OString& operator+=(long n);
  OString& operator+=(int n);
  OString& operator+=(unsigned long n);
  OString& operator+=(unsigned int n);
  OString& operator+=(double n);

  // Byte-wise comparison with unsigned bytes; a proper prefix sorts first.
  bool operator==(const char* s) const;
  bool operator!=(const char* s) const;
  bool operator<(const char* s) const;
  bool operator>(const char* s) const;
  bool operator<=(const char* s) const;
  bool operator>=(const char* s) const;
  bool operator==(const OString& s) const;
  bool operator!=(const OString& s) const;
  bool operator<(const OString& s) const;
  bool operator>(const OString& s) const;
  bool operator<=(const OString& s) const;
  bool operator>=(const OString& s) const;

  // 0 when equal, negative when a sorts first, positive when b does.
  static int compare(const OString& a, const OString& b);
  int compare(const OString& other) const;  // compare(*this, other)

  // Replaces every occurrence of search by replacement, left to right,
  // without overlaps and without searching inserted text again. Nothing
  // changes (the block is kept) without text, with an absent or empty
  // search text, with an absent replacement, or when search does not occur.
  OString& replaceAll(const char* search, const char* replacement);

  // Each leaves the string untouched (same block) without text, for the NUL
  // character, or when c does not occur in the text.
  OString& stripTrailing(char c);   // removes every c at the end
  OString& stripLeading(char c);    // removes every c at the start
  OString& keepAfterFirst(char c);  // removes up to and including the first c
  OString& keepBeforeLast(char c);  // removes the last c and what follows it

  // Writes the text without terminator or line end; nothing without text.
  friend std::ostream& operator<<(std::ostream& out, const OString& s);
  // Reads one whitespace-delimited word of at most 259 bytes and assigns it;
  // when the stream yields no word the string is unchanged.
  friend std::istream& operator>>(std::istream& in, OString& s);

private:
  // Replaces the block by a new one holding the n bytes at p and a
  // terminator. p may point into the old block.
  void setText(const char* p, std::size_t n);

  char* buffer;
};

#endif
