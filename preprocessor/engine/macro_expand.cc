// The expansion of a macro reference «:name attrs.»: the attributes become
// macro symbols for the time of the expansion, and the body lines are
// written through the line scanner in place of the reference.
#include <cstring>
#include <string>
#include <vector>

#include "engine/macros.h"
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
void UpperCaseLetters(std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsDBCSChar(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      name[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
}

// ".gs attval a b": the first macro symbol named exactly a (then b) gets its
// name upper-cased, so the body can refer to it as «&A.».
void UpperCaseAttributes(const std::string& text) {
  std::string token;
  std::vector<std::string> names;
  for (int kind = GetNextToken(text.c_str() + kAttvalLength, token); kind != kNoToken;
       kind = GetNextToken(nullptr, token)) {
    names.push_back(token);
  }
  for (const std::string& name : names) {
    SymbolEntry* entry = run.macSymbols.Find(name);
    if (!entry) continue;
    std::string upper = name;
    UpperCaseLetters(upper);
    run.work += upper.size();
    if (upper == name) continue;
    run.macSymbols.Rename(entry, upper);
    ++run.symGeneration;
  }
}

// Stores the attributes written on the reference. All tokens are taken
// before any is stored, because the tokenizer has one state for the whole
// run.
void StoreAttributes(const char* attributes, const char* file, long line) {
  std::vector<std::string> tokens;
  std::string token;
  for (int kind = GetNextToken(attributes, token); kind != kNoToken;
       kind = GetNextToken(nullptr, token)) {
    tokens.push_back(token);
  }
  int position = 0;
  for (const std::string& item : tokens) {
    if (strstr(item.c_str(), "=")) {
      StripMacroSymbol(item.c_str(), file, line);
      continue;
    }
    // Positional: "*" holds the whole attribute text once there is one,
    // "*1", "*2", ... each token as written, quotes kept.
    if (position == 0) PutSymbolInTable("*", attributes, run.macSymbols, file, line);
    ++position;
    PutSymbolInTable("*" + std::to_string(position), item, run.macSymbols, file, line);
  }
}

}  // namespace

void ConvertMacro(MacroEntry* macro, const char* attributes, const char* file, long line) {
  if (run.macroDepth == 0) {
    run.outermostMacro = macro;
    run.expandedLines = 0;
    run.expansionCut = false;
  } else if (run.expansionCut) {
    return;  // the outermost expansion is over; unwind without writing
  }
  if (macro->inUse) {
    Diag(DiagKind::Error, file, line, " *** ERROR *** Recursive macro =>%s<=. Macro ignored.\n",
         macro->name.c_str());
    return;
  }
  if (run.macroDepth >= kMaxMacroDepth) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Macros nested too deeply =>%s<=. Macro ignored.\n",
         macro->name.c_str());
    return;
  }
  macro->inUse = 1;
  ++run.macroDepth;
  run.textIn += (attributes ? strlen(attributes) : 0) + 1;

  StoreAttributes(attributes ? attributes : "", file, line);

  // The scanner writes into the line it is given, so each body line is
  // copied first; one buffer serves every line of this expansion.
  std::string work;
  const size_t count = macro->lines.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& text = macro->lines[i];
    if (++run.expandedLines > kMaxExpandedLines) {
      if (!run.expansionCut) {
        Diag(DiagKind::Error, file, line,
             " *** ERROR *** Macro expansion too long =>%s<=. Expansion cut short.\n",
             run.outermostMacro->name.c_str());
      }
      run.expansionCut = true;
      break;
    }
    if (StartsWithNoCase(text.c_str(), kAttvalPrefix)) {
      run.textIn += text.size();
      UpperCaseAttributes(text);
      continue;
    }
    work.assign(text);
    // The last line gives up its line end, so whatever follows the
    // reference on the calling line continues it. A CR before the line
    // feed is part of the line end.
    if (i + 1 == count && !work.empty()) DropLastCharacter(work);
    CheckForMacrosAndSymbols(work.data(), strlen(work.c_str()), file, line);
  }

  // One list serves every expansion in progress: whichever ends first
  // takes all the attributes with it.
  if (run.macSymbols.first) ++run.symGeneration;
  run.macSymbols.Clear();
  --run.macroDepth;
  macro->inUse = 0;
}

void StripMacroSymbol(const char* attribute, const char* file, long line) {
  const char* equals = strstr(attribute, "=");
  if (!equals) return;
  std::string name(attribute, equals - attribute);
  const char* valueText = equals + 1;
  std::string value;

  if (*valueText == '\'') {
    const char* open = valueText + 1;
    const char* close = strstr(open, "'");
    if (!close) {
      Diag(DiagKind::Error, file, line,
           " *** ERROR *** Missing end quote on macro symbol. Symbol ignored.\n");
      return;
    }
    value.assign(open, close - open);  // anything after the closing quote is dropped
  } else if (*valueText == '&') {
    const char* start = valueText + 1;
    const char* period = strstr(start, ".");
    if (!period) {
      Diag(DiagKind::Warning, file, line,
           "  Missing ending period on macro tag symbol. Symbol ignored.\n");
      return;
    }
    value.assign(start, period - start);
    // Resolved now, so it sees the attributes stored before it, from this
    // reference or from an enclosing expansion.
    if (!GetSymbolValue(value, file, line)) {
      Diag(DiagKind::Warning, file, line,
           "  Symbol =>%s<= on macro tag not defined. Symbol ignored.\n", value.c_str());
      return;
    }
  } else {
    value = valueText;
  }
  PutSymbolInTable(name, value, run.macSymbols, file, line);
}

}  // namespace scrivel
