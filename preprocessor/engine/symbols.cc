#include "engine/symbols.h"

#include <new>
#include <vector>

#include "engine/text.h"

namespace scrivel {

namespace {

enum : int { kGaveUpDepth = 1, kGaveUpLength = 2 };

// Every nested resolution costs this much of the budget besides the text it
// builds, so values that expand into nothing still cannot multiply the work
// without end.
constexpr size_t kCallCost = 16;

// Takes `bytes` from the budget of the running resolution; false (and the
// resolution gives up) once it is spent.
bool Charge(size_t bytes) {
  run.symBuilt += bytes;
  if (run.symBuilt <= kSymbolTextBudget) return true;
  if (!run.symGiveUp) run.symGiveUp = kGaveUpLength;
  return false;
}

// The first "&" at or after text[from] that begins a unit, or npos.
size_t FindAmpersand(const std::string& text, size_t from) {
  const char* s = text.c_str();
  if (LeadTableEmpty()) {
    const void* hit = memchr(s + from, '&', text.size() - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : std::string::npos;
  }
  const char* hit = strstr(s + from, "&");
  return hit ? static_cast<size_t>(hit - s) : std::string::npos;
}

// The text holds an "&" that begins a unit. Also for a piece of a line,
// which has no terminator of its own.
bool HasReference(std::string_view text) {
  if (LeadTableEmpty()) return memchr(text.data(), '&', text.size()) != nullptr;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p += UnitLength(p)) {
    if (*p == '&') return true;
  }
  return false;
}

// The period that closes the reference whose "&" is at text[amp]: every
// nested "&" needs a period of its own. npos when the text ends first.
size_t ReferenceEnd(const std::string& text, size_t amp) {
  const char* s = text.c_str();
  int depth = 1;
  for (size_t i = amp + 1; s[i];) {
    if (s[i] == '.') {
      if (--depth == 0) return i;
    } else if (s[i] == '&') {
      ++depth;
    }
    i += UnitLength(s + i);
  }
  return std::string::npos;
}

int Resolve(std::string& text, const char* file, long line) {
  if (run.symDepth >= kMaxSymbolDepth) {
    run.symGiveUp = kGaveUpDepth;
    return 0;
  }
  if (!Charge(kCallCost)) return 0;
  ++run.symDepth;
  const size_t marksBefore = run.symMarked.size();
  int result = 0;
  size_t scan = 0;
  for (;;) {
    // Replace the references at or after the scan point.
    for (;;) {
      const size_t a = FindAmpersand(text, scan);
      if (a == std::string::npos) break;
      const size_t end = ReferenceEnd(text, a);
      if (end == std::string::npos) {
        Diag(DiagKind::Warning, file, line, "  Missing ending period on symbol. Symbol ignored.\n");
        scan = a + 1;
        continue;
      }
      std::string inner = text.substr(a + 1, end - a - 1);
      const size_t reportsBefore = run.symRecursive.size();
      const int found = Resolve(inner, file, line);
      if (run.symGiveUp) goto done;
      // A reference that the inner resolution found recursive is still in
      // its value. If this call is not resolving that symbol itself, trying
      // the reference again here would resolve it afresh, insert the same
      // value with the same reference, and so on until the budget is spent,
      // with an error each time: the value is inserted as it came back.
      bool rescan = true;
      for (size_t i = reportsBefore; i < run.symRecursive.size(); ++i) {
        if (!run.symRecursive[i]->inUse) rescan = false;
      }
      if (found) {
        if (!Charge(inner.size())) goto done;
        text.replace(a, end + 1 - a, inner);
        // The inserted value may hold references of its own.
        scan = rescan ? a : a + inner.size();
      } else {
        WarnUndefined(inner, file, line);
        scan = a + 1;
      }
    }

    // Look the whole text up as a name.
    SymbolEntry* symbol = FindSymbol(text);
    if (!symbol) break;
    if (symbol->inUse) {
      Diag(DiagKind::Error, file, line, " *** ERROR *** Recursive symbol =>%s<=. Symbol ignored.\n",
           symbol->name.c_str());
      run.symRecursive.push_back(symbol);
      break;
    }
    if (!Charge(symbol->value.size())) break;
    text = symbol->value;
    result = 1;
    // The mark stays until this call ends, so a symbol that a later lookup
    // of this same call reaches again is reported as recursive instead of
    // being resolved for ever.
    symbol->inUse = 1;
    run.symMarked.push_back(symbol);
    scan = 0;
    if (!HasReference(text)) break;
  }
done:
  for (size_t i = marksBefore; i < run.symMarked.size(); ++i) run.symMarked[i]->inUse = 0;
  run.symMarked.resize(marksBefore);
  --run.symDepth;
  return run.symGiveUp ? 0 : result;
}

}  // namespace

SymbolEntry* FindSymbol(std::string_view name) {
  for (SymbolEntry* entry = run.macSymbols.first; entry; entry = entry->next) {
    if (entry->name == name) return entry;
  }
  return run.symbols.index.Find(name);
}

void PutSymbolInTable(std::string_view name, std::string_view value, SymbolList& list,
                      const char* file, long line) {
  ++run.symGeneration;
  SymbolEntry* existing = nullptr;
  const uint64_t hash = HashName(name);
  if (list.indexed) {
    existing = list.index.Find(name, hash);
  } else {
    for (SymbolEntry* entry = list.first; entry && !existing; entry = entry->next) {
      if (entry->name == name) existing = entry;
    }
  }

  if (existing) {
    try {
      existing->value = value;
    } catch (const std::bad_alloc&) {
      // The old value stays. A command-line symbol has no place to show.
      if (file) {
        Diag(DiagKind::Error, file, line,
             " *** ERROR *** Out of memory for redefining symbol =>%.*s<=.\n",
             static_cast<int>(name.size()), name.data());
      } else {
        Say("*** ERROR *** Out of memory for redefining symbol =>%.*s<=.\n",
            static_cast<int>(name.size()), name.data());
      }
    }
    return;
  }

  SymbolEntry* entry = nullptr;
  try {
    entry = list.NewEntry();
    entry->hash = hash;
    entry->name = name;
    entry->value = value;
    if (list.indexed) list.index.Insert(entry);
  } catch (const std::bad_alloc&) {
    if (entry) list.DropEntry(entry);
    if (file) {
      Diag(DiagKind::Error, file, line, " *** ERROR *** Out of memory for symbol =>%.*s<=.\n",
           static_cast<int>(name.size()), name.data());
    } else {
      Say("*** ERROR *** Out of memory for command line symbol =>%.*s<=.\n",
          static_cast<int>(name.size()), name.data());
    }
    EndRun(8);
  }
  if (list.last) {
    list.last->next = entry;
  } else {
    list.first = entry;
  }
  list.last = entry;
}

void WarnUndefined(const std::string& name, const char* file, long line) {
  if (!run.allow_warnings || name == "amp" || name == "colon" || name == "numsign") return;
  Diag(DiagKind::Warning, file, line, "  Symbol =>%s<= not defined. Symbol ignored.\n", name.c_str());
}

int SetSymbol(const char* args, const char* file, long line) {
  // Reused: a header loaded with ".imd" or a long list of ".nameit" lines
  // comes through here once per symbol.
  static std::string symbolWord;
  static std::string textWord;
  GetNextToken(args, symbolWord);
  GetNextToken(nullptr, textWord);
  if (!StartsWithNoCase(symbolWord.c_str(), "symbol=")) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Missing 'symbol=' parameter.  '.nameit' ignored\n");
    return 0;
  }
  if (!StartsWithNoCase(textWord.c_str(), "text='")) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Missing 'text=' parameter.  '.nameit' ignored\n");
    return 0;
  }
  // The last character is dropped unchecked: it is the closing quote, or
  // the line end (CR and line feed together) when the quote runs to the end
  // of the line. A text word
  // that is only "text='" (a last line without a line end) gives the
  // empty value.
  DropLastCharacter(textWord);
  const std::string_view value =
      textWord.size() > 6 ? std::string_view(textWord).substr(6) : std::string_view();
  PutSymbolInTable(std::string_view(symbolWord).substr(7), value, run.symbols, file, line);
  return 1;
}

