#include "engine/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/resolution_memo.h"
#include "engine/scanner.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

using Defs = std::vector<std::pair<std::string, std::string>>;

// Each test (and each case of a table) makes its own CapturedRun, which
// starts it from a clean run.
class Symbols : public ::testing::Test {
 protected:
  static void Define(Engine& run, const Defs& defs) {
    for (const auto& [name, value] : defs) PutSymbolInTable(run, name, value, run.symbols.plain, "f.vmk", 1);
  }
  static std::string Value(Engine& run, const std::string& name) {
    SymbolEntry* entry = FindSymbol(run, name);
    return entry ? std::string(entry->value) : "<undefined>";
  }
  static void ExpectNoMarks(Engine& run) {
    for (SymbolEntry* e = run.symbols.plain.first; e; e = e->next) EXPECT_EQ(e->inUse, 0) << e->name;
    for (SymbolEntry* e = run.symbols.macro.first; e; e = e->next) EXPECT_EQ(e->inUse, 0) << e->name;
    EXPECT_TRUE(run.resolution.marked.empty());
  }
};

// The one-lookup path may only answer where the full resolution would give
// the same text; everything else is left to GetSymbolValue.
TEST_F(Symbols, PlainSymbolValueAnswersOnlyWhatOneLookupSettles) {
  CapturedRun run;
  Define(run, {{"a", "alpha"}, {"b", "x&a.y"}, {"c", "b"}, {"t", "plain"}});
  PutSymbolInTable(run, "t", "attribute", run.symbols.macro, "f.vmk", 1);
  const struct {
    const char* name;
    const char* value;  // nullptr: left to the full resolution
    bool undefined;
  } cases[] = {
      {"a", "alpha", false},
      {"t", "attribute", false},  // a macro symbol comes first
      {"b", nullptr, false},      // the value holds a reference
      {"c", "b", false},          // a value is not looked up again
      {"&c.", nullptr, false},    // the name holds a reference
      {"zz", nullptr, true},
  };
  for (const auto& c : cases) {
    bool undefined = false;
    run.resolution.giveUp = 1;
    const std::pmr::string* value = PlainSymbolValue(run, c.name, &undefined);
    if (c.value) {
      ASSERT_NE(value, nullptr) << c.name;
      EXPECT_EQ(*value, c.value) << c.name;
    } else {
      EXPECT_EQ(value, nullptr) << c.name;
    }
    EXPECT_EQ(undefined, c.undefined) << c.name;
    EXPECT_EQ(run.resolution.giveUp, 0) << c.name;
  }
  ExpectNoMarks(run);
  run.symbols.macro.Clear();
}

