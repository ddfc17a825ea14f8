// Macro definitions: ".dm NAME on" ... ".dm off", the body lines collected in
// between, lookup by name, and ".aa" renames.
#include "engine/macros.h"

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
// bytes that upper-case to its first byte.
void NoteFirstByte(const std::string& name) {
  const unsigned char first = static_cast<unsigned char>(name[0]);
  run.macros.firstBytes.set(first);
  for (int b = 1; b < 256; ++b) {
    const char probe[3] = {static_cast<char>(b), 'X', '\0'};  // a unit of its own or a lead
    if (HostUpperCaseFirst(probe) == first) run.macros.firstBytes.set(static_cast<size_t>(b));
  }
}

// Points the index entry of `name` at the first macro of that name in list
// order, or drops it when no macro has that name any more. A rename is rare,
// so a walk of the list is fine here.
void ReindexName(const std::string& name) {
  NoteFirstByte(name);
  for (MacroEntry* entry = run.macros.first; entry; entry = entry->next) {
    if (entry->name == name) {
      run.macros.index[name] = entry;
      return;
    }
  }
  run.macros.index.erase(name);
}

// Gives `macro` the name `prefix` + `newName` and keeps the index in step
// with it.
void RenameMacro(MacroEntry* macro, const char* prefix, const std::string& newName,
                 const char* file, long line) {
  std::string oldName;
  try {
    oldName = macro->name;
    macro->name = prefix;
    macro->name += newName;
    ReindexName(oldName);
    ReindexName(macro->name);
  } catch (const std::bad_alloc&) {
    OutOfMemory(file, line, "symbol");
  }
}

}  // namespace

int ProcessMacro(const char* args, int16_t* defining, const char* file, long line) {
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
    HostUpperCase(entry->name);
    // A later definition of a name is kept in the list but never found:
    // the index keeps pointing at the first one.
    run.macros.index.emplace(entry->name, entry);
    NoteFirstByte(entry->name);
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
