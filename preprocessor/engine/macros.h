// Macros: ".dm NAME on" ... ".dm off" definitions, ".aa" renames, and
// lookup by name without regard to case. Their expansion is in
// macro_expand.h.
#ifndef SCRIVEL_ENGINE_MACROS_H
#define SCRIVEL_ENGINE_MACROS_H

#include <cstdint>

#include "engine/state.h"
#include "engine/text.h"

namespace scrivel {

// ".dm": `args` is the text after ".dm ". Sets or clears *defining.
// 1 when handled, 0 after a message.
int ProcessMacro(Engine& run, const char* args, int16_t* defining, const char* file, long line);

// Creates a macro with an empty body, appends it and opens its definition.
void PutMacroInTable(Engine& run, const char* name, const char* file, long line);

// Appends a copy of the line (exactly as read) to the macro being defined.
void AddLineToMacro(Engine& run, const char* text, const char* file, long line);

// The macro in force under that name (compared without regard to case), or
// nullptr. Called for every colon reference, so it is one hash lookup.
MacroEntry* FindMacro(Engine& run, const char* name);

// False when no macro can be named by a reference whose text (after the
// colon) begins at `text`: the name's first letter is not the first letter
// of any macro. True says only "look it up".
inline bool MayBeMacro(Engine& run, std::string_view text) {
  if (run.macros.list.index.empty()) return false;
  // The name ends at the first white-space unit; one at the very start
  // leaves the empty name.
  const unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                     (text.size() >= 2 && IsDbcsBlank(run, text.data()));
  return run.macros.list.firstBytes.test(white ? 0 : c);
}

// ".aa NEWNAME OLDNAME [ENDNAME]": `args` is the text after ".aa ".
// Nonzero when handled, 0 after a message.
int ReplaceMacroName(Engine& run, const char* args, const char* file, long line);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_MACROS_H
