// Macro definitions: ".dm NAME on" ... ".dm off", the body lines collected in
// between, lookup by name, and ".aa" renames.
#include "engine/macros.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/host.h"
#include "engine/text.h"

namespace scrivel {

namespace {

[[noreturn]] void OutOfMemory(const char* file, long line, const char* what) {
  Diag(DiagKind::Error, file, line, " *** ERROR *** Out of memory for %s.\n", what);
  EndRun(8);
}

// Marks every byte that a reference may begin with to name `name`: the
// bytes that upper-case to its first byte. Each first byte is worked out
// once per run: a long run of renames does not upper-case every byte value
// again for each.
void NoteFirstByte(const std::string& name) {
  const unsigned char first = static_cast<unsigned char>(name[0]);
  run.macros.firstBytes.set(first);
  if (run.macros.firstNoted.test(first)) return;
  run.macros.firstNoted.set(first);
  run.work += 256;
  for (int b = 1; b < 256; ++b) {
    const char probe[3] = {static_cast<char>(b), 'X', '\0'};  // a unit of its own or a lead
    if (HostUpperCaseFirst(probe) == first) run.macros.firstBytes.set(static_cast<size_t>(b));
  }
}

// Enters `macro` under its name: in force when it is the first of that name
// in list order, else behind the one in force.
void EnterName(MacroEntry* macro) {
  run.macros.longestName = std::max(run.macros.longestName, macro->name.size());
  auto [it, inserted] = run.macros.index.emplace(macro->name, macro);
  if (!inserted) {
    MacroEntry* there = it->second;
    if (there->order < macro->order) {
      run.macros.later[macro->name].emplace(macro->order, macro);
    } else {
      run.macros.later[macro->name].emplace(there->order, there);
      it->second = macro;
    }
  }
  NoteFirstByte(macro->name);
}

// Takes `macro` off its name: the next macro of that name in list order,
// if any, comes into force.
void LeaveName(MacroEntry* macro) {
  auto later = run.macros.later.find(macro->name);
  auto it = run.macros.index.find(macro->name);
  if (it != run.macros.index.end() && it->second == macro) {
    if (later == run.macros.later.end()) {
      run.macros.index.erase(it);
      return;
    }
    it->second = later->second.begin()->second;
    later->second.erase(later->second.begin());
  } else if (later != run.macros.later.end()) {
    later->second.erase(macro->order);
  }
  if (later != run.macros.later.end() && later->second.empty()) run.macros.later.erase(later);
}

// Gives `macro` the name `prefix` + `newName` and keeps the index in step
// with it.
void RenameMacro(MacroEntry* macro, const char* prefix, const std::string& newName,
                 const char* file, long line) {
  try {
    run.work += macro->name.size() + newName.size() + 1;
    LeaveName(macro);
    macro->name = prefix;
    macro->name += newName;
    EnterName(macro);
  } catch (const std::bad_alloc&) {
    OutOfMemory(file, line, "symbol");
  }
}

}  // namespace

int ProcessMacro(const char* args, int16_t* defining, const char* file, long line) {
  run.textIn += strlen(args);
  std::string nameWord;
  std::string actionWord;
  GetNextToken(args, nameWord);
  GetNextToken(nullptr, actionWord);

  // Only the start of each word counts: ".dm offset" closes, ".dm x only"
  // opens x.
  if (StartsWithNoCase(nameWord.c_str(), "OFF")) {
    run.CurrentMacro = nullptr;
    *defining = 0;
    return 1;
  }
  if (StartsWithNoCase(actionWord.c_str(), "ON")) {
    PutMacroInTable(nameWord.c_str(), file, line);
    *defining = 1;
    return 1;
  }
  Diag(DiagKind::Error, file, line,
       " *** ERROR *** Action not 'ON' or 'OFF'.  '.dm' ignored\n");
  return 0;
}

void PutMacroInTable(const char* name, const char* file, long line) {
  MacroEntry* entry = nullptr;
  try {
    entry = new MacroEntry;
    entry->name = name;
    entry->order = run.macros.nextOrder++;
    HostUpperCase(entry->name);
    run.work += entry->name.size();
    // A later definition of a name is kept in the list but never found:
    // the index keeps pointing at the first one.
    EnterName(entry);
  } catch (const std::bad_alloc&) {
    delete entry;
    OutOfMemory(file, line, "macro");
  }
  if (run.macros.last) {
    run.macros.last->next = entry;
  } else {
    run.macros.first = entry;
  }
  run.macros.last = entry;
  run.CurrentMacro = entry;
}

void AddLineToMacro(const char* text, const char* file, long line) {
  run.textIn += strlen(text);
  if (!run.CurrentMacro) return;
  try {
    run.CurrentMacro->lines.emplace_back(text);
  } catch (const std::bad_alloc&) {
    OutOfMemory(file, line, "macro");
  }
}

MacroEntry* FindMacro(const char* name) {
  // Every tag of every line comes here, and most tags are not macros: with
  // no macros at all there is nothing to upper-case.
  if (run.macros.index.empty()) return nullptr;
  static std::string upper;  // reused, so a lookup does not allocate
  upper.assign(name);
  HostUpperCase(upper);
  run.work += upper.size() + 1;
  auto found = run.macros.index.find(upper);
  return found == run.macros.index.end() ? nullptr : found->second;
}

bool MayBeMacro(const char* text) {
  if (run.macros.index.empty()) return false;
  // The name ends at the first white-space unit; one at the very start
  // leaves the empty name.
  const unsigned char c = static_cast<unsigned char>(text[0]);
  const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' || IsDbcsBlank(text);
  return run.macros.firstBytes.test(white ? 0 : static_cast<unsigned char>(text[0]));
}

int ReplaceMacroName(const char* args, const char* file, long line) {
  run.textIn += strlen(args);
  std::string newWord;
  std::string oldWord;
  std::string endWord;
  GetNextToken(args, newWord);
  GetNextToken(nullptr, oldWord);
  GetNextToken(nullptr, endWord);

  MacroEntry* macro = FindMacro(oldWord.c_str());
  if (!macro) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Cannot find macro %s to change name\n", oldWord.c_str());
    return 0;
  }
  HostUpperCase(newWord);
  RenameMacro(macro, "", newWord, file, line);
  if (endWord.empty()) return 1;

  // Looked up only after the first rename, so the end word sees the new
  // name of the start macro.
  MacroEntry* endMacro = FindMacro(endWord.c_str());
  if (!endMacro) {
    Diag(DiagKind::Error, file, line,
         " *** ERROR *** Cannot find macro %s to change name\n", endWord.c_str());
    return 0;
  }
  // The end tag is named after the start tag, with an "E" in front.
  RenameMacro(endMacro, "E", newWord, file, line);
  return 1;
}

}  // namespace scrivel
