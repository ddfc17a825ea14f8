#include "engine/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/test_support.h"

namespace scrivel {
namespace {

// A run whose lead-byte table holds the Shift-JIS ranges.
class DbcsText : public ::testing::Test {
 protected:
  void SetUp() override {
    const unsigned char table[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    memcpy(run.settings.vectors, table, sizeof table);
  }
  CapturedRun run;
};

TEST(LeadBytes, TableRangesAndEnd) {
  CapturedRun run;
  EXPECT_EQ(IsDBCSChar(run, 0x81), 0) << "empty table";
  const unsigned char table[] = {0x81, 0x9F, 0xE0, 0xE0, 0xF0, 0, 0xF1, 0xF2};
  memcpy(run.settings.vectors, table, sizeof table);
  EXPECT_EQ(IsDBCSChar(run, 0x80), 0);
  EXPECT_EQ(IsDBCSChar(run, 0x81), 1);
  EXPECT_EQ(IsDBCSChar(run, 0x9F), 1);
  EXPECT_EQ(IsDBCSChar(run, 0xA0), 0);
  EXPECT_EQ(IsDBCSChar(run, 0xE0), 1);
  EXPECT_EQ(IsDBCSChar(run, 0xF1), 0) << "the pair with a 0 byte ends the table";
  EXPECT_EQ(IsDBCSChar(run, 0), 0);
  // A table filled to its last pair has no end marker and must still stop.
  memset(run.settings.vectors, 0xC0, sizeof run.settings.vectors);
  EXPECT_EQ(IsDBCSChar(run, 0xC0), 1);
  EXPECT_EQ(IsDBCSChar(run, 0), 0);
  EXPECT_EQ(IsDBCSChar(run, 0xC1), 0);
}

TEST(PlainText, SearchAndWhiteSpaceActAsSingleByte) {
  CapturedRun run;
  const char text[] = "ab\x82xcd\x81\x40z";
  EXPECT_EQ(strstr(run, text, "x"), text + 3);
  EXPECT_EQ(strstr(run, text, "cd"), text + 4);
  EXPECT_EQ(strstr(run, text, "q"), nullptr);
  EXPECT_EQ(strstr(run, "", ""), nullptr) << "an empty text gives none";
  EXPECT_EQ(FindNextWhiteSpace(run, text), nullptr) << "0x81 0x40 is two plain bytes";
  char white[] = "\x81\x40x";
  RemoveWhiteSpace(run, white);
  EXPECT_STREQ(white, "\x81\x40x");
}

TEST_F(DbcsText, SearchNeverMatchesOnATrailByte) {
  struct Case {
    const char* text;
    const char* pattern;
    long want;  // offset, or -1 for none
  } cases[] = {
      {"\x82x", "x", -1},                 // x is the trail byte
      {"\x82xx", "x", 2},                 // the next unit matches
      {"\x82x\x82xax", "x", 5},           // several trail-byte hits skipped
      {"a\x82xb", "\x82x", 1},            // match begins at the second unit
      {"\x82\x82x", "\x82x", -1},         // \x82x here straddles units
      {"ab&cd", "&", 2},
      {"\x81", "x", -1},                  // lead byte before the end
      {"", "", -1},
      {"abc", "", 0},
  };
  for (const Case& c : cases) {
    const char* hit = strstr(run, c.text, c.pattern);
    long got = hit ? hit - c.text : -1;
    EXPECT_EQ(got, c.want) << "text " << testing::PrintToString(std::string(c.text))
                           << " pattern " << c.pattern;
  }
}

TEST_F(DbcsText, WhiteSpaceRoutinesKnowTheDoubleByteBlank) {
  const char text[] = "ab\x81\x40" "cd";
  EXPECT_EQ(FindNextWhiteSpace(run, text), text + 2);
  EXPECT_EQ(FindNextWhiteSpace(run, "\x82 \x82\t"), nullptr) << "trail bytes are no white space";
  EXPECT_EQ(FindNextWhiteSpace(run, "x\x82"), nullptr) << "lead byte before the end";

  char lead[] = " \t\r\n\x81\x40 \x82\x40z";
  RemoveWhiteSpace(run, lead);
  EXPECT_STREQ(lead, "\x82\x40z") << "another double-byte character stops";
  std::string s = "\x81\x40\x81\x40 x y";
  RemoveWhiteSpace(run, s);
  EXPECT_EQ(s, "x y");
  char none[] = "x  ";
  RemoveWhiteSpace(run, none);
  EXPECT_STREQ(none, "x  ");
}

using Tokens = std::vector<std::pair<std::string, int>>;

Tokens Tokenize(Engine& run, const char* text) {
  Tokens got;
  std::string token;
  int result = GetNextToken(run, text, token);
  while (result != kNoToken) {
    got.emplace_back(token, result);
    result = GetNextToken(run, nullptr, token);
  }
  EXPECT_EQ(token, "") << "the closing call empties the token";
  EXPECT_EQ(GetNextToken(run, nullptr, token), kNoToken) << "further calls keep giving 0";
  return got;
}

// The wide search and the byte-by-byte tail must agree wherever the byte
// sits: before, across and after a sixteen-byte stretch, and never past the
// end it is given.
TEST(PlainText, FindAnyFindsTheFirstOfItsBytesAtEveryOffset) {
  for (size_t length = 0; length <= 200; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      std::string text(length, 'x');
      if (at < length) text[at] = ':';
      if (at + 3 < length) text[at + 3] = '&';  // a later one does not count
      const char* begin = text.data();
      const char* found = FindAny<'&', ':'>(begin, begin + length);
      EXPECT_EQ(found - begin, static_cast<long>(at))
          << "length " << length << " at " << at;
    }
  }
  // With bytes before the start that may be read: those never count.
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      std::string text = std::string(20, ':') + std::string(length, 'x');
      if (at < length) text[20 + at] = '&';
      const char* begin = text.data() + 20;
      const char* found = FindAny<'&', ':'>(begin, begin + length, text.data());
      EXPECT_EQ(found - begin, static_cast<long>(at)) << "length " << length << " at " << at;
    }
  }
  const std::string text = "abc&def";
  EXPECT_EQ(FindAny<'&'>(text.data(), text.data() + 3), text.data() + 3);  // end is a bound
}

