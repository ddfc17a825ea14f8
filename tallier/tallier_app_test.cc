#include "tallier/tallier_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/line_io_testing.h"

namespace tallier {
namespace {

using foundation::PieceSource;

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
  // The line ends at its length or at a NUL byte, whichever comes first.
  const struct {
    std::string line;
    std::string exported;
  } counted[] = {
      {"Func @12 extra", "'Func'.12 ,"},   // length 8
      {std::string("F @1\0@2", 7), "'F'.1 ,"},
  };
  char out[64];
  EXPECT_EQ(std::string(out, exportLine(counted[0].line.data(), 8, out)), counted[0].exported);
  EXPECT_EQ(std::string(out, exportLine(counted[1].line.data(), 7, out)), counted[1].exported);
  // The longest read, a name and an ordinal of nearly its whole length,
  // fits the export buffer.
  std::string longest(kLineLimit, 'n');
  longest[kLineLimit / 2] = '@';
  std::vector<char> big(kExportSize);
  EXPECT_EQ(exportLine(longest.data(), kLineLimit, big.data()), kLineLimit + 4);
  // A name that runs past the only '@' to a blank at the end.
  longest = "@" + std::string(kLineLimit - 2, 'b') + " ";
  EXPECT_EQ(exportLine(longest.data(), kLineLimit, big.data()), 2 * kLineLimit + 3);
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

// Takes every line, remembering each write; refuses all after `room`.
class RecordingSink : public Sink {
public:
  explicit RecordingSink(size_t room = SIZE_MAX) : room_(room) {}
  bool write(const char* text, long size) override {
    if (writes.size() == room_) return false;
    writes.emplace_back(text, size);
    return true;
  }
  std::vector<std::string> writes;

private:
  size_t room_;
};

struct Converted {
  ExportResult result;
  std::vector<std::string> writes;
  long written;
  std::string invalid;
};

Converted convert(const std::string& def, long step = 1000, bool fail = false,
                  size_t room = SIZE_MAX, const ExportOptions& options = {},
                  long* invalidLine = nullptr) {
  PieceSource source(def, step, fail);
  RecordingSink sink(room);
  std::vector<char> buffer(kBufferSize);
  ExportRun run;
  const ExportResult result = convertExports(source, sink, buffer.data(), run, options);
  if (invalidLine != nullptr) *invalidLine = run.invalidLine;
  return {result, sink.writes, run.written,
          run.invalid != nullptr ? std::string(run.invalid, run.invalidLength) : "(none)"};
}

using Lines = std::vector<std::string>;

TEST(ConvertExports, OneExportLineWrittenWholePerRead) {
  const Converted c = convert("WinProc @12\n  DoIt = _DoIt@8 @3 NONAME\nLast@4");
  EXPECT_EQ(c.result, ExportResult::done);
  EXPECT_EQ(c.writes, (Lines{"'WinProc'.12 ,\n", "'DoIt'.3 NONAME ,\n", "'Last'.4 ,\n"}));
  EXPECT_EQ(c.written, 3);
  EXPECT_EQ(convert("").writes, Lines{});
  EXPECT_EQ(convert("").result, ExportResult::done);
}

TEST(ConvertExports, CarriageReturnBelongsToTheLineEnd) {
  const std::string pad(kLineLimit - 4, 'x');  // with " @1\r", a read of the limit
  const ExportResult done = ExportResult::done;
  const struct {
    std::string def;
    Lines writes;
    ExportResult result;
  } cases[] = {
      {"A @1\r\nB @2\r", {"'A'.1 ,\n", "'B'.2 ,\n"}, done},
      {"A @1\r\r\n", {"'A'.1\r ,\n"}, done},               // only the last one
      {"A @1\rB\n", {"'A'.1\rB ,\n"}, done},                // inside a line it stays
      // Cut at the limit: the end of the file or a line feed right after it
      // makes the carriage return the line end (the line feed then gives an
      // empty read, which is rejected) ...
      {pad + " @1\r", {"'" + pad + "'.1 ,\n"}, done},
      {pad + " @1\r\n", {"'" + pad + "'.1 ,\n"}, ExportResult::invalidLine},
      // ... more of the line does not.
      {pad + " @1\r@2\n", {"'" + pad + "'.1\r ,\n", "''.2 ,\n"}, done},
  };
  // Lines before that end the read of the limit exactly where the first
  // block ends.
  std::string lead;
  Lines leadWrites;
  while (lead.size() + 10 < static_cast<size_t>(kBlockSize - kLineLimit)) {
    lead += "F @1\n";
    leadWrites.push_back("'F'.1 ,\n");
  }
  const std::string last(kBlockSize - kLineLimit - lead.size() - 4, '9');
  lead += "F @" + last + "\n";
  leadWrites.push_back("'F'." + last + " ,\n");
  ASSERT_EQ(lead.size(), static_cast<size_t>(kBlockSize - kLineLimit));

  for (long step : {1L, 7L, kLineLimit, kBlockSize}) {
    for (const auto& c : cases) {
      const Converted got = convert(c.def, step);
      EXPECT_EQ(got.result, c.result);
      EXPECT_EQ(got.writes, c.writes) << "step " << step;

      Lines want = leadWrites;
      want.insert(want.end(), c.writes.begin(), c.writes.end());
      const Converted behind = convert(lead + c.def, step);
      EXPECT_EQ(behind.result, c.result);
      EXPECT_EQ(behind.writes, want) << "after a block, step " << step;
    }
  }
}

TEST(ConvertExports, StopsAtTheFirstFailure) {
  // A line without '@' ends the run; the message shows it without its line
  // end and up to a NUL byte.
  Converted c = convert("A @1\n  EXPORTS\r\nB @2\n");
  EXPECT_EQ(c.result, ExportResult::invalidLine);
  EXPECT_EQ(c.writes, Lines{"'A'.1 ,\n"});
  EXPECT_EQ(c.written, 1);
  EXPECT_EQ(c.invalid, "  EXPORTS");
  c = convert(std::string("A\0 @1\n", 7));
  EXPECT_EQ(c.result, ExportResult::invalidLine);
  EXPECT_EQ(c.invalid, "A");
  c = convert("\n");
  EXPECT_EQ(c.result, ExportResult::invalidLine);
  EXPECT_EQ(c.invalid, "");
  // A read of exactly the limit leaves its line feed for an empty read.
  c = convert(std::string(kLineLimit - 2, 'x') + "@1\nB @2\n");
  EXPECT_EQ(c.result, ExportResult::invalidLine);
  EXPECT_EQ(c.written, 1);
  EXPECT_EQ(c.invalid, "");

  // A read error is not the end of the file; what came before it is
  // converted.
  c = convert("A @1\nB @2", 3, true);
  EXPECT_EQ(c.result, ExportResult::readFailed);
  EXPECT_EQ(c.writes, (Lines{"'A'.1 ,\n", "'B'.2 ,\n"}));

  // A write that fails stops the run at once.
  c = convert("A @1\nB @2\nC @3\n", 1000, false, 1);
  EXPECT_EQ(c.result, ExportResult::writeFailed);
  EXPECT_EQ(c.writes, Lines{"'A'.1 ,\n"});
  EXPECT_EQ(c.written, 1);
}

TEST(FullExportBody, SpellingsOfAnEntry) {
  const struct {
    const char* entry;
    const char* exported;  // nullptr: no ordinal
  } cases[] = {
      {"WinProc @12", "'WinProc'.12"},
      {"WinProc\t@12", "'WinProc'.12"},                       // a tab is a blank
      {"DoIt = _DoIt@8 @3 NONAME", "'DoIt'.3 NONAME"},        // '=' ends the name
      {"DoIt=_DoIt@8\t@3\tNONAME", "'DoIt'.3\tNONAME"},
      {"Fwd == OTHER.Func @9", "'Fwd'.9"},
      {"Var @4 DATA", "'Var'.4 DATA"},
      {"Func @ 5 PRIVATE", "'Func'. 5 PRIVATE"},               // the ordinal verbatim
      {"\"Quoted Name\" @6 CONSTANT", "'Quoted Name'.6 CONSTANT"},
      {"'Single'@7", "'Single'.7"},
      {"Proc @8 RESIDENTNAME", "'Proc'.8 RESIDENTNAME"},
      {"DoIt = _DoIt@8", nullptr},                             // '@' inside a word
      {"Func@1", nullptr},
      {"Var DATA", nullptr},
      {"Func @", nullptr},
      {"Func @NONAME", nullptr},                               // no number after '@'
  };
  std::vector<char> out(kExportSize);
  for (const auto& c : cases) {
    const long size = fullExportBody(c.entry, static_cast<long>(std::strlen(c.entry)), out.data());
    if (c.exported == nullptr) {
      EXPECT_EQ(size, -1) << "entry: " << c.entry;
    } else {
      ASSERT_GE(size, 0) << "entry: " << c.entry;
      EXPECT_EQ(std::string(out.data(), size), c.exported) << "entry: " << c.entry;
    }
  }
}

TEST(FullDefinition, EntriesOfTheExportsSectionOnly) {
  const struct {
    const char* line;
    const char* entry;  // nullptr: passed over
  } lines[] = {
      {"Early @1", "Early @1"},  // before any statement: the old form
      {"; a comment @2", nullptr},
      {"LIBRARY GIZMO", nullptr},
      {"DESCRIPTION 'Gizmo; v2 @ 2026'", nullptr},  // ';' and '@' inside quotes
      {"  'and more' @3", nullptr},                  // a line of that statement
      {"", nullptr},
      {" \t ", nullptr},
      {"EXPORTS", nullptr},
      {"  One @1   ; the first  ", "One @1"},
      {"\tTwo @2\t", "Two @2"},
      {"  \"A;B\" @3", "\"A;B\" @3"},
      {"exports", "exports"},  // keywords are upper case; this is a name
      {"IMPORTS", nullptr},
      {"  HELPER.@4", nullptr},
      {"EXPORTS Three @3", "Three @3"},  // an entry on the EXPORTS line
      {"SEGMENTS", nullptr},
      {"  _TEXT CLASS 'CODE'", nullptr},
  };
  FullDefinition definition;
  for (const auto& l : lines) {
    const char* entry = nullptr;
    long length = 0;
    const bool found =
        definition.entry(l.line, static_cast<long>(std::strlen(l.line)), false, entry, length);
    if (l.entry == nullptr) {
      EXPECT_FALSE(found) << "line: " << l.line;
    } else {
      ASSERT_TRUE(found) << "line: " << l.line;
      EXPECT_EQ(std::string(entry, length), l.entry) << "line: " << l.line;
    }
  }
}

TEST(ConvertExports, WholeLanguageWithoutTheFinalComma) {
  ExportOptions full;
  full.full = true;
  ExportOptions both = full;
  both.noFinalComma = true;
  ExportOptions noComma;
  noComma.noFinalComma = true;
  const std::string def = "; header\r\nLIBRARY X\r\n\r\nEXPORTS\r\n  A @1 ; one\r\n  B @2 DATA\r\n";
  Converted c = convert(def, 1000, false, SIZE_MAX, full);
  EXPECT_EQ(c.result, ExportResult::done);
  EXPECT_EQ(c.writes, (Lines{"'A'.1 ,\n", "'B'.2 DATA ,\n"}));
  // Each line's end goes out with the next line, the last one's at the end.
  c = convert(def, 1000, false, SIZE_MAX, both);
  EXPECT_EQ(c.writes, (Lines{"'A'.1", " ,\n'B'.2 DATA", "\n"}));
  EXPECT_EQ(c.written, 2);
  c = convert("A @1\n", 1000, false, SIZE_MAX, noComma);
  EXPECT_EQ(c.writes, (Lines{"'A'.1", "\n"}));
  c = convert("EXPORTS\n", 1000, false, SIZE_MAX, both);
  EXPECT_EQ(c.result, ExportResult::done);
  EXPECT_EQ(c.writes, Lines{});

  // The entry without an ordinal, and the line it stands on; a line cut at
  // the limit counts once.
  long line = 0;
  const std::string longComment = "; " + std::string(2 * kLineLimit, '-') + " @1\n";
  c = convert("EXPORTS\n" + longComment + "  A @1\n\n  Var DATA ; no ordinal\n  B @2\n", 7, false,
              SIZE_MAX, both, &line);
  EXPECT_EQ(c.result, ExportResult::invalidLine);
  EXPECT_EQ(c.invalid, "Var DATA");
  EXPECT_EQ(line, 5);
  EXPECT_EQ(c.writes, Lines{"'A'.1"});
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