const std::pmr::string* PlainSymbolValue(std::string_view name, bool* undefined) {
  run.symGiveUp = 0;
  // Most references name a symbol whose value holds no reference: one
  // lookup settles them, with nothing to mark or rescan.
  if (HasReference(name)) return nullptr;
  const SymbolEntry* symbol = FindSymbol(name);
  if (!symbol) {
    if (undefined) *undefined = true;
    return nullptr;
  }
  if (symbol->inUse || HasReference(symbol->value) ||
      symbol->value.size() + kCallCost > kSymbolTextBudget) {
    return nullptr;
  }
  return &symbol->value;
}

int GetSymbolValue(std::string& text, const char* file, long line) {
  bool undefined = false;
  if (const std::pmr::string* value = PlainSymbolValue(text, &undefined)) {
    text = *value;
    return 1;
  }
  if (undefined) return 0;
  run.symBuilt = 0;
  run.symRecursive.clear();
  // Only the plain symbols decide a resolution when there are no macro
  // symbols, so a name that ran away before runs away again until a plain
  // symbol changes: say so at once instead of doing the work again.
  const bool plainOnly = run.macSymbols.first == nullptr;
  if (plainOnly && !run.symRunaway.empty()) {
    if (run.symRunawayGeneration != run.symGeneration) {
      run.symRunaway.clear();
    } else if (auto it = run.symRunaway.find(text); it != run.symRunaway.end()) {
      run.symGiveUp = it->second;
    }
  }
  std::string& given = run.symGiven;
  given = text;
  int result = 0;
  if (!run.symGiveUp) {
    result = Resolve(text, file, line);
    if (!run.symGiveUp) return result;
    text = given;
    if (plainOnly) {
      if (run.symRunaway.size() >= 1024) run.symRunaway.clear();  // stays small
      run.symRunawayGeneration = run.symGeneration;
      run.symRunaway.emplace(given, run.symGiveUp);
    }
  }
  if (run.symGiveUp == kGaveUpDepth) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Symbol nested too deeply =>%s<=. Symbol ignored.\n", given.c_str());
  } else {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Symbol value too long =>%s<=. Symbol ignored.\n", given.c_str());
  }
  return 0;
}

}  // namespace scrivel
