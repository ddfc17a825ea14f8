// Macro definitions: ".dm NAME on" ... ".dm off", the body lines collected in
// between, lookup by name, and ".aa" renames.
#include "engine/macros.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/amplification.h"
#include "engine/host.h"
#include "engine/messages.h"
#include "engine/text.h"

namespace scrivel {

namespace {

[[noreturn]] void OutOfMemory(Engine& run, const char* file, long line, const char* what) {
  Diag(run, Msg::NoMemoryFor, file, line, what);
  EndRun(8);
}

// Marks every byte that a reference may begin with to name `name`: the
// bytes that upper-case to its first byte. Each first byte is worked out
// once per run: a long run of renames does not upper-case every byte value
// again for each.
void NoteFirstByte(Engine& run, const std::string& name) {
  const unsigned char first = static_cast<unsigned char>(name[0]);
  run.macros.list.firstBytes.set(first);
  if (run.macros.list.firstNoted.test(first)) return;
  run.macros.list.firstNoted.set(first);
  run.meter.work += 256;
  for (int b = 1; b < 256; ++b) {
    const char probe[3] = {static_cast<char>(b), 'X', '\0'};  // a unit of its own or a lead
    if (HostUpperCaseFirst(run, probe) == first) run.macros.list.firstBytes.set(static_cast<size_t>(b));
  }
}

// Enters `macro` under its name: in force when it is the first of that name
// in list order, else behind the one in force.
void EnterName(Engine& run, MacroEntry* macro) {
  run.macros.list.longestName = std::max(run.macros.list.longestName, macro->name.size());
  auto [it, inserted] = run.macros.list.index.emplace(macro->name, macro);
  if (!inserted) {
    MacroEntry* there = it->second;
    if (there->order < macro->order) {
      run.macros.list.later[macro->name].emplace(macro->order, macro);
    } else {
      run.macros.list.later[macro->name].emplace(there->order, there);
      it->second = macro;
    }
  }
  NoteFirstByte(run, macro->name);
}

// Takes `macro` off its name: the next macro of that name in list order,
// if any, comes into force.
void LeaveName(Engine& run, MacroEntry* macro) {
  auto later = run.macros.list.later.find(macro->name);
  auto it = run.macros.list.index.find(macro->name);
  if (it != run.macros.list.index.end() && it->second == macro) {
    if (later == run.macros.list.later.end()) {
      run.macros.list.index.erase(it);
      return;
    }
    it->second = later->second.begin()->second;
    later->second.erase(later->second.begin());
  } else if (later != run.macros.list.later.end()) {
    later->second.erase(macro->order);
  }
  if (later != run.macros.list.later.end() && later->second.empty()) run.macros.list.later.erase(later);
}

// Gives `macro` the name `prefix` + `newName` and keeps the index in step
// with it.
void RenameMacro(Engine& run, MacroEntry* macro, const char* prefix, const std::string& newName,
                 const char* file, long line) {
  try {
    run.meter.work += macro->name.size() + newName.size() + 1;
    LeaveName(run, macro);
    run.macros.list.held -= macro->name.size();
    macro->name = prefix;
    macro->name += newName;
    run.macros.list.held += macro->name.size();
    EnterName(run, macro);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run, file, line, "symbol");
  }
}

}  // namespace

int ProcessMacro(Engine& run, const char* args, int16_t* defining, const char* file, long line) {
  run.meter.textIn += strlen(args);
  std::string nameWord;
  std::string actionWord;
  GetNextToken(run, args, nameWord);
  GetNextToken(run, nullptr, actionWord);

  // Only the start of each word counts: ".dm offset" closes, ".dm x only"
  // opens x.
  if (StartsWithNoCase(nameWord.c_str(), "OFF")) {
    run.macros.current = nullptr;
    *defining = 0;
    return 1;
  }
  if (StartsWithNoCase(actionWord.c_str(), "ON")) {
    PutMacroInTable(run, nameWord.c_str(), file, line);
    *defining = 1;
    return 1;
  }
  Diag(run, Msg::DmBadAction, file, line);
  return 0;
}

void PutMacroInTable(Engine& run, const char* name, const char* file, long line) {
  MacroEntry* entry = nullptr;
  try {
    entry = new MacroEntry;
    entry->name = name;
    entry->order = run.macros.list.nextOrder++;
    HostUpperCase(run, entry->name);
    run.meter.work += entry->name.size();
    // A later definition of a name is kept in the list but never found:
    // the index keeps pointing at the first one.
    EnterName(run, entry);
  } catch (const std::bad_alloc&) {
    delete entry;
    OutOfMemory(run, file, line, "macro");
  }
  if (run.macros.list.last) {
    run.macros.list.last->next = entry;
  } else {
    run.macros.list.first = entry;
  }
  run.macros.list.last = entry;
  run.macros.current = entry;
  run.macros.list.held += kHeldRecordBytes + entry->name.size();
  CheckAmplification(run);
}

void AddLineToMacro(Engine& run, const char* text, const char* file, long line) {
  run.meter.textIn += strlen(text);
  if (!run.macros.current) return;
  try {
    run.macros.current->lines.emplace_back(text);
    if (run.lineMap.on) run.macros.current->where.push_back(run.lineMap.reading);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run, file, line, "macro");
  }
  run.macros.list.held += kHeldRecordBytes + run.macros.current->lines.back().size();
  CheckAmplification(run);
}

MacroEntry* FindMacro(Engine& run, const char* name) {
  // Every tag of every line comes here, and most tags are not macros: with
  // no macros at all there is nothing to upper-case.
  if (run.macros.list.index.empty()) return nullptr;
  std::string& upper = run.scratch.upper;  // reused, so a lookup does not allocate
  upper.assign(name);
  HostUpperCase(run, upper);
  run.meter.work += upper.size() + 1;
  auto found = run.macros.list.index.find(upper);
  return found == run.macros.list.index.end() ? nullptr : found->second;
}

int ReplaceMacroName(Engine& run, const char* args, const char* file, long line) {
  run.meter.textIn += strlen(args);
  std::string newWord;
  std::string oldWord;
  std::string endWord;
  GetNextToken(run, args, newWord);
  GetNextToken(run, nullptr, oldWord);
  GetNextToken(run, nullptr, endWord);

  MacroEntry* macro = FindMacro(run, oldWord.c_str());
  if (!macro) {
    Diag(run, Msg::MacroToRenameNotFound, file, line, oldWord.c_str());
    return 0;
  }
  HostUpperCase(run, newWord);
  RenameMacro(run, macro, "", newWord, file, line);
  if (endWord.empty()) return 1;

  // Looked up only after the first rename, so the end word sees the new
  // name of the start macro.
  MacroEntry* endMacro = FindMacro(run, endWord.c_str());
  if (!endMacro) {
    Diag(run, Msg::MacroToRenameNotFound, file, line, endWord.c_str());
    return 0;
  }
  // The end tag is named after the start tag, with an "E" in front.
  RenameMacro(run, endMacro, "E", newWord, file, line);
  return 1;
}

}  // namespace scrivel
