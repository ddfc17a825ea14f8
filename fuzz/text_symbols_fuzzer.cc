// The tokenizer, the unit-stepping text routines and symbol resolution on
// raw text, under an empty, the Shift-JIS, or a fuzzer-chosen lead-byte
// table.
//
// Input layout:
//   byte 0      table: 0 empty, 1 Shift-JIS ranges, 2 four ranges taken from
//               bytes 1..8 (which are then skipped)
//   the rest    lines. Each line holding "=" defines a symbol (a leading "*"
//               puts it among the macro symbols); every line is tokenized,
//               searched, and resolved as a symbol name.
//
// The search routines are checked against a plain unit-by-unit walk, the
// tokenizer against its own contract, and every resolution must leave no
// symbol marked in use and keep the engine's work within the bound of
// engine/work_bound.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"
#include "engine/work_bound.h"

namespace {

using namespace scrivel;

FILE* g_sink = nullptr;
uint64_t g_messageBytes = 0;

ssize_t CountMessages(void*, const char*, size_t size) {
  g_messageBytes += size;
  return static_cast<ssize_t>(size);
}

bool PlainWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Operator(char c) { return c && strchr("+-*/()", c); }

// The first match that begins at a unit, by walking the units one by one.
const char* ReferenceSearch(const Engine& run, const char* text, const char* pattern) {
  const size_t n = strlen(pattern);
  if (*text == '\0') return nullptr;
  for (const char* p = text; *p; p += UnitLength(run, p)) {
    if (strncmp(p, pattern, n) == 0) return p;
  }
  return nullptr;
}

const char* ReferenceWhite(const Engine& run, const char* text) {
  for (const char* p = text; *p; p += UnitLength(run, p)) {
    if (PlainWhite(*p) || IsDbcsBlank(run, p)) return p;
  }
  return nullptr;
}

void CheckSearches(Engine& run, const std::string& line) {
  const char* text = line.c_str();
  // Patterns: each single byte of the line's first units, and a few pieces
  // of the line itself (which may start on a trail byte).
  for (size_t i = 0; i < line.size() && i < 8; ++i) {
    const char pattern[2] = {line[i], '\0'};
    if (scrivel::strstr(run, text, pattern) != ReferenceSearch(run, text, pattern)) abort();
  }
  for (size_t from = 0; from < line.size(); from += 7) {
    const std::string pattern = line.substr(from, 3);
    if (scrivel::strstr(run, text, pattern.c_str()) != ReferenceSearch(run, text, pattern.c_str())) abort();
  }
  for (const char* p : {"&", ":", ".", "'", "\"", ":artwork"}) {
    if (scrivel::strstr(run, text, p) != ReferenceSearch(run, text, p)) abort();
  }
  if (FindNextWhiteSpace(run, text) != ReferenceWhite(run, text)) abort();

  std::string stripped = line;
  RemoveWhiteSpace(run, stripped);
  if (stripped.size() > line.size()) abort();
  if (line.compare(line.size() - stripped.size(), stripped.size(), stripped) != 0) abort();
  if (!stripped.empty() && (PlainWhite(stripped[0]) || IsDbcsBlank(run, stripped.c_str()))) abort();
}

void CheckTokens(Engine& run, const std::string& line) {
  std::string token;
  size_t count = 0;
  size_t total = 0;
  for (int kind = GetNextToken(run, line.c_str(), token); kind != kNoToken;
       kind = GetNextToken(run, nullptr, token)) {
    if (kind < kPlainToken || kind > kOperatorToken) abort();
    if (token.empty()) abort();
    if (PlainWhite(token[0])) abort();
    if (kind == kOperatorToken && (token.size() != 1 || !Operator(token[0]))) abort();
    if (kind == kQuotedToken && token.find_first_of("'\"") == std::string::npos) abort();
    total += token.size();
    // Every token takes at least one byte of the text: the run must end.
    if (++count > line.size() || total > line.size()) abort();
  }
  // Once the text is used up, it stays used up.
  if (GetNextToken(run, nullptr, token) != kNoToken || !token.empty()) abort();
}

void CheckNoMarks(Engine& run) {
  if (run.resolution.depth != 0 || !run.resolution.marked.empty()) abort();
  for (SymbolList* list : {&run.symbols.plain, &run.symbols.macro}) {
    for (SymbolEntry* s = list->first; s; s = s->next) {
      if (s->inUse) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_sink && !(g_sink = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, CountMessages,
                                                                         nullptr, nullptr}))) {
    abort();
  }
  if (size == 0) return 0;
  Engine run;
  g_messageBytes = 0;
  run.diag.msgout = g_sink;
  run.settings.allow_warnings = 1;

  const uint8_t table = data[0] % 3;
  ++data;
  --size;
  if (table == 1) {
    const unsigned char sjis[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    memcpy(run.settings.vectors, sjis, sizeof sjis);
  } else if (table == 2) {
    const size_t n = size < 8 ? size : 8;
    memcpy(run.settings.vectors, data, n);
    data += n;
    size -= n;
  }

  // Lines as C strings: a NUL ends a line's text as it does for every
  // caller of these routines.
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    current += c;
    if (c == '\n') {
      lines.push_back(current.c_str());
      current.clear();
    }
  }
  if (!current.empty()) lines.push_back(current.c_str());

  for (const std::string& line : lines) {
    CheckSearches(run, line);
    CheckTokens(run, line);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && lines.size() < 200) {
      std::string value = line.substr(eq + 1);
      if (!value.empty() && value.back() == '\n') value.pop_back();
      if (!line.empty() && line[0] == '*') {
        PutSymbolInTable(run, line.substr(1, eq - 1), value, run.symbols.macro, "f", 1);
      } else {
        PutSymbolInTable(run, line.substr(0, eq), value, run.symbols.plain, "f", 1);
      }
    }
  }
  uint64_t resolved = 0;
  for (const std::string& line : lines) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string given = text;
    const int found = GetSymbolValue(run, text, "f", 2);
    CheckNoMarks(run);
    // A runaway resolution gives the text back as it was given.
    if (run.resolution.giveUp && (found || text != given)) abort();
    if (found && !FindSymbol(run, given) && given.find('&') == std::string::npos) abort();
    resolved += text.size();
  }
  // The searches and the tokenizer checked above walk each line a few
  // times over on their own; only what the engine counted is held here.
  fflush(g_sink);
  if (run.meter.work > WorkAllowed(run, resolved + g_messageBytes + size)) {
    fprintf(stderr, "text_symbols: work %llu exceeds the bound %llu\n",
            static_cast<unsigned long long>(run.meter.work),
            static_cast<unsigned long long>(WorkAllowed(run, resolved + g_messageBytes + size)));
    abort();
  }
  return 0;
}
