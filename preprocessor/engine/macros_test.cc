#include "engine/macros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/test_support.h"

namespace scrivel {
namespace {

// Defines a macro the way the line loop does: ".dm NAME on", the body lines,
// ".dm off".
MacroEntry* Define(Engine& run, const char* name, const std::vector<std::string>& body) {
  int16_t defining = 0;
  std::string args = std::string(name) + " on\n";
  EXPECT_EQ(ProcessMacro(run, args.c_str(), &defining, "m.scr", 1), 1);
  MacroEntry* macro = run.macros.current;
  for (const std::string& text : body) AddLineToMacro(run, text.c_str(), "m.scr", 2);
  EXPECT_EQ(ProcessMacro(run, "off\n", &defining, "m.scr", 3), 1);
  return macro;
}

struct DmCase {
  const char* args;        // text after ".dm "
  int result;
  int16_t definingAfter;   // starting from an open definition of OPEN
  const char* newMacro;    // name of a macro created, or nullptr
};

TEST(ProcessMacroTest, WordTests) {
  const DmCase cases[] = {
      {"box on\n", 1, 1, "BOX"},
      {"Box ON\n", 1, 1, "BOX"},
      {"x only\n", 1, 1, "X"},  // only the first two letters count
      {"off\n", 1, 0, nullptr},
      {"OFF\n", 1, 0, nullptr},
      {"Off\n", 1, 0, nullptr},
      {"offset on\n", 1, 0, nullptr},  // first word begins with "off"
      {"off on\n", 1, 0, nullptr},     // closing wins over the action word
      {"x\n", 0, 1, nullptr},
      {"x off\n", 0, 1, nullptr},
      {"of on\n", 1, 1, "OF"},
      {"\n", 0, 1, nullptr},
  };
  for (const DmCase& c : cases) {
    SCOPED_TRACE(c.args);
    CapturedRun run;
    int16_t defining = 0;
    ASSERT_EQ(ProcessMacro(run, "open on\n", &defining, "a.scr", 7), 1);
    MacroEntry* open = run.macros.current;
    ASSERT_NE(open, nullptr);

    EXPECT_EQ(ProcessMacro(run, c.args, &defining, "a.scr", 9), c.result);
    EXPECT_EQ(defining, c.definingAfter);
    if (c.newMacro) {
      ASSERT_NE(run.macros.current, open);
      ASSERT_NE(run.macros.current, nullptr);
      EXPECT_EQ(run.macros.current->name, c.newMacro);
      EXPECT_EQ(run.macros.list.last, run.macros.current);
    } else if (c.result == 0) {
      // A rejected ".dm" leaves the open definition as it was.
      EXPECT_EQ(run.macros.current, open);
      EXPECT_EQ(run.macros.list.first, run.macros.list.last);
    } else {
      EXPECT_EQ(run.macros.current, nullptr);
    }
    EXPECT_EQ(run.Messages(),
              c.result ? ""
                       : "<a.scr:      9> *** ERROR *** Action not 'ON' or 'OFF'.  "
                         "'.dm' ignored\n");
  }
}

TEST(ProcessMacroTest, OffWithoutDefinitionIsSilent) {
  CapturedRun run;
  int16_t defining = 0;
  EXPECT_EQ(ProcessMacro(run, "off\n", &defining, "a.scr", 1), 1);
  EXPECT_EQ(defining, 0);
  EXPECT_EQ(run.Messages(), "");
}

TEST(MacroTableTest, BodyLinesStoredExactlyAsRead) {
  CapturedRun run;
  const std::vector<std::string> body = {"  [\n", ".im other.scr\n", "&*1.\n", "]"};
  MacroEntry* box = Define(run, "box", body);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name, "BOX");
  EXPECT_EQ(box->lines, body);
  EXPECT_EQ(box->inUse, 0);
  EXPECT_EQ(run.macros.current, nullptr);