TEST_F(Symbols, NameitDirective) {
  struct Case {
    const char* args;
    int result;
    const char* name;   // the symbol stored (result 1)
    const char* value;  // its value, or the message (result 0)
  } cases[] = {
      {"symbol=Title text='My Book'\n", 1, "Title", "My Book"},
      {"SYMBOL=x TEXT='1'\n", 1, "x", "1"},
      {"symbol=q text='abc'xyz\n", 1, "q", "abc'xy"},
      {"symbol=r text='rest of line\n", 1, "r", "rest of line"},
      {"symbol= text='v' ignored words\n", 1, "", "v"},
      {"symbol=e text=''\n", 1, "e", ""},
      {"symbol=t text='", 1, "t", ""},  // quote alone at the end of a last line
      {"symbol=a-b text='v'\n", 0, "", "<f.vmk:      7> *** ERROR *** Missing 'text=' parameter.  '.nameit' ignored\n"},
      {"symbol=a text=\"v\"\n", 0, "", "<f.vmk:      7> *** ERROR *** Missing 'text=' parameter.  '.nameit' ignored\n"},
      {"symbol=a\n", 0, "", "<f.vmk:      7> *** ERROR *** Missing 'text=' parameter.  '.nameit' ignored\n"},
      {"name=a text='v'\n", 0, "", "<f.vmk:      7> *** ERROR *** Missing 'symbol=' parameter.  '.nameit' ignored\n"},
      {"", 0, "", "<f.vmk:      7> *** ERROR *** Missing 'symbol=' parameter.  '.nameit' ignored\n"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    EXPECT_EQ(SetSymbol(run, c.args, "f.vmk", 7), c.result) << c.args;
    if (c.result) {
      EXPECT_EQ(Value(run, c.name), c.value) << c.args;
      EXPECT_EQ(run.Messages(), "") << c.args;
    } else {
      EXPECT_EQ(run.Messages(), c.value) << c.args;
      EXPECT_EQ(run.symbols.plain.first, nullptr) << c.args;
    }
  }
}

TEST_F(Symbols, RedefinitionReplacesInPlaceAndNamesAreCaseSensitive) {
  CapturedRun run;
  PutSymbolInTable(run, "Title", "from -D", run.symbols.plain, nullptr, 0);
  Define(run, {{"other", "1"}, {"title", "lower"}});
  EXPECT_EQ(SetSymbol(run, "symbol=Title text='My Book'\n", "f.vmk", 2), 1);
  EXPECT_EQ(Value(run, "Title"), "My Book");
  EXPECT_EQ(Value(run, "title"), "lower");
  std::vector<std::string> order;
  for (SymbolEntry* e = run.symbols.plain.first; e; e = e->next) order.emplace_back(e->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Title", "other", "title"}));
  EXPECT_EQ(run.symbols.plain.last->name, "title");
}

TEST_F(Symbols, MacroSymbolsHidePlainOnesAndAreFoundAfterARename) {
  CapturedRun run;
  Define(run, {{"text", "plain"}});
  PutSymbolInTable(run, "text", "attribute", run.symbols.macro, "f.vmk", 1);
  PutSymbolInTable(run, "text", "attribute 2", run.symbols.macro, "f.vmk", 1);
  EXPECT_EQ(run.symbols.macro.first, run.symbols.macro.last) << "one record per name";
  EXPECT_EQ(Value(run, "text"), "attribute 2");
  run.symbols.macro.Rename(run.symbols.macro.first, "renamed");  // as an attribute rename does it
  EXPECT_EQ(Value(run, "renamed"), "attribute 2");
  EXPECT_EQ(Value(run, "text"), "plain");
}

TEST_F(Symbols, Resolution) {
  struct Case {
    Defs defs;
    const char* text;
    int result;
    const char* want;
    const char* messages;
  } cases[] = {
      {{{"ver", "2.1"}}, "ver", 1, "2.1", ""},
      {{{"n", "2"}, {"name2", "Second"}}, "name&n.", 1, "Second", ""},
      {{{"a", "&b. and more"}, {"b", "B"}}, "a", 1, "B and more", ""},
      // A resolved value is looked up as a name once more.
      {{{"a", "&b."}, {"b", "c"}, {"c", "final"}}, "a", 1, "final", ""},
      {{{"e", ""}}, "e", 1, "", ""},
      {{}, "zz", 0, "zz", ""},
      {{}, "&u.", 0, "&u.", "<f.vmk:      3>  Symbol =>u<= not defined. Symbol ignored.\n"},
      {{{"a", "R&D"}}, "a", 1, "R&D",
       "<f.vmk:      3>  Missing ending period on symbol. Symbol ignored.\n"},
      // Nested references need a period each; the inner name is built first.
      {{{"k", "2"}, {"x2", "y"}, {"py", "deep"}}, "p&x&k..", 1, "deep", ""},
      {{{"a", "x&a.y"}}, "a", 1, "x&a.y",
       "<f.vmk:      3> *** ERROR *** Recursive symbol =>a<=. Symbol ignored.\n"
       "<f.vmk:      3>  Symbol =>a<= not defined. Symbol ignored.\n"},
      {{{"a", "&b."}, {"b", "&a."}}, "a", 1, "&a.",
       "<f.vmk:      3> *** ERROR *** Recursive symbol =>a<=. Symbol ignored.\n"
       "<f.vmk:      3>  Symbol =>a<= not defined. Symbol ignored.\n"
       "<f.vmk:      3> *** ERROR *** Recursive symbol =>a<=. Symbol ignored.\n"
       "<f.vmk:      3>  Symbol =>a<= not defined. Symbol ignored.\n"},
      // The lookup phase finds a again after b resolved to its name. Each
      // lookup phase clears the mark of the one before, so a is taken
      // afresh each time: a resolution that never ends, stopped by the
      // budget.
      {{{"a", "&b."}, {"b", "a"}}, "a", 0, "a",
       "<f.vmk:      3> *** ERROR *** Symbol value too long =>a<=. Symbol ignored.\n"},
      // A mark lasts for its own lookup phase only: while B's value is
      // resolved, A (taken by the phase before) is free to be taken again,
      // and it is B that is met again.
      {{{"E", ""}, {"A", "&E.B"}, {"B", "x&A.y"}}, "A", 1, "xBy",
       "<f.vmk:      3> *** ERROR *** Recursive symbol =>B<=. Symbol ignored.\n"},
      {{{"a", "b"}, {"b", "a"}}, "a", 1, "b", ""},  // no reference: one lookup
  };
  for (const Case& c : cases) {
    CapturedRun run;
    run.settings.allow_warnings = 1;
    Define(run, c.defs);
    std::string text = c.text;
    EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 3), c.result) << c.text;
    EXPECT_EQ(text, c.want) << c.text;
    EXPECT_EQ(run.Messages(), c.messages) << c.text;
    ExpectNoMarks(run);
  }
}

