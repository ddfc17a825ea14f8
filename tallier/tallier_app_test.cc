#include "tallier/tallier_app.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tallier {
namespace {

TEST(ExportLine, NameAndOrdinalOfAnAcceptedLine) {
  const struct {
    const char* line;
    const char* exported;
  } cases[] = {
      {"WinProc @12", "'WinProc'.12 ,"},
      {"DoIt = _DoIt@8 @3 NONAME", "'DoIt'.3 NONAME ,"},  // the last '@' decides
      {"   Indented @7", "'Indented'.7 ,"},
      {"\tTabbed @2", "'\tTabbed'.2 ,"},                   // a tab is no blank
      {"Func @ 5", "'Func'. 5 ,"},                         // the ordinal verbatim
      {"Func @5  ", "'Func'.5   ,"},
      {"Func@1 NONAME", "'Func@1'.1 NONAME ,"},            // name up to the blank
      {"Func@1", "'Func'.1 ,"},                            // no blank: up to the '@'
      {"A@B@9", "'A@B'.9 ,"},
      {"@4", "''.4 ,"},
      {"Func @", "'Func'. ,"},
  };
  for (const auto& c : cases) {
    std::string exported = "stale";
    EXPECT_TRUE(exportLine(c.line, exported)) << "line: " << c.line;
    EXPECT_EQ(exported, c.exported) << "line: " << c.line;
  }
}

TEST(ExportLine, LinesWithoutOrdinalAreRejected) {
  for (const char* line : {"", "   ", "EXPORTS", "LIBRARY MYDLL", "; exports", "\tFunc 12"}) {
    std::string exported = "untouched";
    EXPECT_FALSE(exportLine(line, exported)) << "line: '" << line << "'";
    EXPECT_EQ(exported, "untouched");
  }
  // A comment that mentions an ordinal is not told apart from an export.
  std::string exported;
  EXPECT_TRUE(exportLine("; WinProc @12 is gone", exported));
  EXPECT_EQ(exported, "';'.12 is gone ,");
}

TEST(ReadLine, SplitsAtTheLimitAndKeepsGoing) {
  using Reads = std::vector<std::string>;
  const struct {
    std::string input;
    Reads reads;
  } cases[] = {
      {"", {}},
      {"a@1\n\nb@2", {"a@1", "", "b@2"}},
      {"abcdef\n", {"abcd", "ef"}},
      {"abcd\nx\n", {"abcd", "", "x"}},  // the line feed is left for the next read
      {"abcd", {"abcd"}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    char buffer[5];
    Reads reads;
    for (long n; reads.size() < 10 && (n = readLine(in, buffer, 4)) >= 0;) {
      EXPECT_EQ(n, static_cast<long>(std::string(buffer).size()));
      reads.emplace_back(buffer);
    }
    EXPECT_EQ(reads, c.reads) << "input: " << c.input;
  }
}

TEST(FileNames, DefNameUpperCasedAndExpNameBesideIt) {
  const struct {
    const char* argument;
    const char* defName;
    const char* expName;
  } cases[] = {
      {"mydll.def", "MYDLL.DEF", "MYDLL.EXP"},
      {"proj.new/mydll.def", "proj.new/MYDLL.DEF", "proj.new/MYDLL.EXP"},
      {"x.def.old", "X.DEF.OLD", "X.DEF.EXP"},
      {"/tmp/Lib.Def", "/tmp/LIB.DEF", "/tmp/LIB.EXP"},
      // The only '.' is in the directory: the EXP file still goes beside.
      {"a.DEF/mydll", "a.DEF/MYDLL", "a.DEF/MYDLL.EXP"},
  };
  for (const auto& c : cases) {
    OString name(c.argument);
    upperCaseFileName(name.text());
    EXPECT_STREQ(name.text(), c.defName);
    EXPECT_STREQ(exportFileName(name).text(), c.expName) << "argument: " << c.argument;
  }
}

}  // namespace
}  // namespace tallier