  // Lines arriving after the definition closed go nowhere.
  AddLineToMacro(run, "stray\n", "m.scr", 9);
  EXPECT_EQ(box->lines, body);
}

TEST(MacroTableTest, FindIgnoresCaseAndKeepsFirstDefinition) {
  CapturedRun run;
  MacroEntry* first = Define(run, "box", {"one\n"});
  MacroEntry* second = Define(run, "BOX", {"two\n"});
  ASSERT_NE(first, second);
  EXPECT_EQ(run.macros.list.first, first);
  EXPECT_EQ(run.macros.list.last, second);
  EXPECT_EQ(first->next, second);

  for (const char* name : {"box", "Box", "BOX", "bOx"}) {
    EXPECT_EQ(FindMacro(run, name), first) << name;
  }
  EXPECT_EQ(FindMacro(run, "boxes"), nullptr);
  EXPECT_EQ(FindMacro(run, "bo"), nullptr);
  EXPECT_EQ(FindMacro(run, ""), nullptr);
}

TEST(ReplaceMacroNameTest, RenamesStartAndEndMacros) {
  CapturedRun run;
  MacroEntry* hdr = Define(run, "hdr", {"<h>\n"});
  MacroEntry* ehdr = Define(run, "ehdr", {"</h>\n"});

  EXPECT_NE(ReplaceMacroName(run, "title hdr ehdr\n", "a.scr", 4), 0);
  EXPECT_EQ(hdr->name, "TITLE");
  EXPECT_EQ(ehdr->name, "ETITLE");
  EXPECT_EQ(FindMacro(run, "title"), hdr);
  EXPECT_EQ(FindMacro(run, "etitle"), ehdr);
  EXPECT_EQ(FindMacro(run, "hdr"), nullptr);
  EXPECT_EQ(FindMacro(run, "ehdr"), nullptr);
  // The records keep their bodies and their places in the list.
  EXPECT_EQ(run.macros.list.first, hdr);
  EXPECT_EQ(hdr->next, ehdr);
  EXPECT_EQ(hdr->lines, std::vector<std::string>{"<h>\n"});

  // The two-name form renames one macro.
  EXPECT_NE(ReplaceMacroName(run, "Head title\n", "a.scr", 5), 0);
  EXPECT_EQ(hdr->name, "HEAD");
  EXPECT_EQ(ehdr->name, "ETITLE");
  EXPECT_EQ(run.Messages(), "");
}

// The scanner asks MayBeMacro before it copies and looks up a tag, so a
// "no" must never hide a macro: not in another case, not after a rename to
// a name that begins with another letter.
TEST(MacroTableTest, MayBeMacroNeverRejectsAMacroName) {
  CapturedRun run;
  EXPECT_FALSE(MayBeMacro(run, "p."));  // no macros at all
  Define(run, "hdr", {"<h>\n"});
  Define(run, "ehdr", {"</h>\n"});
  for (const char* text : {"hdr.", "HDR x.", "Hdr\ty.", "ehdr."}) EXPECT_TRUE(MayBeMacro(run, text)) << text;
  for (const char* text : {"p.", "link reftype=hd.", "\thdr."}) EXPECT_FALSE(MayBeMacro(run, text)) << text;

  ASSERT_NE(ReplaceMacroName(run, "title hdr ehdr\n", "a.scr", 4), 0);
  for (const char* text : {"title.", "Title x.", "etitle."}) EXPECT_TRUE(MayBeMacro(run, text)) << text;
}

TEST(ReplaceMacroNameTest, MissingMacrosAreReported) {
  CapturedRun run;
  MacroEntry* hdr = Define(run, "hdr", {"<h>\n"});

  EXPECT_EQ(ReplaceMacroName(run, "title nosuch\n", "a.scr", 12), 0);
  EXPECT_EQ(hdr->name, "HDR");
  EXPECT_EQ(run.Messages(),
            "<a.scr:     12> *** ERROR *** Cannot find macro nosuch to change name\n");

  // The first rename stays done when the end macro is missing.
  EXPECT_EQ(ReplaceMacroName(run, "title hdr Nosuch\n", "a.scr", 13), 0);
  EXPECT_EQ(hdr->name, "TITLE");
  EXPECT_EQ(FindMacro(run, "title"), hdr);
  EXPECT_EQ(run.Messages(),
            "<a.scr:     12> *** ERROR *** Cannot find macro nosuch to change name\n"
            "<a.scr:     13> *** ERROR *** Cannot find macro Nosuch to change name\n");

  // ".aa" with no words at all names an empty macro.
  EXPECT_EQ(ReplaceMacroName(run, "\n", "a.scr", 14), 0);
}

TEST(ReplaceMacroNameTest, IndexFollowsRenamesOfRepeatedNames) {
  CapturedRun run;
  MacroEntry* first = Define(run, "box", {"one\n"});
  MacroEntry* second = Define(run, "box", {"two\n"});
  MacroEntry* other = Define(run, "list", {"three\n"});

  // Renaming the definition in force uncovers the later one of that name.
  ASSERT_NE(ReplaceMacroName(run, "frame box\n", "a.scr", 1), 0);
  EXPECT_EQ(FindMacro(run, "frame"), first);
  EXPECT_EQ(FindMacro(run, "box"), second);

  // A rename onto a name already in force earlier in the list is never
  // found under that name: the earlier macro keeps it.
  ASSERT_NE(ReplaceMacroName(run, "frame list\n", "a.scr", 2), 0);
  EXPECT_EQ(other->name, "FRAME");
  EXPECT_EQ(FindMacro(run, "frame"), first);
  EXPECT_EQ(FindMacro(run, "list"), nullptr);

  // Moving the first one away hands the name to the renamed list macro.
  ASSERT_NE(ReplaceMacroName(run, "outer frame\n", "a.scr", 3), 0);
  EXPECT_EQ(FindMacro(run, "outer"), first);
  EXPECT_EQ(FindMacro(run, "frame"), other);
}

// Every macro of a name stays in line behind the first in list order,
// whichever way renames move them.
TEST(ReplaceMacroNameTest, NamesFollowListOrderAcrossRenames) {
  CapturedRun run;
  MacroEntry* a0 = Define(run, "a", {"a0\n"});
  MacroEntry* b1 = Define(run, "b", {"b1\n"});
  MacroEntry* a2 = Define(run, "a", {"a2\n"});
  MacroEntry* b3 = Define(run, "b", {"b3\n"});
  const struct {
    const char* args;
    MacroEntry* a;  // then in force under each name
    MacroEntry* b;
    MacroEntry* c;
  } steps[] = {
      {"b a\n", a2, a0, nullptr},  // a0 goes ahead of b1
      {"c b\n", a2, b1, a0},       // and away again: b1 comes forward
      {"a c\n", a0, b1, nullptr},  // back ahead of a2
      {"c b\n", a0, b3, b1},
      {"c a\n", a2, b3, a0},       // onto c, ahead of b1
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args);
    ASSERT_NE(ReplaceMacroName(run, step.args, "a.scr", 1), 0);
    EXPECT_EQ(FindMacro(run, "a"), step.a);
    EXPECT_EQ(FindMacro(run, "b"), step.b);
    EXPECT_EQ(FindMacro(run, "c"), step.c);
  }
  EXPECT_EQ(run.Messages(), "");
}

// A rename costs the same however many macros there are: no walk of the
// list, and the upper-casing of a first letter is worked out once.
TEST(ReplaceMacroNameTest, ARenameDoesNotWalkTheMacros) {
  auto renameWork = [](int macros) {
    CapturedRun run;
    for (int i = 0; i < macros; ++i) Define(run, ("m" + std::to_string(i)).c_str(), {"x\n"});
    Define(run, "m0", {"again\n"});  // a later one of a name, waiting behind it
    const uint64_t before = run.meter.work;
    for (int i = 0; i < 100; ++i) {
      const std::string args = "r" + std::to_string(i) + " m" + std::to_string(i) + "\n";
      EXPECT_NE(ReplaceMacroName(run, args.c_str(), "a.scr", 1), 0);
    }
    return run.meter.work - before;
  };
  const uint64_t few = renameWork(100);
  const uint64_t many = renameWork(20000);
  EXPECT_LT(many, few + few / 2) << few << " steps for 100 renames among 100 macros";
}

}  // namespace
}  // namespace scrivel