TEST_F(Symbols, WarningsNeedTheOption) {
  CapturedRun run;
  Define(run, {{"a", "R&D &nothing."}});
  std::string text = "a";
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 3), 1);
  EXPECT_EQ(text, "R&D &nothing.");
  EXPECT_EQ(run.Messages(), "");
}

// Values that double at every level, and chains longer than the nesting
// limit, end with one error; the text stays as given and the run goes on.
TEST_F(Symbols, RunawayResolutionsGiveUpOnce) {
  struct Case {
    const char* what;
    int levels;
    const char* links;  // value of level i, with %d for level i+1
    const char* last;   // value of the last level
    const char* message;
  } cases[] = {
      {"doubling text", 40, "&s%d.&s%d.", "xyz", "Symbol value too long"},
      {"doubling into nothing", 40, "&s%d.&s%d.", "", "Symbol value too long"},
      {"long chain", 5000, "&s%d.", "end", "Symbol nested too deeply"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    for (int i = 0; i < c.levels; ++i) {
      char value[64];
      snprintf(value, sizeof value, c.links, i + 1, i + 1);
      PutSymbolInTable(run, "s" + std::to_string(i), value, run.symbols.plain, "f.vmk", 1);
    }
    PutSymbolInTable(run, "s" + std::to_string(c.levels), c.last, run.symbols.plain, "f.vmk", 1);
    PutSymbolInTable(run, "fine", "&s" + std::to_string(c.levels) + ".", run.symbols.plain, "f.vmk", 1);

    for (const char* given : {"s0", "x&s0.y"}) {
      std::string text = given;
      EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 9), 0) << c.what;
      EXPECT_NE(run.resolution.giveUp, 0) << c.what;
      EXPECT_EQ(text, given) << c.what;
      ExpectNoMarks(run);
    }
    EXPECT_EQ(run.Messages(), std::string("<f.vmk:      9> *** ERROR *** ") + c.message +
                                   " =>s0<=. Symbol ignored.\n" + "<f.vmk:      9> *** ERROR *** " +
                                   c.message + " =>x&s0.y<=. Symbol ignored.\n")
        << c.what;

    std::string text = "fine";
    EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 9), 1) << c.what;
    EXPECT_EQ(text, c.last) << c.what;
    EXPECT_EQ(run.resolution.giveUp, 0);
  }
}

