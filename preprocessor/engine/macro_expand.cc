#include "engine/macro_expand.h"

#include <charconv>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/macros.h"
#include "engine/messages.h"
#include "engine/reference_ends.h"
#include "engine/scanner.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// Nested expansions of distinct macros past this depth are refused, so a
// long chain of macros that call each other cannot exhaust the stack.
constexpr int kMaxMacroDepth = 100;

// One macro reference in the text may write at most this many body lines,
// its nested expansions included. Macros that each call the next twice
// double the work at every level: without a bound, forty of them would
// write a trillion lines.
constexpr long kMaxExpandedLines = 1L << 20;


// A body line that renames attributes instead of being written.
constexpr char kAttvalPrefix[] = ".gs attval ";
constexpr size_t kAttvalLength = sizeof(kAttvalPrefix) - 1;

// Plain a-z upper-casing: attribute names are not subject to the locale's
// mapping. A double-byte character is left whole; its trail byte may look
// like a letter but changing it would make it another character.
void UpperCaseLetters(const Engine& run, std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsDBCSChar(run, c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      name[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
}

// ".gs attval a b": the first macro symbol named exactly a (then b) gets its
// name upper-cased, so the body can refer to it as «&A.».
void UpperCaseAttributes(Engine& run, const std::string& text) {
  std::string token;
  std::vector<std::string> names;
  for (int kind = GetNextToken(run, text.c_str() + kAttvalLength, token); kind != kNoToken;
       kind = GetNextToken(run, nullptr, token)) {
    names.push_back(token);
  }
  for (const std::string& name : names) {
    SymbolEntry* entry = run.symbols.macro.Find(name);
    if (!entry) continue;
    std::string upper = name;
    UpperCaseLetters(run, upper);
    run.meter.work += upper.size();
    if (upper == name) continue;
    run.symbols.macro.Rename(entry, upper);
    ++run.symbols.generation;
  }
}

// Stores the attributes written on the reference. All tokens are taken
// before any is stored, because the tokenizer has one state for the whole
// run.
//
// The tokens go to the run's scratch, which keeps its room from one
// reference to the next: storing the attributes is done before any
// expansion they lead to begins, so one list serves every level.
void StoreAttributes(Engine& run, const char* attributes, const char* file, long line) {
  std::vector<std::string>& tokens = run.scratch.attributes;
  size_t count = 0;
  for (;;) {
    if (count == tokens.size()) tokens.emplace_back();
    if (GetNextToken(run, count == 0 ? attributes : nullptr, tokens[count]) == kNoToken) break;
    ++count;
  }
  int position = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string& item = tokens[i];
    if (strstr(run, item.c_str(), "=")) {
      StripMacroSymbol(run, item.c_str(), file, line);
      continue;
    }
    // Positional: "*" holds the whole attribute text once there is one,
    // "*1", "*2", ... each token as written, quotes kept.
    if (position == 0) PutSymbolInTable(run, "*", attributes, run.symbols.macro, file, line);
    ++position;
    char name[16] = {'*'};
    const auto [end, error] = std::to_chars(name + 1, name + sizeof name, position);
    (void)error;  // an int always fits
    PutSymbolInTable(run, {name, static_cast<size_t>(end - name)}, item, run.symbols.macro, file, line);
  }
}

}  // namespace

void ConvertMacro(Engine& run, MacroEntry* macro, const char* attributes, const char* file, long line) {
  if (run.macros.depth == 0) {
    run.macros.outermost = macro;
    run.macros.expandedLines = 0;
    run.macros.expansionCut = false;
  } else if (run.macros.expansionCut) {
    return;  // the outermost expansion is over; unwind without writing
  }
  if (macro->inUse) {
    Diag(run, Msg::RecursiveMacro, file, line, macro->name.c_str());
    return;
  }
  if (run.macros.depth >= kMaxMacroDepth) {
    Diag(run, Msg::MacrosTooDeep, file, line, macro->name.c_str());
    return;
  }
  macro->inUse = 1;
  ++run.macros.depth;
  run.meter.textIn += (attributes ? strlen(attributes) : 0) + 1;

  StoreAttributes(run, attributes ? attributes : "", file, line);

  const size_t count = macro->lines.size();
  // Under -L each body line is the place of what it writes; the place of
  // the reference comes back after the last one.
  const bool mapped = run.lineMap.on && macro->where.size() == count;
  const MapPlace outside = run.lineMap.place;
  for (size_t i = 0; i < count; ++i) {
    const std::string& text = macro->lines[i];
    if (++run.macros.expandedLines > kMaxExpandedLines) {
      if (!run.macros.expansionCut) {
        Diag(run, Msg::ExpansionTooLong, file, line, run.macros.outermost->name.c_str());
      }
      run.macros.expansionCut = true;
      break;
    }
    if (StartsWithNoCase(text.c_str(), kAttvalPrefix)) {
      run.meter.textIn += text.size();
      UpperCaseAttributes(run, text);
      continue;
    }
    // The last line gives up its line end, so whatever follows the
    // reference on the calling line continues it. A CR before the line
    // feed is part of the line end.
    std::string_view body = text;
    if (i + 1 == count && !body.empty()) DropLastCharacter(body);
    if (mapped) LineMapMove(run, MapPlace{run.lineMap.reading, macro, macro->where[i]});
    CheckForMacrosAndSymbols(run, body, file, line);
  }

  if (mapped) LineMapMove(run, outside);

  // One list serves every expansion in progress: whichever ends first
  // takes all the attributes with it.
  if (run.symbols.macro.first) ++run.symbols.generation;
  run.symbols.macro.Clear();
  --run.macros.depth;
  macro->inUse = 0;
}

void StripMacroSymbol(Engine& run, const char* attribute, const char* file, long line) {
  const char* equals = strstr(run, attribute, "=");
  if (!equals) return;
  const std::string_view name(attribute, static_cast<size_t>(equals - attribute));
  const char* valueText = equals + 1;
  std::string_view value = valueText;

  if (*valueText == '\'') {
    const char* open = valueText + 1;
    const char* close = strstr(run, open, "'");
    if (!close) {
      Diag(run, Msg::MacroSymbolNoQuote, file, line);
      return;
    }
    value = {open, static_cast<size_t>(close - open)};  // anything after the closing quote is dropped
  } else if (*valueText == '&') {
    const ReferenceEnd end = FindReferenceEnd(run, kAttributeReference, value, 1);
    if (!end.Found()) {
      Diag(run, Msg::MacroTagNoPeriod, file, line);
      return;
    }
    std::string& resolved = run.scratch.attributeValue;
    resolved.assign(value.substr(1, end.at - 1));
    // Resolved now, so it sees the attributes stored before it, from this
    // reference or from an enclosing expansion.
    if (!GetSymbolValue(run, resolved, file, line)) {
      Diag(run, Msg::MacroTagSymbolNotDefined, file, line, resolved.c_str());
      return;
    }
    value = resolved;
  }
  PutSymbolInTable(run, name, value, run.symbols.macro, file, line);
}

}  // namespace scrivel
