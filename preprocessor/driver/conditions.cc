/*
 * Decides whether input lines are kept or deleted, using a stack of named sections in
 * run.conditions and two flags owned by the caller. StartCondition evaluates a quoted condition
 * through DetermineCondition, sets the deleting flag and records the outcome in the innermost open
 * section. StartStopCondSection pushes a section on ON and pops it on OFF, then rebuilds both
 * flags from the record of the section that encloses it. Nothing here tests when_disabled, so the
 * caller must hold ".when" back while it is set.
 */
#include "driver/conditions.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

}  // namespace

int StartCondition(Engine& run, const char* text, int16_t* deleting, const char* file, long line) {
  std::string work(text);
  RemoveWhiteSpace(run, work);

  const char* open = strstr(run, work.c_str(), "'");
  if (!open) {
    Diag(run, Msg::WhenNoCondition, file, line);
    return 0;
  }
  const char* close = strstr(run, open + 1, "'");
  if (!close) {
    Diag(run, Msg::WhenNoQuote, file, line);
    return 0;
  }

  const std::string condition(open + 1, close);
  const int holds = DetermineCondition(run, condition.c_str(), file, line);

  std::string action(close + 1);
  RemoveWhiteSpace(run, action);
  bool insert;
  if (StartsWithNoCase(action.c_str(), "INSERT")) {
    insert = true;
  } else if (StartsWithNoCase(action.c_str(), "DELETE")) {
    insert = false;
  } else {
    Diag(run, Msg::WhenBadAction, file, line);
    return 0;
  }

  // With D undefined, holds is 0: "'D' INSERT" sets *deleting to 1, while "'D' DELETE" sets it to
  // 0.
  const bool keep = insert ? holds != 0 : holds == 0;
  *deleting = keep ? 0 : 1;
  if (run.conditions.current_config > 0) run.conditions.config_action[run.conditions.current_config - 1] = keep ? ConfigAction::kInsert : ConfigAction::kDelete;
  return 1;
}

// Folds the names from left to right without a parse tree. For "D or A D" with only A defined, the
// result goes 0, then 0 || 1 = 1, then 1 && 0 = 0. An empty condition gives 0.
int DetermineCondition(Engine& run, const char* condition, const char* file, long line) {
  // All tokens first: looking a name up may need the tokenizer's one state.
  std::vector<std::string> tokens;
  std::string token;
  for (int r = GetNextToken(run, condition, token); r != kNoToken; r = GetNextToken(run, nullptr, token)) {
    tokens.push_back(token);
  }

  int result = 0;
  bool seen_name = false;
  bool not_pending = false;
  bool or_pending = false;
  std::string name;
  for (const std::string& tok : tokens) {
    if (EqualsNoCase(tok, "NOT")) {
      // A flag, not a toggle: "not not D" negates once.
      not_pending = true;
    } else if (EqualsNoCase(tok, "OR")) {
      // A true result before an "or" decides the whole condition, which is
      // why names side by side bind tighter than "or".
      or_pending = true;
      if (result) return 1;
    } else {
      // The lookup may rewrite its argument, so it gets a copy.
      name = tok;
      int value = GetSymbolValue(run, name, file, line) ? 1 : 0;
      if (not_pending) {
        value = !value;
        not_pending = false;
      }
      if (!seen_name) {
        result = value;
        seen_name = true;
      } else if (or_pending) {
        result = result || value;
      } else {
        result = result && value;
      }
      or_pending = false;
    }
  }
  return result;
}

int StartStopCondSection(Engine& run, const char* text, int16_t* when_disabled, int16_t* deleting,
                         const char* file, long line) {
  std::string name;
  std::string action;
  GetNextToken(run, text, name);
  GetNextToken(run, nullptr, action);
  if (name.empty() || action.empty()) {
    Diag(run, Msg::ConfigNoNameOrAction, file, line);
    return 0;
  }

  if (StartsWithNoCase(action.c_str(), "ON")) {
    if (run.conditions.current_config >= kMaxConfigs) {
      Diag(run, Msg::ConfigTooDeep, file, line);
      return 0;
    }
    // A section opened among deleted lines keeps them deleted and ignores
    // ".when" until it closes.
    run.conditions.config_name[run.conditions.current_config] = name;
    run.conditions.config_action[run.conditions.current_config] = *deleting ? ConfigAction::kDeleted : ConfigAction::kNone;
    *when_disabled = *deleting ? 1 : 0;
    ++run.conditions.current_config;
    return 1;
  }

  if (StartsWithNoCase(action.c_str(), "OFF")) {
    const std::string& innermost =
        run.conditions.current_config > 0 ? run.conditions.config_name[run.conditions.current_config - 1] : std::string();
    // The name is not empty here, so with no section open it cannot match and the decrement below
    // never goes under zero. The comparison is case-sensitive.
    if (name != innermost) {
      Diag(run, Msg::ConfigOffOutOfOrder, file, line, innermost.c_str(), name.c_str());
      return 0;
    }
    --run.conditions.current_config;
    run.conditions.config_name[run.conditions.current_config].clear();
    // Closing the outermost section also ends a deletion that began before it was opened.
    if (run.conditions.current_config == 0) {
      *deleting = 0;
      *when_disabled = 0;
      return 1;
    }
    // The enclosing section's keeping or deleting comes back.
    switch (run.conditions.config_action[run.conditions.current_config - 1]) {
      // Only the hold on ".when" is restored; *deleting keeps the caller's value.
      case ConfigAction::kDeleted:
        *when_disabled = 1;
        break;
      case ConfigAction::kDelete:
        *when_disabled = 0;
        *deleting = 1;
        break;
      // Reached for kInsert and for kNone, a section that has had no ".when" yet.
      default:
        *when_disabled = 0;
        *deleting = 0;
        break;
    }
    return 1;
  }

  Diag(run, Msg::ConfigBadAction, file, line);
  return 0;
}

}  // namespace scrivel