// A name that ran away is known to run away until a plain symbol changes.
TEST_F(Symbols, RunawayNameStaysRefusedUntilASymbolChanges) {
  CapturedRun run;
  for (int i = 0; i < 40; ++i) {
    std::string next = "&s" + std::to_string(i + 1) + ".";
    PutSymbolInTable(run, "s" + std::to_string(i), next + next, run.symbols.plain, "f.vmk", 1);
  }
  const std::string refused = "<f.vmk:      2> *** ERROR *** Symbol value too long =>s0<=. Symbol ignored.\n";
  for (int time = 0; time < 2; ++time) {
    std::string text = "s0";
    EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 2), 0);
    EXPECT_EQ(text, "s0");
    EXPECT_NE(run.resolution.giveUp, 0);
  }
  EXPECT_EQ(run.Messages(), refused + refused);

  PutSymbolInTable(run, "s3", "ok", run.symbols.plain, "f.vmk", 1);
  std::string text = "s0";
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 2), 1);
  EXPECT_EQ(text, "okokokokokokokok");
}

// What a resolution says is charged to its budget like the text it builds:
// values whose references say a message each, used by values that use them
// many times, once printed gigabytes for one reference. Now one reference
// says at most its budget's worth and then gives up with one error; a
// message not shown costs nothing. The rule alone and the rule with the
// memo say the same.
TEST_F(Symbols, MessagesOfAResolutionAreChargedToItsBudget) {
  auto times = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  struct Case {
    const char* what;
    Defs defs;
    std::string name;
    bool givesUpWithoutWarnings;  // the messages are errors, shown without -W
  } cases[] = {
      {"references without a period", {{"v", times("& ", 1000)}, {"w", times("&v. ", 200)}}, "w", false},
      {"undefined names nested 16 deep", {}, std::string(16, '&') + "X" + std::string(16, '.'), false},
      {"recursive references", {{"s", times("&a.", 1000)}, {"a", "&s."}, {"t", times("&s.", 200)}}, "t", true},
  };
  const std::string error = "Symbol value too long";
  for (const Case& c : cases) {
    for (int16_t warnings : {1, 0}) {
      std::string said[2];
      for (bool memo : {true, false}) {
        CapturedRun run;
        run.settings.allow_warnings = warnings;
        run.settings.memo = memo;
        Define(run, c.defs);
        for (int time = 0; time < 2; ++time) {  // the memo answers the second
          std::string text = c.name;
          const int found = GetSymbolValue(run, text, "f.vmk", 4);
          const bool givesUp = warnings || c.givesUpWithoutWarnings;
          EXPECT_EQ(run.resolution.giveUp != 0, givesUp) << c.what << " -W " << warnings;
          if (givesUp) {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(text, c.name);
          }
          ExpectNoMarks(run);
        }
        said[memo] = run.Messages();
        if (!warnings && !c.givesUpWithoutWarnings) {
          EXPECT_EQ(said[memo], "") << c.what;
          continue;
        }
        // Twice: a budget's worth of messages, the last of them the error.
        const size_t last = said[memo].rfind("<f.vmk:");
        ASSERT_NE(last, std::string::npos) << c.what;
        EXPECT_NE(said[memo].find(error, last), std::string::npos) << c.what;
        EXPECT_LT(said[memo].size(), 2 * (kSymbolTextBudget + 200)) << c.what;
        EXPECT_GT(said[memo].size(), kSymbolTextBudget) << c.what;
      }
      EXPECT_EQ(said[true], said[false]) << c.what << " -W " << warnings;
    }
  }
}

TEST_F(Symbols, LongNamesAndValuesWork) {
  CapturedRun run;
  std::string name(600, 'n');
  std::string value(5000, 'v');
  Define(run, {{name, value}, {"ref", "<&" + name + ".>"}});
  std::string text = "ref";
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 1), 1);
  EXPECT_EQ(text, "<" + value + ">");
}

