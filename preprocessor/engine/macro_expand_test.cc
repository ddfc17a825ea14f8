#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/macro_expand.h"
#include "engine/macros.h"
#include "engine/scanner.h"
#include "engine/symbols.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

MacroEntry* Define(Engine& run, const std::string& name, const std::vector<std::string>& body) {
  int16_t defining = 0;
  std::string args = name + " on\n";
  EXPECT_EQ(ProcessMacro(run, args.c_str(), &defining, "m.scr", 1), 1);
  MacroEntry* macro = run.macros.current;
  for (const std::string& text : body) AddLineToMacro(run, text.c_str(), "m.scr", 2);
  EXPECT_EQ(ProcessMacro(run, "off\n", &defining, "m.scr", 3), 1);
  return macro;
}

// Runs one source line through the scanner, as the line loop does.
void Scan(Engine& run, const std::string& text, long line = 5) {
  CheckForMacrosAndSymbols(run, text, "doc.scr", line);
}

// Between expansions no attribute survives and no macro is marked busy.
void ExpectQuiet(Engine& run) {
  EXPECT_EQ(run.symbols.macro.first, nullptr);
  EXPECT_EQ(run.macros.depth, 0);
  for (MacroEntry* entry = run.macros.list.first; entry; entry = entry->next) {
    EXPECT_EQ(entry->inUse, 0) << entry->name;
  }
}

struct AttrCase {
  const char* attributes;  // as the scanner passes them (nullptr: none)
  const char* output;      // of the probe body below
};

// The probe shows every attribute it can: an undefined one stays as written.
const char kProbe[] = "[&t.][&n.][&*.][&*1.][&*2.][&*3.]\n";

TEST(ConvertMacroTest, AttributesBecomeMacroSymbols) {
  const AttrCase cases[] = {
      {"t='a b' n=5 p q", "[a b][5][t='a b' n=5 p q][p][q][&*3.]"},
      {"'a b' c", "[&t.][&n.]['a b' c]['a b'][c][&*3.]"},
      // The tokenizer splits at operator characters.
      {"a+b", "[&t.][&n.][a+b][a][+][b]"},
      // Only named attributes: no "*".
      {"t=x n=\"q r\"", "[x][\"q r\"][&*.][&*1.][&*2.][&*3.]"},
      {"t='x'y", "[x][&n.][&*.][&*1.][&*2.][&*3.]"},
      // "*" is the attribute text as passed, leading blank included.
      {" p", "[&t.][&n.][ p][p][&*2.][&*3.]"},
      // A repeated name keeps its last value.
      {"n=1 n=2", "[&t.][2][&*.][&*1.][&*2.][&*3.]"},
      // A value may refer to an attribute stored before it.
      {"t=in n=&t.", "[in][in][&*.][&*1.][&*2.][&*3.]"},
      {"", "[&t.][&n.][&*.][&*1.][&*2.][&*3.]"},
      {nullptr, "[&t.][&n.][&*.][&*1.][&*2.][&*3.]"},
  };
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(c.attributes ? c.attributes : "(none)");
    CapturedRun run;
    MacroEntry* probe = Define(run, "probe", {kProbe});
    ConvertMacro(run, probe, c.attributes, "doc.scr", 5);
    EXPECT_EQ(run.Output(), c.output);
    EXPECT_EQ(run.Messages(), "");
    ExpectQuiet(run);
  }
}

struct StripCase {
  const char* attribute;
  const char* name;   // stored name, or nullptr when nothing is stored
  const char* value;
  const char* message;
};

TEST(StripMacroSymbolTest, NamedAttributeValues) {
  const StripCase cases[] = {
      {"Title=x", "Title", "x", ""},
      {"t='a b'", "t", "a b", ""},
      {"t='x'y", "t", "x", ""},
      {"t=''", "t", "", ""},
      {"t=\"x y\"", "t", "\"x y\"", ""},
      {"k=a=b", "k", "a=b", ""},
      {"k=", "k", "", ""},
      {"=v", "", "v", ""},
      {"n=&v.", "n", "7", ""},
      {"n=&v.tail", "n", "7", ""},
      {"t='abc", nullptr, nullptr,
       "<doc.scr:     42> *** ERROR *** Missing end quote on macro symbol. Symbol ignored.\n"},
      {"n=&v", nullptr, nullptr,
       "<doc.scr:     42>  Missing ending period on macro tag symbol. Symbol ignored.\n"},
      {"n=&w.", nullptr, nullptr,
       "<doc.scr:     42>  Symbol =>w<= on macro tag not defined. Symbol ignored.\n"},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.attribute);
    CapturedRun run;
    run.settings.allow_warnings = 1;
    PutSymbolInTable(run, "v", "7", run.symbols.plain, "doc.scr", 1);
    StripMacroSymbol(run, c.attribute, "doc.scr", 42);
    if (c.name) {
      ASSERT_NE(run.symbols.macro.first, nullptr);
      EXPECT_EQ(run.symbols.macro.first->name, c.name);
      EXPECT_EQ(run.symbols.macro.first->value, c.value);
      EXPECT_EQ(run.symbols.macro.first->next, nullptr);
    } else {
      EXPECT_EQ(run.symbols.macro.first, nullptr);
    }
    EXPECT_EQ(run.Messages(), c.message);
  }
}

TEST(StripMacroSymbolTest, WarningsNeedTheOption) {
  CapturedRun run;
  StripMacroSymbol(run, "n=&v", "doc.scr", 1);
  StripMacroSymbol(run, "n=&w.", "doc.scr", 2);
  EXPECT_EQ(run.symbols.macro.first, nullptr);
  EXPECT_EQ(run.Messages(), "");
}

struct BodyCase {
  const char* what;
  std::vector<std::string> body;  // of the macro m
  const char* line;               // the calling line
  const char* output;
};

