/*
 * Checks the define-file reader from the outside, working up from its smallest part: first the
 * conversion of number text, then the expression evaluator, then whole headers written to a
 * scratch directory and read in. The header tests compare two results of a read, the plain symbols
 * it leaves in the run's table and the exact message text it produces. State lives in the
 * CapturedRun, so tests seed symbols and settings before the read, and a second read on the same
 * run sees what the first one defined.
 */
#include "driver/define_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/host_path.h"
#include "driver/scratch_dir.h"
#include "engine/symbols.h"
#include "engine/test_support.h"
#include "engine/text.h"

namespace scrivel {
namespace {

// The wrap is modulo 2^32 and the result is then read as signed: 4294967295 has all 32 bits set
// and gives -1, and 4294967296 drops its only set bit and gives 0. Text with no digits, empty or a
// bare "0x", counts as a number and gives 0.
TEST(Str2Long, Conversions) {
  CapturedRun run;
  struct Case {
    const char* text;
    int converts;
    int32_t value;
  } cases[] = {
      {"42", 1, 42},
      {"010", 1, 10},  // no octal
      {"0x20", 1, 32},
      {"0XaF", 1, 175},
      {"0x", 1, 0},
      {"", 1, 0},
      {"4294967295", 1, -1},  // 32-bit wrap
      {"4294967296", 1, 0},
      {"0x1FFFFFFFF", 1, -1},
      {"10L", 0, 0},  // no suffix
      {"-1", 0, 0},   // no sign
      {"1a", 0, 0},
      {"0xG", 0, 0},
      {"12 ", 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a conversion that reports success without storing a value fails
    // the check below.
    int32_t value = 12345;
    EXPECT_EQ(str2long(run, &value, c.text), c.converts) << c.text;
    if (c.converts) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// 0x82 lies between the two vector values 0x81 and 0x9F, and the byte after it, 0x30, is the digit
// '0' when read on its own. The text is refused although it starts and ends with digit bytes. The
// second conversion shows that plain hex text still works under the same settings.
TEST(Str2Long, LeadByteIsNoDigit) {
  CapturedRun run;
  run.settings.vectors[0] = 0x81;
  run.settings.vectors[1] = 0x9F;
  int32_t value = 0;
  EXPECT_EQ(str2long(run, &value, "1\x82\x30"), 0);
  EXPECT_EQ(str2long(run, &value, "0x1F"), 1);
}

// There is no operator precedence, so 1+2*3 is (1+2)*3 = 9, and only parentheses change the order,
// as in 10-(3-1) = 8. The outcome depends on whether an operator was applied, not on the value:
// "(5)" stays a plain number while "0x20+0" is computed. Of two numbers side by side the later one
// wins, so "1 2" gives 2, whereas text next to anything but a comment is bad.
TEST(EvaluateExpression, StrictlyLeftToRight) {
  CapturedRun run;
  PutSymbolInTable(run, "ONE", "1", run.symbols.plain, nullptr, 0);
  PutSymbolInTable(run, "WORD", "hello", run.symbols.plain, nullptr, 0);
  struct Case {
    const char* text;
    int outcome;
    int32_t value;       // for a number outcome
    const char* token;   // for a text outcome
  } cases[] = {
      {"1+2*3", kExprComputed, 9, ""},
      {"(1+2)*3", kExprComputed, 9, ""},
      {"2*(1+2)", kExprComputed, 6, ""},
      {"-5", kExprComputed, -5, ""},
      {"0x20+0", kExprComputed, 32, ""},
      {"ONE*2", kExprComputed, 2, ""},
      {"10-(3-1)", kExprComputed, 8, ""},
      {"(0-7)/2", kExprComputed, -3, ""},  // toward zero
      {"2147483647+1", kExprComputed, INT32_MIN, ""},
      {"65536*65536", kExprComputed, 0, ""},
      {"(0-2147483648)/(0-1)", kExprComputed, INT32_MIN, ""},
      {"1+*2", kExprComputed, 2, ""},  // the later operator replaces the pending one
      {"0x20", kExprPlainNumber, 32, ""},
      {"ONE", kExprPlainNumber, 1, ""},
      {"10 /* slots */", kExprPlainNumber, 10, ""},
      {"10 // slots", kExprPlainNumber, 10, ""},
      {"(5)", kExprPlainNumber, 5, ""},
      {"1 2", kExprPlainNumber, 2, ""},
      {"abc", kExprText, 0, "abc"},
      {"WORD", kExprText, 0, "hello"},
      {"abc /* note */", kExprText, 0, "abc"},
      {"abc // note", kExprText, 0, "abc"},
      {"10L", kExprText, 0, "10L"},
      {"Hello World", kExprBad, 0, ""},
      {"abc / 2", kExprBad, 0, ""},
      {"1 abc", kExprBad, 0, ""},
      {"1+abc", kExprBad, 0, ""},
      {"1+", kExprBad, 0, ""},
      {"(1+)", kExprBad, 0, ""},
      {"(abc)", kExprBad, 0, ""},
      {"(", kExprBad, 0, ""},
      {"10/0", kExprBad, 0, ""},
      {"1/(1-1)", kExprBad, 0, ""},
  };
  for (const Case& c : cases) {
    std::string token;
    // EvaluateExpression receives only the first token and takes the rest from the tokenizer, so
    // this call has to come first: it hands the tokenizer the text and fetches that token.
    GetNextToken(run, c.text, token);
    int32_t value = 777;
    const int outcome = EvaluateExpression(run, &value, token, "defs.h", 1);
    EXPECT_EQ(outcome, c.outcome) << c.text;
    // The value means something only for the two number outcomes. The 777 it starts with matches
    // no case, so a number outcome that stores nothing is noticed.
    if (outcome == kExprComputed || outcome == kExprPlainNumber) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    if (c.outcome == kExprText) {
      EXPECT_EQ(token, c.token) << c.text;
    }
  }
}

// Value of a plain symbol, or "<undefined>".
std::string ValueOf(Engine& run, const std::string& name) {
  // A missing symbol must differ from one defined as empty, since "#define EMPTY" leaves an empty
  // value and still counts as defined.
  SymbolEntry* entry = FindSymbol(run, name);
  return entry ? std::string(entry->value) : "<undefined>";
}

// gtest builds a new fixture for each test, so each has its own scratch directory and names like
// defs.h can be reused. Files are written through dir_ but read by bare name, which relies on that
// directory being the current one.
class DefineFileTest : public ::testing::Test {
 protected:
  // Reads `name` as ".imd" on line 5 of doc.vm would.
  int Read(Engine& run, const std::string& name) {
    // ReadInDefineFile rewrites the name it is given, stripping quotes and trailing words, so it
    // works on a copy here. NotFound calls it directly to see that change.
    std::string text = name;
    return ReadInDefineFile(run, text, "doc.vm", 5);
  }
  ScratchDir dir_;
};

// The lines form one header that is read once, so their order matters: ONE must come before TWICE
// and ALIAS, and GREETING before REF and QREF. A plain number keeps its spelling (0x20, 010),
// while a computed one is stored in decimal, so 0x20+0 becomes 32. The string "<undefined>" as
// expected value means not defined and no warning either, unlike nullptr.
TEST_F(DefineFileTest, EveryDefineOutcome) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;  // nullptr: not defined, with the bad-expression warning
  } cases[] = {
      {"#define WIDTH 0x20", "WIDTH", "0x20"},
      {"#define WIDTHSUM 0x20+0", "WIDTHSUM", "32"},
      {"#define NEG -1", "NEG", "-1"},
      {"#define SUM 1+2*3", "SUM", "9"},
      {"#define TITLE \"Two Words\" and more", "TITLE", "Two Words"},
      {"#define INITIAL 'A'", "INITIAL", "A"},
      {"#define COUNT 10 /* number of slots */", "COUNT", "10"},
      {"#define COUNT2 010 // slots", "COUNT2", "010"},
      {"#define ONE 1", "ONE", "1"},
      {"#define TWICE ONE*2", "TWICE", "2"},
      {"#define ALIAS ONE", "ALIAS", "1"},
      {"#define LONGNUM 10L", "LONGNUM", "10L"},
      {"#define PAIR 1 2", "PAIR", "2"},
      {"#define FLAG (0x10)", "FLAG", "0x10"},
      {"#define WORDS Hello World", "WORDS", nullptr},
      {"#define GREETING Hello /* a word */", "GREETING", "Hello"},
      {"#define REF GREETING", "REF", "Hello"},
      {"#define QREF \"GREETING\"", "QREF", "Hello"},
      {"#define EMPTY", "EMPTY", ""},
      {"#define NOTE /* only a comment */", "NOTE", ""},
      {"#define DIVZERO 10/0", "DIVZERO", nullptr},
      {"#define MINDIV (0-2147483648)/(0-1)", "MINDIV", "-2147483648"},
      {"\t #DEFINE   UPPER\t7", "UPPER", "7"},
      // A known name gets the new value (checked after the whole file).
      {"#define TWICEDEF first", "TWICEDEF", "second"},
      {"#define TWICEDEF second", "TWICEDEF", "second"},
      {"#  define NOTDEF 1", "NOTDEF", "<undefined>"},
      {"#defined NOTDEF2 1", "NOTDEF2", "<undefined>"},
  };
  std::string header;
  std::string warnings;
  int line = 0;
  for (const Case& c : cases) {
    header += c.line;
    header += "\n";
    ++line;
    if (!c.value) {
      char text[128];
      snprintf(text, sizeof text, "<defs.h:%7d>  Bad expression for symbol %s, symbol ignored.\n", line,
               c.name);
      warnings += text;
    }
  }
  dir_.Write("defs.h", header);

  CapturedRun run;
  run.settings.allow_warnings = 1;
  EXPECT_EQ(Read(run, "defs.h"), 1);
  for (const Case& c : cases) {
    EXPECT_EQ(ValueOf(run, c.name), c.value ? c.value : "<undefined>") << c.line;
  }
  // The whole text is compared, which also proves that the lines for NOTDEF and NOTDEF2 are passed
  // over without a message.
  EXPECT_EQ(run.Messages(), "<doc.vm:      5>  Imbedding C define file =>defs.h\n" + warnings);
  // Files being read are listed here for the circular-include check. An entry left behind would
  // make a later read of the same file be refused.
  EXPECT_TRUE(run.files.open.empty());
}

// A plain number keeps its text as written, and the define passes that
// text once through the lookup: a symbol whose value is a number gives that
// number, not what the number names in turn.
TEST_F(DefineFileTest, PlainNumberIsLookedUpOnce) {
  dir_.Write("defs.h", "#define X TOK\n#define Y (TOK)\n#define Z TOK+0\n");
  CapturedRun run;
  // "5" is itself a symbol name here, so a lookup too many shows up as "seven". For X the one
  // lookup turns TOK into 5 and stops there. For Z the sum gives 5 first, and the lookup of that
  // text then finds "seven".
  PutSymbolInTable(run, "5", "seven", run.symbols.plain, "doc.vm", 1);
  PutSymbolInTable(run, "TOK", "5", run.symbols.plain, "doc.vm", 2);
  EXPECT_EQ(Read(run, "defs.h"), 1);
  EXPECT_EQ(ValueOf(run, "X"), "5");
  EXPECT_EQ(ValueOf(run, "Y"), "5");
  EXPECT_EQ(ValueOf(run, "Z"), "seven");  // computed: 5, which names a symbol
}

// "#if" and "#elif" conditions are not evaluated: the level is marked unevaluated and both
// branches are read, so in the first such case A is defined twice and ends as 2. An "#ifdef"
// nested in such a level also takes both branches, but inside an ignored level nothing is read,
// whatever the nested test says.
TEST_F(DefineFileTest, ConditionalLevels) {
  const std::string deep_ignored =
      [] {
        // The first hundred levels are ignored and the second hundred are active, and both pass
        // the depth of 64. Each "#endif" must still pair with its own level: a miscount would lose
        // OUT or produce a misplaced "#endif" message. The "#else" flips only the innermost level,
        // which hides IN3.
        std::string text;
        for (int i = 0; i < 100; ++i) text += "#ifdef NOPE\n";
        text += "#define IN 1\n";
        for (int i = 0; i < 100; ++i) text += "#endif\n";
        for (int i = 0; i < 100; ++i) text += "#ifdef ONE\n";
        text += "#define IN2 1\n#else\n#define IN3 1\n";
        for (int i = 0; i < 100; ++i) text += "#endif\n";
        return text + "#define OUT 1\n";
      }();
  struct Case {
    const char* title;
    std::string header;
    std::vector<std::string> expect;  // "NAME=value" or "!NAME"
    std::string messages;             // after the "Imbedding" notice
  } cases[] = {
      {"ifdef", "#ifdef ONE\n#define A 1\n#else\n#define B 1\n#endif\n#define C 1\n", {"A=1", "!B", "C=1"}, ""},
      {"ifndef", "#ifndef ONE\n#define A 1\n#else\n#define B 1\n#endif\n", {"!A", "B=1"}, ""},
      {"if takes both branches", "#if 0\n#define A 1\n#else\n#define A 2\n#endif\n", {"A=2"}, ""},
      {"elif group", "#ifdef NOPE\n#define A 1\n#elif X > 1\n#define B 1\n#else\n#define C 1\n#endif\n#define D 1\n",
       {"!A", "B=1", "C=1", "D=1"}, ""},
      {"inside ignoring level", "#ifdef NOPE\n#ifdef ONE\n#define A 1\n#else\n#define B 1\n#endif\n#define C 1\n#endif\n#define D 1\n",
       {"!A", "!B", "!C", "D=1"}, ""},
      {"ifdef inside unevaluated if", "#if X\n#ifdef NOPE\n#define A 1\n#else\n#define B 1\n#endif\n#endif\n",
       {"A=1", "B=1"}, ""},
      // "#else" of an "#if" leaves the level unevaluated, so a nested
      // "#ifdef" still takes both its branches.
      {"else of if", "#if X\n#else\n#ifdef NOPE\n#define A 1\n#else\n#define B 1\n#endif\n#endif\n",
       {"A=1", "B=1"}, ""},
      {"elif with no level open", "#elif 1\n#define A 1\n#else\n#define B 1\n#endif\n#define C 1\n", {"A=1", "B=1", "C=1"}, ""},
      {"directives in any case", "#IFDEF NOPE\n#Define A 1\n#ENDIF\n#Define B 1\n", {"!A", "B=1"}, ""},
      {"misplaced else and endif", "#else\n#endif\n#define A 1\n", {"A=1"},
       "<c.h:      1>  #else found before #if, #else ignored.\n"
       "<c.h:      2>  #endif found before #if, #endif ignored.\n"},
      {"more than 64 levels", deep_ignored, {"!IN", "IN2=1", "!IN3", "OUT=1"}, ""},
      {"level open at the end", "#ifdef NOPE\n#define A 1\n", {"!A"}, ""},
  };
  for (const Case& c : cases) {
    dir_.Write("c.h", c.header);
    // The cases reuse c.h and the names A to D, so each needs a fresh symbol table, or a "!A"
    // could fail because of an earlier case.
    CapturedRun run;
    PutSymbolInTable(run, "ONE", "1", run.symbols.plain, nullptr, 0);
    EXPECT_EQ(Read(run, "c.h"), 1) << c.title;
    for (const std::string& e : c.expect) {
      if (e[0] == '!') {
        EXPECT_EQ(ValueOf(run, e.substr(1)), "<undefined>") << c.title << ": " << e;
      } else {
        const size_t eq = e.find('=');
        EXPECT_EQ(ValueOf(run, e.substr(0, eq)), e.substr(eq + 1)) << c.title << ": " << e;
      }
    }
    EXPECT_EQ(run.Messages(), "<doc.vm:      5>  Imbedding C define file =>c.h\n" + c.messages) << c.title;
  }
}

TEST_F(DefineFileTest, IfdefInIgnoredLevelDoesNotLookItsNameUp) {
  dir_.Write("c.h", "#ifdef NOPE\n#ifdef x&zz.\n#endif\n#endif\n#ifdef y&zz.\n#endif\n");
  CapturedRun run;
  run.settings.allow_warnings = 1;
  Read(run, "c.h");
  EXPECT_EQ(run.Messages(),
            "<doc.vm:      5>  Imbedding C define file =>c.h\n"
            "<c.h:      5>  Symbol =>zz<= not defined. Symbol ignored.\n");
}

// GUARD_H is defined with an empty value and must still count as defined, so that the second read
// skips the body. VAL is changed between the reads because a repeated definition would set it back
// to 1.
TEST_F(DefineFileTest, HeaderGuardReadTwice) {
  dir_.Write("guard.h", "#ifndef GUARD_H\n#define GUARD_H\n#define VAL 1\n#endif\n");
  CapturedRun run;
  EXPECT_EQ(Read(run, "guard.h"), 1);
  EXPECT_EQ(ValueOf(run, "GUARD_H"), "");
  EXPECT_EQ(ValueOf(run, "VAL"), "1");
  PutSymbolInTable(run, "VAL", "changed", run.symbols.plain, nullptr, 0);
  EXPECT_EQ(Read(run, "guard.h"), 1);
  EXPECT_EQ(ValueOf(run, "VAL"), "changed");
}

// A quoted name is looked for in the current directory and the words after it are dropped, while a
// bracketed name goes through INCLUDE. A file that is not found gives an error message, but
// reading continues, as LAST shows.
TEST_F(DefineFileTest, Includes) {
  dir_.Write("main.h",
             "#ifdef ONE\n"
             "#include \"inc.h\" trailing words\n"
             "#define AFTER 1\n"
             "#else\n"
             "#define ELSE 1\n"
             "#endif\n"
             "#include <stdio.h>\n"
             "#include <sys/types.h>\n"
             "#include <local.h>\n"
             "#define LAST 1\n");
  // The included file's #endif does not close the includer's level, and
  // its open level ends with it.
  dir_.Write("inc.h", "#endif\n#define INC 1\n#ifdef NOPE\n");
  dir_.Write("system/sys/types.h", "#define SYSTYPES 1\n");
  dir_.Write("local.h", "#define LOCAL 1\n");  // <local.h> skips the current directory
  // The relative entry is joined with the name in brackets, so <sys/types.h> is found as
  // system/sys/types.h.
  setenv("INCLUDE", "system", 1);

  CapturedRun run;
  PutSymbolInTable(run, "ONE", "1", run.symbols.plain, nullptr, 0);
  EXPECT_EQ(Read(run, "main.h"), 1);
  EXPECT_EQ(ValueOf(run, "INC"), "1");
  // If the level left open in inc.h leaked back, AFTER would be skipped. If the stray "#endif"
  // there closed the level in main.h, the "#else" would be ignored as misplaced and ELSE would be
  // defined.
  EXPECT_EQ(ValueOf(run, "AFTER"), "1");
  EXPECT_EQ(ValueOf(run, "ELSE"), "<undefined>");
  EXPECT_EQ(ValueOf(run, "SYSTYPES"), "1");
  EXPECT_EQ(ValueOf(run, "LOCAL"), "<undefined>");
  EXPECT_EQ(ValueOf(run, "LAST"), "1");
  EXPECT_EQ(run.Messages(),
            "<doc.vm:      5>  Imbedding C define file =>main.h\n"
            "<main.h:      2>  Imbedding C define file =>inc.h\n"
            "<inc.h:      1>  #endif found before #if, #endif ignored.\n"
            "<main.h:      7> *** ERROR *** C define file not found =>stdio.h\n"
            "<main.h:      8>  Imbedding C define file =>sys/types.h\n"
            "<main.h:      9> *** ERROR *** C define file not found =>local.h\n");
}

// With this setting a bracketed include is dropped silently, without even the not-found error that
// Includes expects for stdio.h. Quoted includes are still read.
TEST_F(DefineFileTest, SystemIncludesIgnoredWhenAsked) {
  dir_.Write("main.h", "#include <stdio.h>\n#include \"inc.h\"\n");
  dir_.Write("inc.h", "#define INC 1\n");
  CapturedRun run;
  run.settings.ignore_sys_fls = 1;
  EXPECT_EQ(Read(run, "main.h"), 1);
  EXPECT_EQ(ValueOf(run, "INC"), "1");
  EXPECT_EQ(run.Messages(),
            "<doc.vm:      5>  Imbedding C define file =>main.h\n"
            "<main.h:      2>  Imbedding C define file =>inc.h\n");
}

TEST_F(DefineFileTest, NotFound) {
  CapturedRun run;
  // The name may arrive as the rest of a directive line. Leading blanks, quotes and trailing words
  // are removed in the caller's string, and the message uses the result.
  std::string name = "  \"missing.h\" comment";
  EXPECT_EQ(ReadInDefineFile(run, name, "doc.vm", 5), 0);
  EXPECT_EQ(name, "missing.h");
  EXPECT_EQ(run.Messages(), "<doc.vm:      5> *** ERROR *** C define file not found =>missing.h\n");
}

// A refused include skips only that file, so B and A2, defined after the refused lines, still
// appear and the outer read returns 1.
TEST_F(DefineFileTest, CyclesAreRefusedAndReadingGoesOn) {
  dir_.Write("a.h", "#define A1 1\n#include \"b.h\"\n#define A2 1\n");
  dir_.Write("b.h", "#include \"a.h\"\n#include \"./b.h\"\n#define B 1\n");
  CapturedRun run;
  EXPECT_EQ(Read(run, "a.h"), 1);
  EXPECT_EQ(ValueOf(run, "A2"), "1");
  EXPECT_EQ(ValueOf(run, "B"), "1");
  EXPECT_EQ(run.Messages(),
            "<doc.vm:      5>  Imbedding C define file =>a.h\n"
            "<a.h:      2>  Imbedding C define file =>b.h\n"
            "<b.h:      1> *** ERROR *** Circular C define file include =>a.h. File ignored.\n"
            "<b.h:      2> *** ERROR *** Circular C define file include =>./b.h. File ignored.\n");
  EXPECT_TRUE(run.files.open.empty());

  // A file being imbedded right now is refused as well; the directive
  // counts as handled.
  struct stat info;
  // Open files are identified by device and inode rather than by name, which is how "./b.h" above
  // was recognized as b.h. Adding the key of a.h by hand makes it look as if it were being read.
  ASSERT_EQ(stat("a.h", &info), 0);
  run.files.open.push_back(
      FileKey{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)});
  std::string name = "a.h";
  EXPECT_EQ(ReadInDefineFile(run, name, "a.h", 9), 1);
  EXPECT_NE(run.Messages().find("<a.h:      9> *** ERROR *** Circular C define file include =>a.h. File ignored.\n"),
            std::string::npos);
}

TEST_F(DefineFileTest, NestingDeeperThanSixtyFourIsRefused) {
  for (int i = 0; i < 70; ++i) {
    dir_.Write("h" + std::to_string(i) + ".h", "#define DEEP" + std::to_string(i) + " 1\n#include \"h" +
                                                   std::to_string(i + 1) + ".h\"\n");
  }
  CapturedRun run;
  EXPECT_EQ(Read(run, "h0.h"), 1);
  EXPECT_EQ(ValueOf(run, "DEEP63"), "1");
  EXPECT_EQ(ValueOf(run, "DEEP64"), "<undefined>");
  const std::string messages = run.Messages();
  EXPECT_NE(messages.find("<h63.h:      2> *** ERROR *** C define files nested too deeply =>h64.h. File ignored.\n"),
            std::string::npos);
  EXPECT_EQ(messages.find("=>h65.h"), std::string::npos);
  EXPECT_TRUE(run.files.open.empty());
}

TEST_F(DefineFileTest, LongLinesArriveInPiecesOf255) {
  // The first piece ends inside the blanks; the second holds a definition.
  std::string first = "#define A 1" + std::string(244, ' ');
  ASSERT_EQ(first.size(), 255u);
  dir_.Write("long.h", first + "   #define B 2\n#endif\n");
  CapturedRun run;
  // The verbose echo shows where the pieces are cut. It adds a newline to each, so a piece that
  // ends in its own newline prints two and the cut-off first piece only one.
  run.settings.verbose = 1;
  Read(run, "long.h");
  EXPECT_EQ(ValueOf(run, "A"), "1");
  EXPECT_EQ(ValueOf(run, "B"), "2");
  EXPECT_EQ(run.Messages(),
            "<doc.vm:      5>  Imbedding C define file =>long.h\n"
            "<long.h:      1>" + first + "\n"
            "<long.h:      2>   #define B 2\n\n"
            "<long.h:      3>#endif\n\n"
            "<long.h:      3>  #endif found before #if, #endif ignored.\n");
}

TEST_F(DefineFileTest, LargeHeaderLoads) {
  const int count = 100000;
  std::string header;
  // The longest line, "#define S99999 99999" with its newline, has 21 characters, so 24 for each
  // is enough to avoid regrowing the string.
  header.reserve(static_cast<size_t>(count) * 24);
  for (int i = 0; i < count; ++i) {
    header += "#define S" + std::to_string(i) + " " + std::to_string(i) + "\n";
  }
  // Redefines the first symbol after all the others exist: 0x10+1 is stored as 17. The checks on
  // both ends of the list show that the entry was updated in place and not appended.
  header += "#define S0 0x10+1\n";
  dir_.Write("big.h", header);
  CapturedRun run;
  EXPECT_EQ(Read(run, "big.h"), 1);
  EXPECT_EQ(ValueOf(run, "S0"), "17");
  EXPECT_EQ(ValueOf(run, "S54321"), "54321");
  EXPECT_EQ(ValueOf(run, "S99999"), "99999");
  EXPECT_EQ(run.symbols.plain.first->name, "S0");  // a redefinition keeps its place
  EXPECT_EQ(run.symbols.plain.last->name, "S99999");
}

}  // namespace
}  // namespace scrivel