// The plain symbols' names and values share large blocks with their
// records: a value larger than a block, values that grow on redefinition
// and enough records to fill several blocks must all keep their bytes.
TEST_F(Symbols, RecordsNamesAndValuesSurviveTheBlocksTheyShare) {
  CapturedRun run;
  const std::string huge(3u << 20, 'h');  // larger than the largest block
  PutSymbolInTable(run, "huge", huge, run.symbols.plain, nullptr, 0);
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "long-symbol-name-" + std::to_string(i);
    PutSymbolInTable(run, name, "value " + std::to_string(i), run.symbols.plain, nullptr, 0);
  }
  std::string grown;
  for (int round = 0; round < 12; ++round) {
    grown.append(1u << round, static_cast<char>('a' + round));
    PutSymbolInTable(run, "grows", grown, run.symbols.plain, nullptr, 0);
  }
  EXPECT_EQ(Value(run, "huge"), huge);
  EXPECT_EQ(Value(run, "grows"), grown);
  for (int i = 0; i < 20000; i += 997) {
    EXPECT_EQ(Value(run, "long-symbol-name-" + std::to_string(i)), "value " + std::to_string(i));
  }
  run.symbols.plain.Clear();
  EXPECT_EQ(Value(run, "huge"), "<undefined>");
  PutSymbolInTable(run, "again", "after a clear", run.symbols.plain, nullptr, 0);
  EXPECT_EQ(Value(run, "again"), "after a clear");
}

// A name that no symbol answers to, at any step of its resolution, is
// remembered as such with what it said: asked again, it says the same for a
// fraction of the work, until a symbol changes.
TEST_F(Symbols, UndefinedNamesAreRememberedUntilASymbolChanges) {
  CapturedRun run;
  run.settings.allow_warnings = 1;
  Define(run, {{"other", "o"}});
  // Twelve references nested in each other, none defined: every level
  // tries the references inside its name again, 4 095 resolutions and as
  // many warnings in all (deeper, the warnings would spend the budget).
  const std::string nested = std::string(12, '&') + "X" + std::string(12, '.');
  const std::string given = nested.substr(1, nested.size() - 2);  // as the scanner hands it
  auto resolve = [&](std::string* said, uint64_t* work) {
    const size_t before = run.Messages().size();
    const uint64_t workBefore = run.meter.work;
    std::string text = given;
    EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 3), 0);
    EXPECT_EQ(text, given);
    EXPECT_EQ(run.resolution.giveUp, 0);
    *said = run.Messages().substr(before);
    *work = run.meter.work - workBefore;
  };
  std::string first, second;
  uint64_t firstWork = 0, secondWork = 0;
  resolve(&first, &firstWork);
  resolve(&second, &secondWork);
  const std::string warning = "<f.vmk:      3>  Symbol =>X<= not defined. Symbol ignored.\n";
  size_t count = 0;
  for (size_t at = first.find(warning); at != std::string::npos; at = first.find(warning, at + 1)) ++count;
  EXPECT_EQ(count, 1024u) << "the innermost name is tried at every level";
  EXPECT_EQ(second, first);
  // The second time only says again what the first said.
  EXPECT_LT(secondWork, 2 * second.size());
  EXPECT_LT(firstWork, 4 * first.size());
  ExpectNoMarks(run);

  // Once X is defined the name resolves anew.
  Define(run, {{"X", "other"}});
  std::string text = given;
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 3), 0);
  // "&X." gives o (X gives other, other gives o); the levels around it,
  // each not found as a whole, keep what their later references gave.
  EXPECT_EQ(text, std::string(9, '&') + "o" + std::string(9, '.'));

  // Without -W nothing is said, and the first resolution already learns
  // the names inside as it goes: tens of steps for each of its 23 bytes,
  // not one resolution for each of the 2 047 the rule asks for.
  {
    CapturedRun quiet;  // a fresh run: nothing learned, no -W
    std::string text = given;
    const uint64_t before = quiet.meter.work;
    EXPECT_EQ(GetSymbolValue(quiet, text, "f.vmk", 3), 0);
    EXPECT_LT(quiet.meter.work - before, 64 * given.size());
    EXPECT_EQ(quiet.Messages(), "");
  }
}