TEST(ConvertMacroTest, BodyLines) {
  const BodyCase cases[] = {
      {"the text after the reference continues the last line",
       {"[\n", "&*1.\n", "]\n"}, "a :m x. b\n", "a [\nx\n] b\n"},
      {"an empty body makes the reference vanish", {}, "a :m x. b\n", "a  b\n"},
      {"a last line without line end still loses its last character",
       {"one\n", "ab"}, ":m.x\n", "one\nax\n"},
      {"a .gs attval line is not written, so every written line keeps its end",
       {"&t.\n", ".gs attval t\n"}, ":m t='T'.\n", "T\n\n"},
      {"attval renames the attribute to its upper-case name",
       {".GS ATTVAL title\n", "&TITLE.|&title.\n"}, ":m title='T'.\n", "T|&title.\n"},
      {"without attval the upper-case name is not found",
       {"&TITLE.\n"}, ":m title='T'.\n", "&TITLE.\n"},
      {"attval renames several names, and only names that match exactly",
       {".gs attval a Bb x\n", "&A.&B.&bB.&BB.\n"}, ":m a=1 b=2 bB=3.\n", "1&B.3&BB.\n"},
      {"attval renames the first match, which then hides a later one of that name",
       {".gs attval a\n", "&A.\n"}, ":m a=1 A=2.\n", "1\n"},
      {"attval with nothing after it is text",
       {".gs attval\n", "x\n"}, ":m.\n", ".gs attval\nx\n"},
      {"directive lines of a body are written as text, references replaced",
       {".nameit symbol=a text='&*1.'\n", ".im &*1..scr\n"}, ":m f.\n",
       ".nameit symbol=a text='f'\n.im f.scr\n"},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedRun run;
    Define(run, "m", c.body);
    Scan(run, c.line);
    EXPECT_EQ(run.Output(), c.output);
    EXPECT_EQ(run.Messages(), "");
    ExpectQuiet(run);
  }
}

TEST(ConvertMacroTest, AttvalLeavesDoubleByteCharactersWhole) {
  CapturedRun run;
  const unsigned char table[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  std::copy(std::begin(table), std::end(table), run.settings.vectors);
  // 0x82 0x61 is one character whose trail byte is the code of "a".
  Define(run, "m", {".gs attval \x82\x61" "b\n", "&\x82\x61" "B.|&\x82\x41" "B.\n"});
  Scan(run, ":m \x82\x61" "b=v.\n");
  EXPECT_EQ(run.Output(), "v|&\x82\x41" "B.\n");
}

TEST(ConvertMacroTest, NestedExpansionEmptiesTheOuterAttributes) {
  CapturedRun run;
  Define(run, "inner", {"(&*1.|&v.)\n"});
  Define(run, "outer", {"[&*1.|&v.]\n", ":inner y.\n", "[&*1.|&v.]\n"});
  PutSymbolInTable(run, "v", "plain", run.symbols.plain, "doc.scr", 1);
  Scan(run, ":outer x v=attr.\n");
  // The inner reference adds its attributes to the outer ones (its *1
  // replaces the outer *1, the outer v still hides the plain v); when it
  // ends it takes them all away.
  EXPECT_EQ(run.Output(), "[x|attr]\n(y|attr)\n[&*1.|plain]\n");
  ExpectQuiet(run);
}

TEST(ConvertMacroTest, SelfReferenceIsReportedForEachReference) {
  CapturedRun run;
  Define(run, "self", {"x:self a.y\n", "z:Self.\n"});
  Scan(run, "<:self.>\n", 8);
  EXPECT_EQ(run.Output(), "<xy\nz>\n");
  EXPECT_EQ(run.Messages(),
            "<doc.scr:      8> *** ERROR *** Recursive macro =>SELF<=. Macro ignored.\n"
            "<doc.scr:      8> *** ERROR *** Recursive macro =>SELF<=. Macro ignored.\n");
  ExpectQuiet(run);

  // The mark is gone once the expansion ends: the macro expands again.
  Scan(run, ":self.\n", 9);
  EXPECT_EQ(run.Output(), "<xy\nz>\nxy\nz\n");
}

TEST(ConvertMacroTest, IndirectRecursionAndDepthLimit) {
  CapturedRun run;
  Define(run, "a", {"<:b.>\n"});
  Define(run, "b", {"{:a.}\n"});
  Scan(run, ":a.\n", 3);
  EXPECT_EQ(run.Output(), "<{}>\n");
  EXPECT_EQ(run.Messages(),
            "<doc.scr:      3> *** ERROR *** Recursive macro =>A<=. Macro ignored.\n");
  ExpectQuiet(run);
}

TEST(ConvertMacroTest, DeepNestingOfDistinctMacrosIsCutOff) {
  CapturedRun run;
  // m0 calls m1, which calls m2, ... up to m149: a chain of distinct macros.
  constexpr int kChain = 150;
  for (int i = 0; i < kChain; ++i) {
    Define(run, "m" + std::to_string(i), {"-:m" + std::to_string(i + 1) + ".\n"});
  }
  Scan(run, ":m0.\n", 4);
  // A hundred expansions nest; the hundred-and-first reference is refused.
  EXPECT_EQ(run.Output(), std::string(100, '-') + "\n");
  EXPECT_EQ(run.Messages(),
            "<doc.scr:      4> *** ERROR *** Macros nested too deeply =>M100<=. Macro ignored.\n");
  ExpectQuiet(run);

  // Entering the chain further down reaches its end, which is no macro.
  Scan(run, ":m60.\n", 5);
  EXPECT_EQ(run.Output(),
            std::string(100, '-') + "\n" + std::string(90, '-') + ":m150.\n");
}

}  // namespace
}  // namespace scrivel