// One pass tells where a line ends and what comes before that end, the
// same wherever the bytes stand against the sixteen-byte blocks.
TEST(PlainText, SurveyLineSeesOnlyWhatComesBeforeTheLineEnd) {
  const struct {
    std::string line;
    size_t stop;  // where the line feed or NUL is (the size: none)
    bool opening;
    bool colonA;
  } cases[] = {
      {"plain words\n", 11, false, false},
      {"a &b. c\n", 7, true, false},
      {":p.x\n", 4, true, false},
      {"see :artwork name='x'.\n", 22, true, true},
      {"no end :a", 9, true, true},
      {"ends in a colon:", 16, true, false},
      {"before\n:after", 6, false, false},            // the next line is not looked at
      {std::string("x\0:a&\n", 6), 1, false, false},  // nor what a NUL hides
      {":\na", 1, true, false},
  };
  for (const auto& c : cases) {
    for (size_t pad : {0, 5, 15, 16, 17, 31, 40}) {  // where the blocks fall
      const std::string line = std::string(pad, 'w') + c.line;
      const LineSurvey survey = SurveyLine(line.data(), line.data() + line.size());
      EXPECT_EQ(survey.stop - line.data(), static_cast<long>(pad + c.stop)) << c.line << " pad " << pad;
      EXPECT_EQ(survey.opening, c.opening) << c.line << " pad " << pad;
      EXPECT_EQ(survey.colonA, c.colonA) << c.line << " pad " << pad;
    }
  }
}

TEST(Tokenizer, SplitsWordsOperatorsAndQuotes) {
  CapturedRun run;
  struct Case {
    const char* text;
    Tokens want;
  } cases[] = {
      {"symbol=abc text='Hello World'\n", {{"symbol=abc", 1}, {"text='Hello World'", 2}}},
      {"a+b", {{"a", 1}, {"+", 3}, {"b", 1}}},
      {"(x)", {{"(", 3}, {"x", 1}, {")", 3}}},
      {"a - b", {{"a", 1}, {"-", 3}, {"b", 1}}},
      {"1*2/3", {{"1", 1}, {"*", 3}, {"2", 1}, {"/", 3}, {"3", 1}}},
      {"it's here\n", {{"it's here\n", 2}}},          // quote never closed
      {"\"it's\" x", {{"\"it's\"", 2}, {"x", 1}}},     // ' inside "..." is plain
      {"'a'b c", {{"'a'b", 2}, {"c", 1}}},            // closed again: still 2
      {"x='a+b (c)'-y", {{"x='a+b (c)'", 2}, {"-", 3}, {"y", 1}}},
      {" \t\r\n lead  trail \n", {{"lead", 1}, {"trail", 1}}},
      {"", {}},
      {" \t\n", {}},
      {"\x81\x40x", {{"\x81\x40x", 1}}},  // empty table: plain bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokenize(run, c.text), c.want) << "text " << testing::PrintToString(std::string(c.text));
  }
}

TEST_F(DbcsText, TokenizerStepsOverDoubleByteCharacters) {
  EXPECT_EQ(Tokenize(run, "ab\x81\x40" "cd"), (Tokens{{"ab", 1}, {"cd", 1}}));
  EXPECT_EQ(Tokenize(run, "\x81\x40\x81\x40x"), (Tokens{{"x", 1}}));
  // Trail bytes equal to a quote, an operator or a blank do not count.
  EXPECT_EQ(Tokenize(run, "\x82'a \x82+b \x82 c"), (Tokens{{"\x82'a", 1}, {"\x82+b", 1}, {"\x82 c", 1}}));
  // Inside quotes the double-byte blank is part of the token.
  EXPECT_EQ(Tokenize(run, "t='a\x81\x40" "b' z"), (Tokens{{"t='a\x81\x40" "b'", 2}, {"z", 1}}));
  EXPECT_EQ(Tokenize(run, "x\x82"), (Tokens{{"x\x82", 1}}));
}

TEST(Tokenizer, LeavesTheCallersTextAloneAndRestartsOnNewText) {
  CapturedRun run;
  char text[] = "  one two";
  std::string token;
  EXPECT_EQ(GetNextToken(run, text, token), kPlainToken);
  EXPECT_EQ(token, "one");
  EXPECT_STREQ(text, "  one two");
  EXPECT_EQ(GetNextToken(run, "fresh", token), kPlainToken);
  EXPECT_EQ(token, "fresh");
  EXPECT_EQ(GetNextToken(run, nullptr, token), kNoToken);
}

TEST(Tokenizer, LongTokensAreKeptWhole) {
  CapturedRun run;
  std::string value(3000, 'v');
  std::string text = "text='" + value + "' next";
  std::string token;
  EXPECT_EQ(GetNextToken(run, text.c_str(), token), kQuotedToken);
  EXPECT_EQ(token, "text='" + value + "'");
  EXPECT_EQ(GetNextToken(run, nullptr, token), kPlainToken);
  EXPECT_EQ(token, "next");
}

}  // namespace
}  // namespace scrivel
