#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/macros.h"
#include "engine/symbols.h"
#include "engine/text.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

class Scanner : public ::testing::Test {
 protected:
  // A fresh run with a few symbols; warnings on.
  struct Run {
    CapturedRun run;
    Run() {
      run.settings.allow_warnings = 1;
      for (auto [name, value] : {std::pair<const char*, const char*>{"ver", "2.1"},
                                 {"e", ""},
                                 {"p", ":p."},
                                 {"b", "B"},
                                 {"sym", "S"},
                                 {"a'.'b", "Q"}}) {
        PutSymbolInTable(run, name, value, run.symbols.plain, "defs", 1);
      }
    }
    void Line(const char* text) {
      CheckForMacrosAndSymbols(run, text, "doc.vmk", 12);
    }
  };
};

constexpr const char* kPrefix = "<doc.vmk:     12>";

TEST_F(Scanner, WritesLinesWithReferencesReplaced) {
  struct Case {
    const char* line;
    const char* out;
    const char* warning;  // after the prefix, or "" for no message
  } cases[] = {
      {"plain line\n", "plain line\n", ""},
      {"Release &ver. notes\n", "Release 2.1 notes\n", ""},
      {"&ver.&ver.\r\n", "2.12.1\r\n", ""},
      {"a&e.b\n", "ab\n", ""},
      {"&p. stays text\n", ":p. stays text\n", ""},
      {"&amp. x\n", "&amp. x\n", ""},  // a reserved escape: never reported
      {"&ampx. x\n", "&ampx. x\n", "  Symbol =>ampx<= not defined. Symbol ignored.\n"},
      {":p. and :h1 res=001.Intro\n", ":p. and :h1 res=001.Intro\n", ""},
      {"Note: text & more\n", "Note: text & more\n", ""},
      {"at 10:30", "at 10:30",
       "  Missing ending period on symbol or macro. Symbol or macro ignored.\n"},
      {"x&", "x&", "  Missing ending period on symbol or macro. Symbol or macro ignored.\n"},
      {"&a'.'b. q\n", "Q q\n", ""},
      {"&na\"me. x\n", "&na\"me. x\n", "  Missing closing double quote in symbol. Symbol ignored.\n"},
      {"&it's. x\n", "&it's. x\n", "  Missing closing single quote in symbol. Symbol ignored.\n"},
      // The outer name a&b. resolves to aB, which is undefined: "&" is
      // written and the scan goes on inside, where &b. is found.
      {"&a&b..\n", "&aB.\n", "  Symbol =>aB<= not defined. Symbol ignored.\n"},
      // A colon inside a symbol reference needs its own period too.
      {"&ver:x..\n", "&ver:x..\n", "  Symbol =>ver:x.<= not defined. Symbol ignored.\n"},
      {"tab:\tafter.\n", "tab:\tafter.\n", ""},
  };
  for (const Case& c : cases) {
    Run r;
    r.Line(c.line);
    EXPECT_EQ(r.run.Output(), c.out) << c.line;
    EXPECT_EQ(r.run.Messages(), *c.warning ? std::string(kPrefix) + c.warning : "") << c.line;
  }
}

TEST_F(Scanner, WarningsNeedTheOption) {
  Run r;
  r.run.settings.allow_warnings = 0;
  r.Line("&amp. at 10:30 &x\"y.\n");
  EXPECT_EQ(r.run.Output(), "&amp. at 10:30 &x\"y.\n");
  EXPECT_EQ(r.run.Messages(), "");
}

TEST_F(Scanner, TrailBytesAreNeverReferenceCharacters) {
  Run r;
  const unsigned char table[] = {0x81, 0x9F, 0, 0};
  memcpy(r.run.settings.vectors, table, sizeof table);
  PutSymbolInTable(r.run, "v\x82.x", "DB", r.run.symbols.plain, "defs", 1);
  // 0x82 0x26 and 0x82 0x3A are double-byte characters, not "&" and ":";
  // the period in the name is a trail byte, and the double-byte blank after
  // an opening character makes it text.
  r.Line("\x82&ver. \x82:p. &v\x82.x. &\x81\x40x.\n");
  EXPECT_EQ(r.run.Output(), "\x82&ver. \x82:p. DB &\x81\x40x.\n");
  EXPECT_EQ(r.run.Messages(), "");
}

TEST_F(Scanner, RunawayReferenceIsWrittenAsIsWithOneMessage) {
  Run r;
  PutSymbolInTable(r.run, "s40", "x", r.run.symbols.plain, "defs", 1);
  for (int i = 39; i >= 0; --i) {
    std::string next = "&s" + std::to_string(i + 1) + ".";
    PutSymbolInTable(r.run, "s" + std::to_string(i), next + next, r.run.symbols.plain, "defs", 1);
  }
  r.Line("<&&&&s0....> &ver.\n");
  EXPECT_EQ(r.run.Output(), "<&&&&s0....> 2.1\n");
  EXPECT_EQ(r.run.Messages(),
            std::string(kPrefix) + " *** ERROR *** Symbol value too long =>&&&s0...<=. Symbol ignored.\n");
}

TEST(ScannerEnd, FindsThePeriodThatClosesTheReference) {
  CapturedRun run;
  struct Case {
    const char* text;
    long end;  // offset of the closing period, -1 for none
  } cases[] = {
      {"name. rest", 4},
      {"note text='a.b c'. here", 17},
      {"note x=&sym..", 12},
      {"a:b.c.", 5},
      {"q\"..\".", 5},
      {"no end", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    const size_t end = FindMacroOrSymbolEnd(run, c.text, 0, "f", 1);
    EXPECT_EQ(end == std::string::npos ? -1 : static_cast<long>(end), c.end) << c.text;
  }
}

// The scanner's shortcuts (the ends of a line found at once, the text past
// its last period, runs of openers that find no end, names whose
// references were just tried, the single-lookup value) against the scanner
// without them, on lines drawn from the bytes that matter, dense enough
// for every shortcut, with symbols and a macro among their names.
TEST(ScannerShortcuts, WriteWhatThePlainScanWrites) {
  TestRandom random(12345);
  auto scan = [](const std::string& line, int warnings, bool memo) {
    CapturedRun run;
    run.settings.allow_warnings = static_cast<int16_t>(warnings);
    run.settings.memo = memo;
    PutSymbolInTable(run, "a", "A", run.symbols.plain, "defs", 1);
    PutSymbolInTable(run, "aa", "&a.&X.", run.symbols.plain, "defs", 1);
    PutSymbolInTable(run, "X&a.", "via", run.symbols.plain, "defs", 1);
    int16_t defining = 0;
    ProcessMacro(run, "c on\n", &defining, "defs", 2);
    AddLineToMacro(run, "<&a.&*1.>\n", "defs", 3);
    ProcessMacro(run, "off\n", &defining, "defs", 4);
    // Twice: the second time what the first learned is at hand.
    CheckForMacrosAndSymbols(run, line, "f", 1);
    CheckForMacrosAndSymbols(run, line, "f", 2);
    return run.Output() + "\n--- said:\n" + run.Messages();
  };
  for (int i = 0; i < 160; ++i) {
    std::string line = random.Text("&&&&::...'\"aaXc b", 20 + random.Below(200));
    if (i % 3 == 0) line = std::string(i % 13, '&') + "aX" + std::string(i % 13, '.') + line;
    line += "\n";
    for (int warnings : {0, 1}) {
      ASSERT_EQ(scan(line, warnings, true), scan(line, warnings, false)) << line;
    }
  }
}

}  // namespace
}  // namespace scrivel
