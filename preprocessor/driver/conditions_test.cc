#include "driver/conditions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/symbols.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

// A is defined as "0", B as the empty text, C as "yes"; D and E are not.
void DefineSymbols(Engine& run) {
  PutSymbolInTable(run, "A", "0", run.symbols.plain, nullptr, 0);
  PutSymbolInTable(run, "B", "", run.symbols.plain, nullptr, 0);
  PutSymbolInTable(run, "C", "yes", run.symbols.plain, nullptr, 0);
}

class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override { DefineSymbols(run); }
  CapturedRun run;
};

TEST_F(ConditionTest, DetermineCondition) {
  struct Case {
    const char* condition;
    int holds;
  } cases[] = {
      {"A", 1},  // only whether a name is defined counts
      {"B", 1},         {"D", 0},         {"a", 0},  // names are case-sensitive
      {"not D", 1},     {"NOT A", 0},     {"not not D", 1},
      {"D or B", 1},    {"D OR E", 0},    {"A or", 1},
      {"A B", 1},       {"A D", 0},
      // Names side by side bind tighter than "or".
      {"A D or C", 1},  {"D or A D", 0},  {"D or A C", 1},  {"A or D E", 1},
      {"not D C", 1},   {"not A or not D", 1},
      {"A+B", 0},  // "+" is a name of its own, and not defined
      {"", 0},          {"not", 0},       {"or", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetermineCondition(run, c.condition, "doc.vm", 4), c.holds) << c.condition;
  }
  EXPECT_EQ(run.Messages(), "");
}

TEST_F(ConditionTest, TrueResultBeforeOrLooksNoFurtherNameUp) {
  run.settings.allow_warnings = 1;
  EXPECT_EQ(DetermineCondition(run, "A or x&zz.", "doc.vm", 4), 1);
  EXPECT_EQ(run.Messages(), "");
  EXPECT_EQ(DetermineCondition(run, "D or x&zz.", "doc.vm", 4), 0);
  EXPECT_EQ(run.Messages(), "<doc.vm:      4>  Symbol =>zz<= not defined. Symbol ignored.\n");
}