// The learned names answer the same at any depth and with any budget left,
// or not at all: a name that fitted when it was learned but does not fit
// where it is met again is resolved afresh, and gives up the same way.
TEST_F(Symbols, LearnedNamesKeepTheDepthLimit) {
  CapturedRun run;
  // Fifteen references nested in each other, undefined: learned at the
  // top, where they fit the depth limit of 250.
  const std::string nested = std::string(15, '&') + "X" + std::string(15, '.');
  std::string text = nested;
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 4), 0);
  EXPECT_EQ(run.resolution.giveUp, 0);
  // The same reference met 241 levels down, at the end of a chain of
  // symbols, goes past the limit.
  PutSymbolInTable(run, "c0", nested, run.symbols.plain, "f.vmk", 1);
  for (int i = 1; i <= 240; ++i) {
    PutSymbolInTable(run, "c" + std::to_string(i), "&c" + std::to_string(i - 1) + ".", run.symbols.plain,
                     "f.vmk", 1);
  }
  text = nested;  // learned afresh after the definitions
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 4), 0);
  text = "c240";
  EXPECT_EQ(GetSymbolValue(run, text, "f.vmk", 5), 0);
  EXPECT_EQ(run.resolution.giveUp, 1);
  EXPECT_EQ(run.Messages(),
            "<f.vmk:      5> *** ERROR *** Symbol nested too deeply =>c240<=. Symbol ignored.\n");
  ExpectNoMarks(run);
}

// A name whose resolution would find nothing (without -W), or whose first
// references nest past the depth limit, is answered in one pass over it in
// single-byte text. With a lead-byte table every name is resolved in full,
// and names of ASCII bytes alone mean the same: so the two must agree on
// the text, the result and every message, with -W and without, for names
// of "&", ".", letters, colons, quotes and blanks (which only the line
// scanner heeds) that some defined names (plain and macro symbols, one
// with a reference in it) answer at some step, and at the
// bounds of the depth and the budget. The same names in a line must also
// come out the same.
TEST_F(Symbols, NamesSettledInOnePassAreSettledAsResolved) {
  std::vector<std::string> names;
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 1200; ++i) {
    std::string name;
    const unsigned length = 1 + next() % 24;
    for (unsigned k = 0; k < length; ++k) name += "&&&..ab:' "[next() % 10];
    names.push_back(name);
  }
  // Nested undefined references: 16 make 65 536 calls, the whole budget,
  // and 17 spend it; a chain of 249 first references stays within the
  // depth limit of 250, and one of 250 reaches it, also with text and
  // other references between them and after them, but not once a period
  // ends one early or the outermost has no end.
  for (int depth : {15, 16, 17, 249, 250, 300}) {
    names.push_back(std::string(depth, '&') + "X" + std::string(depth, '.'));
  }
  std::string spaced, closedEarly;
  for (int i = 0; i < 250; ++i) spaced += "&a&&.";
  names.push_back(spaced + std::string(500, '.'));
  names.push_back("b" + spaced + std::string(499, '.'));
  for (int i = 0; i < 260; ++i) closedEarly += i == 200 ? "&." : "&";
  names.push_back(closedEarly + "X" + std::string(260, '.'));
  names.push_back(std::string(260, '&') + "X" + std::string(259, '.'));
  for (const char* after : {"yyyyyyyyyyyyyyyyyyyy", ".....&&&&&&&&&&&&&&&&&&&&&"}) {
    names.push_back(std::string(250, '&') + "X" + std::string(250, '.') + after);
  }
  names.push_back("&&X..&&Y..");
  names.push_back("&X.&");
  names.push_back("&.");

  struct Outcome {
    int result;
    int giveUp;
    std::string text, messages, line;
  };
  auto resolve = [&](const std::string& name, int warnings, bool leadBytes) {
    auto start = [&](Engine& run) {
      Define(run, {{"a", "A"}, {"ab", ""}, {"b", "&a."}, {"&a.", "at"}, {"b.a", "dot"}});
      PutSymbolInTable(run, "ba", "macro", run.symbols.macro, "f.vmk", 1);
      run.settings.allow_warnings = static_cast<int16_t>(warnings);
      if (leadBytes) {
        run.settings.vectors[0] = 0x81;
        run.settings.vectors[1] = 0x9f;
      }
    };
    Outcome outcome;
    {
      CapturedRun run;
      start(run);
      outcome.text = name;
      outcome.result = GetSymbolValue(run, outcome.text, "f.vmk", 3);
      outcome.giveUp = run.resolution.giveUp;
      outcome.messages = run.Messages();
    }
    {
      CapturedRun run;
      start(run);
      std::string line = "x &" + name + ". y &&" + name + ".. z";
      CheckForMacrosAndSymbols(run, line, "f.vmk", 3);
      outcome.line = run.Output();
      outcome.messages += run.Messages();
    }
    return outcome;
  };
  for (const std::string& name : names) {
    for (int warnings : {0, 1}) {
      const Outcome quick = resolve(name, warnings, false);
      const Outcome full = resolve(name, warnings, true);
      EXPECT_EQ(quick.result, full.result) << name << " -W " << warnings;
      EXPECT_EQ(quick.giveUp, full.giveUp) << name << " -W " << warnings;
      EXPECT_EQ(quick.text, full.text) << name << " -W " << warnings;
      EXPECT_EQ(quick.messages, full.messages) << name << " -W " << warnings;
      EXPECT_EQ(quick.line, full.line) << name << " -W " << warnings;
    }
  }
}

