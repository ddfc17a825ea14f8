#include "engine/text.h"

#include <cstring>

namespace scrivel {

namespace {

constexpr int kMaxRanges = sizeof(Settings::vectors) / 2;

inline bool IsPlainWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool IsOperator(unsigned char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')';
}

// Number of leading white-space bytes of `text`.
size_t LeadingWhite(const Engine& run, const char* text) {
  size_t n = 0;
  for (;;) {
    if (IsPlainWhite(static_cast<unsigned char>(text[n]))) {
      ++n;
    } else if (IsDbcsBlank(run, text + n)) {
      n += 2;
    } else {
      return n;
    }
  }
}

}  // namespace

int IsDBCSCharInTable(const Engine& run, unsigned char c) {
  for (int i = 0; i < kMaxRanges; ++i) {
    unsigned char first = run.settings.vectors[2 * i];
    unsigned char last = run.settings.vectors[2 * i + 1];
    if (first == 0 || last == 0) return 0;
    if (first <= c && c <= last) return 1;
  }
  return 0;
}

const char* strstr(const Engine& run, const char* text, const char* pattern) {
  if (*text == '\0') return nullptr;
  if (LeadTableEmpty(run)) return ::strstr(text, pattern);
  // Find each candidate with the library search, then walk the units from
  // the last known unit start up to it: a candidate that begins on a trail
  // byte is skipped, and the walk never has to start over.
  const char* unit = text;
  const char* from = text;
  for (;;) {
    const char* hit = ::strstr(from, pattern);
    if (!hit) return nullptr;
    while (unit < hit) unit += UnitLength(run, unit);
    if (unit == hit) return hit;
    from = unit;  // hit was a trail byte; go on at the next unit
    if (*from == '\0') return nullptr;
  }
}

char* strstr(const Engine& run, char* text, const char* pattern) {
  return const_cast<char*>(strstr(run, static_cast<const char*>(text), pattern));
}

void RemoveWhiteSpace(const Engine& run, char* text) {
  size_t n = LeadingWhite(run, text);
  if (n) memmove(text, text + n, strlen(text + n) + 1);
}

void RemoveWhiteSpace(const Engine& run, std::string& text) {
  size_t n = LeadingWhite(run, text.c_str());
  if (n) text.erase(0, n);
}

const char* FindNextWhiteSpace(const Engine& run, const char* text) {
  const char* p = text;
  while (*p) {
    if (IsPlainWhite(static_cast<unsigned char>(*p)) || IsDbcsBlank(run, p)) return p;
    p += UnitLength(run, p);
  }
  return nullptr;
}

char* FindNextWhiteSpace(const Engine& run, char* text) {
  return const_cast<char*>(FindNextWhiteSpace(run, static_cast<const char*>(text)));
}

namespace {

// Where the token that begins at s[i] ends: the first operator or white
// space outside quotes, or the end of the text. Sets *quoted when a quote
// opens in the token.
size_t TokenEnd(const Engine& run, const char* s, size_t i, size_t size, bool* quoted) {
  const char* p = s + i;
  const char* end = s + size;
  if (LeadTableEmpty(run)) {
    // Every byte is a unit: jump from one byte that matters to the next.
    for (;;) {
      p = FindAny<'\'', '"', '+', '-', '*', '/', '(', ')', ' ', '\t', '\n', '\r'>(p, end);
      if (p == end || (*p != '\'' && *p != '"')) return static_cast<size_t>(p - s);
      *quoted = true;
      const void* close = memchr(p + 1, *p, static_cast<size_t>(end - p - 1));
      if (!close) return size;
      p = static_cast<const char*>(close) + 1;
    }
  }
  char quote = 0;  // the quote character of the open stretch, or 0
  while (s[i]) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsDBCSChar(run, c) && s[i + 1] != '\0') {
      if (!quote && IsDbcsBlank(run, s + i)) break;
      i += 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      if (!quote) {
        quote = static_cast<char>(c);
        *quoted = true;
      } else if (quote == c) {
        quote = 0;
      }
      ++i;
      continue;
    }
    if (!quote && (IsOperator(c) || IsPlainWhite(c))) break;
    ++i;
  }
  return i;
}

}  // namespace

int GetNextToken(Engine& run, const char* text, std::string& out) {
  std::string& buf = run.tokenizer.text;
  if (text) {
    buf.assign(text);
    run.meter.work += buf.size();  // the copy; each token adds its own stretch below
    run.tokenizer.len = static_cast<long>(buf.size());
    run.tokenizer.pos = 0;
  }
  out.clear();
  if (run.tokenizer.pos > run.tokenizer.len) return kNoToken;

  // The white space before the token is passed over. (Positions stay within
  // the text as given, so the end is noticed exactly as before: tokPos
  // passes tokLen only once the text is used up.)
  size_t start = static_cast<size_t>(run.tokenizer.pos);
  if (start > buf.size()) start = buf.size();
  const char* s = buf.c_str();
  start += LeadingWhite(run, s + start);

  bool quoted = false;
  const size_t i = TokenEnd(run, s, start, buf.size(), &quoted);
  run.meter.work += i - static_cast<size_t>(run.tokenizer.pos < 0 ? 0 : run.tokenizer.pos) + 1;
  const int result = quoted ? kQuotedToken : kPlainToken;

  unsigned char stop = static_cast<unsigned char>(s[i]);
  if (stop == '\0') {
    out.assign(s + start, i - start);
    run.tokenizer.pos = run.tokenizer.len + 1;  // nothing follows the end of the text
  } else if (IsOperator(stop)) {
    if (i == start) {
      out.assign(1, static_cast<char>(stop));
      run.tokenizer.pos = static_cast<long>(i + 1);
      return kOperatorToken;
    }
    out.assign(s + start, i - start);
    run.tokenizer.pos = static_cast<long>(i);  // the operator is the next token
  } else {
    out.assign(s + start, i - start);
    run.tokenizer.pos = static_cast<long>(i + (IsPlainWhite(stop) ? 1 : 2));
  }
  return out.empty() ? kNoToken : result;
}

namespace {

inline unsigned char AsciiLower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool StartsWithNoCase(const char* text, std::string_view prefix) {
  // A terminator in `text` never equals a prefix character, so the loop
  // stops there without reading past it.
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

bool EqualsNoCase(const std::string& text, std::string_view word) {
  return text.size() == word.size() && StartsWithNoCase(text.c_str(), word);
}

}  // namespace scrivel