TEST(Conditions, When) {
  struct Case {
    const char* text;
    int16_t deleting_before;
    int result;
    int16_t deleting_after;
    const char* message;  // after the prefix
  } cases[] = {
      {"'A' INSERT", 1, 1, 0, ""},
      {"'A' DELETE", 0, 1, 1, ""},
      {"'D or B' DELETE\n", 0, 1, 1, ""},
      {"'not D' insert", 1, 1, 0, ""},
      {"  'A'   deleteTHEM too", 0, 1, 1, ""},
      {"text before 'D' DELETE", 1, 1, 0, ""},
      {"'C'INSERT", 1, 1, 0, ""},
      {"A INSERT", 1, 0, 1, " *** ERROR *** Condition not specified or not in quotes. '.when' ignored\n"},
      {"'A INSERT\n", 0, 0, 0, " *** ERROR *** Missing closing quote. '.when' ignored\n"},
      {"'A' KEEP", 1, 0, 1, " *** ERROR *** Action not INSERT or DELETE. '.when' ignored\n"},
      {"'A' INSER", 0, 0, 0, " *** ERROR *** Action not INSERT or DELETE. '.when' ignored\n"},
      {"'A'", 0, 0, 0, " *** ERROR *** Action not INSERT or DELETE. '.when' ignored\n"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    DefineSymbols(run);
    int16_t deleting = c.deleting_before;
    EXPECT_EQ(StartCondition(run, c.text, &deleting, "doc.vm", 12), c.result) << c.text;
    EXPECT_EQ(deleting, c.deleting_after) << c.text;
    std::string want = *c.message ? std::string("<doc.vm:     12>") + c.message : "";
    EXPECT_EQ(run.Messages(), want) << c.text;
  }
}

// One step of a run of ".when" and ".config" directives in one file, with
// the flags and the open sections expected after it.
struct Step {
  char directive;  // 'w' .when, 'c' .config
  const char* text;
  int result;
  int16_t deleting;
  int16_t when_disabled;
  const char* message = "";
};

void RunSteps(const char* title, const std::vector<Step>& steps) {
  CapturedRun run;
  DefineSymbols(run);
  int16_t deleting = 0;
  int16_t when_disabled = 0;
  long line = 0;
  size_t seen = 0;  // messages of the earlier steps
  for (const Step& s : steps) {
    ++line;
    const int result = s.directive == 'w'
                           ? StartCondition(run, s.text, &deleting, "doc.vm", line)
                           : StartStopCondSection(run, s.text, &when_disabled, &deleting, "doc.vm", line);
    const std::string where = std::string(title) + ", line " + std::to_string(line) + ": " + s.text;
    EXPECT_EQ(result, s.result) << where;
    EXPECT_EQ(deleting, s.deleting) << where;
    EXPECT_EQ(when_disabled, s.when_disabled) << where;
    char prefix[32];
    snprintf(prefix, sizeof prefix, "<doc.vm:%7ld>", line);
    const std::string all = run.Messages();
    EXPECT_EQ(all.substr(seen), *s.message ? prefix + std::string(s.message) : "") << where;
    seen = all.size();
  }
}

TEST(ConfigSections, StateTable) {
  // A deleting section, a section opened inside it, and both closed.
  RunSteps("nested", {
                         {'c', "SecA ON", 1, 0, 0},
                         {'w', "'D' INSERT", 1, 1, 0},
                         {'c', "SecB on\n", 1, 1, 1},  // opened while deleting: state 3
                         {'c', "SecB OFF", 1, 1, 0},   // SecA deletes again
                         {'c', "SecA off", 1, 0, 0},
                     });
  // A deletion begun outside all sections ends with the outermost section.
  RunSteps("outermost", {
                            {'w', "'A' DELETE", 1, 1, 0},
                            {'c', "SecA ON", 1, 1, 1},
                            {'c', "SecB ONE", 1, 1, 1},  // "ON" begins the action
                            {'c', "SecB OFF", 1, 1, 1},  // back to SecA's state 3
                            {'c', "SecA OFF", 1, 0, 0},
                        });
  // Closing a section brings back a keeping ".when" of the enclosing one.
  RunSteps("keep", {
                       {'c', "SecA ON", 1, 0, 0},
                       {'w', "'A' INSERT", 1, 0, 0},
                       {'c', "SecB ON", 1, 0, 0},
                       {'w', "'A' DELETE", 1, 1, 0},
                       {'c', "SecB OFF", 1, 0, 0},
                       {'c', "SecA OFF", 1, 0, 0},
                   });
}

TEST(ConfigSections, Errors) {
  RunSteps("errors",
           {
               {'c', "SecA", 0, 0, 0, " *** ERROR *** Name or Action not specified.  '.config' ignored\n"},
               {'c', "", 0, 0, 0, " *** ERROR *** Name or Action not specified.  '.config' ignored\n"},
               {'c', "SecA MAYBE", 0, 0, 0, " *** ERROR *** Action not 'ON' or 'OFF'.  '.config' ignored\n"},
               {'c', "SecA OF", 0, 0, 0, " *** ERROR *** Action not 'ON' or 'OFF'.  '.config' ignored\n"},
               {'c', "SecA OFF", 0, 0, 0,
                " *** ERROR *** Missing '.config  off' before '.config SecA off'. '.config' ignored\n"},
               {'c', "SecA ON", 1, 0, 0},
               {'w', "'D' INSERT", 1, 1, 0},
               {'c', "SecB OFF", 0, 1, 0,
                " *** ERROR *** Missing '.config SecA off' before '.config SecB off'. '.config' ignored\n"},
               {'c', "seca OFF", 0, 1, 0,
                " *** ERROR *** Missing '.config SecA off' before '.config seca off'. '.config' ignored\n"},
               {'c', "SecA OFF", 1, 0, 0},
           });
}

TEST(ConfigSections, TwentyNestAndTheTwentyFirstIsRefused) {
  std::vector<Step> steps;
  std::vector<std::string> texts;
  for (int i = 1; i <= 21; ++i) texts.push_back("S" + std::to_string(i) + " ON");
  for (int i = 0; i < 20; ++i) steps.push_back({'c', texts[i].c_str(), 1, 0, 0});
  steps.push_back({'c', texts[20].c_str(), 0, 0, 0,
                   " *** ERROR *** Too many nested configs.  '.config' ignored\n"});
  steps.push_back({'c', "S20 OFF", 1, 0, 0});
  steps.push_back({'c', "S21 ON", 1, 0, 0});
  RunSteps("twenty", steps);
}

TEST(ConfigSections, StackIsSharedByFilesButFlagsAreNot) {
  CapturedRun run;
  int16_t outer_deleting = 0, outer_disabled = 0;
  int16_t inner_deleting = 0, inner_disabled = 0;
  ASSERT_EQ(StartStopCondSection(run, "SecA ON", &outer_disabled, &outer_deleting, "main.vm", 1), 1);
  ASSERT_EQ(StartCondition(run, "'D' INSERT", &outer_deleting, "main.vm", 2), 1);
  // An imbedded file opens and closes its own section; closing it restores
  // SecA's deletion in the imbedded file's flags.
  ASSERT_EQ(StartStopCondSection(run, "SecB ON", &inner_disabled, &inner_deleting, "part.vm", 1), 1);
  EXPECT_EQ(inner_disabled, 0);
  ASSERT_EQ(StartStopCondSection(run, "SecB OFF", &inner_disabled, &inner_deleting, "part.vm", 2), 1);
  EXPECT_EQ(inner_deleting, 1);
  EXPECT_EQ(run.conditions.current_config, 1);
  EXPECT_EQ(run.conditions.config_action[0], ConfigAction::kDelete);
}

}  // namespace
}  // namespace scrivel