// Attribute renames by ".gs attval" may give two macro symbols one name;
// the first in list order is the one found, and renaming it away uncovers
// the next. The same whether the list is short (searched from its head) or
// long enough to be indexed.
TEST_F(Symbols, RenamedMacroSymbolsKeepListOrder) {
  for (int padding : {0, 20}) {
    SCOPED_TRACE(padding);
    CapturedRun run;
    for (int i = 0; i < padding; ++i) {
      PutSymbolInTable(run, "p" + std::to_string(i), "pad", run.symbols.macro, "f.vmk", 1);
    }
    PutSymbolInTable(run, "title", "first", run.symbols.macro, "f.vmk", 1);
    PutSymbolInTable(run, "TITLE", "second", run.symbols.macro, "f.vmk", 1);
    PutSymbolInTable(run, "Title", "third", run.symbols.macro, "f.vmk", 1);
    EXPECT_EQ(run.symbols.macro.indexed, padding > 0);
    SymbolEntry* first = FindSymbol(run, "title");
    SymbolEntry* second = FindSymbol(run, "TITLE");
    SymbolEntry* third = FindSymbol(run, "Title");
    ASSERT_TRUE(first && second && third);
    const struct {
      SymbolEntry* entry;
      const char* to;
      const char* found;  // then the value found under TITLE
    } steps[] = {
        {first, "TITLE", "first"},   // two of that name: the earlier wins
        {third, "TITLE", "first"},   // a later one stays behind
        {first, "lower", "second"},  // the next in list order comes forward
        {second, "other", "third"},
        {third, "gone", "<undefined>"},
        {first, "TITLE", "first"},
    };
    for (const auto& step : steps) {
      run.symbols.macro.Rename(step.entry, step.to);
      EXPECT_EQ(Value(run, "TITLE"), step.found) << step.to;
    }
    EXPECT_EQ(FindSymbol(run, "lower"), nullptr);
    EXPECT_EQ(FindSymbol(run, "other"), second);
    EXPECT_EQ(FindSymbol(run, "gone"), third);
    // A value stored under a name goes to the first record of that name.
    PutSymbolInTable(run, "TITLE", "replaced", run.symbols.macro, "f.vmk", 1);
    EXPECT_EQ(std::string(first->value), "replaced");
    run.symbols.macro.Clear();
    EXPECT_EQ(Value(run, "TITLE"), "<undefined>");
  }
}

}  // namespace
}  // namespace scrivel
