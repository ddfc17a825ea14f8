/*
 * Pins down what callers of OString may rely on, seen through text(), length() and the address of
 * the text block. The thread through the tests is that a string without text (a null text())
 * differs from one with empty text, though the two compare equal. Edits that find nothing to
 * change must also leave the block where it is. No state passes between tests; the table-driven
 * ones build fresh strings for each row, so a failing EXPECT does not disturb the rows after it.
 */
#include "foundation/ostring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

TEST(OStringEmptyStates, NoTextAndEmptyTextStayApart) {
  OString none;
  EXPECT_EQ(none.text(), nullptr);
  EXPECT_EQ(none.length(), 0u);
  none.append("a");
  none += "a";
  none += 7L;
  none += 2.5;
  EXPECT_EQ(none.text(), nullptr) << "appending to a string without text gives it none";

  OString empty;
  empty.assign("");
  ASSERT_NE(empty.text(), nullptr);
  EXPECT_EQ(empty.length(), 0u);
  empty.append("a");
  EXPECT_STREQ(empty.text(), "a");

  // Each way to "no text" gives none, each way to "empty text" gives a block.
  const char* absent = nullptr;
  // The two typed null pointers select different overloads, and these do not agree: assigning a
  // null const char* takes the text away, assigning a null const OString* changes nothing.
  const OString* absentString = nullptr;
  EXPECT_EQ(OString(absent).text(), nullptr);
  EXPECT_EQ(OString(none).text(), nullptr);
  EXPECT_EQ(OString(absentString).text(), nullptr);
  EXPECT_STREQ(OString("").text(), "");
  EXPECT_STREQ(OString(OString("")).text(), "");
  // Literal 0 acts as a size here, not as a null pointer: the result has room for no characters
  // but still has its terminator.
  EXPECT_STREQ(OString(0).text(), "");

  OString s("x");
  s = none;
  EXPECT_EQ(s.text(), nullptr) << "= with a string without text takes the text away";
  s = "y";
  s.assign(absent);
  EXPECT_EQ(s.text(), nullptr);
  s = "y";
  s = absentString;
  EXPECT_STREQ(s.text(), "y") << "= with an absent pointer leaves the string alone";
  s += absentString;
  s.append(absent);
  EXPECT_STREQ(s.text(), "y");
}

TEST(OStringEmptyStates, SizedConstructorGivesRoomForSizeCharacters) {
  OString s(32);
  ASSERT_NE(s.text(), nullptr);
  EXPECT_EQ(s.length(), 0u);
  // This overwrites the terminator too, so length() may not be called until index 32, the 33rd
  // byte, is set to zero.
  std::memset(s.text(), 'x', 32);  // the sanitizer build catches a short block
  s.text()[32] = '\0';
  EXPECT_EQ(s.length(), 32u);
}

TEST(OString, CopiesAreDeep) {
  OString a("abc");
  OString b(a);
  OString c(&a);
  OString d;
  d = a;
  a.text()[0] = 'X';
  EXPECT_STREQ(b.text(), "abc");
  EXPECT_STREQ(c.text(), "abc");
  EXPECT_STREQ(d.text(), "abc");
  EXPECT_NE(b.text(), a.text());
  // Self-assignment must not release the text before it has been copied.
  d = d;
  EXPECT_STREQ(d.text(), "abc");
}

// The arguments point into the block being changed, so they must be read before it is freed or
// overwritten. For example, x holds "abababab" when text() + 6 is assigned, which leaves its last
// two characters, "ab".
TEST(OString, OwnTextMayBeTheArgument) {
  OString x("ab");
  x.append(x.text());
  EXPECT_STREQ(x.text(), "abab");
  x += x;
  EXPECT_STREQ(x.text(), "abababab");
  x.assign(x.text() + 6);
  EXPECT_STREQ(x.text(), "ab");
  x.replaceAll(x.text() + 1, x.text());  // "b" by "ab", both inside x
  EXPECT_STREQ(x.text(), "aab");
}

TEST(OString, NumbersAsText) {
  OString s;
  s = -5L;
  EXPECT_STREQ(s.text(), "-5");
  s = 4294967295UL;
  EXPECT_STREQ(s.text(), "4294967295");
  // Written as a subtraction because 2147483648 does not fit an int; the bare negative literal
  // would be a long and choose another overload.
  s = -2147483647 - 1;
  EXPECT_STREQ(s.text(), "-2147483648");
  s = 4000000000u;
  EXPECT_STREQ(s.text(), "4000000000");
  s = -9223372036854775807L - 1;
  EXPECT_STREQ(s.text(), "-9223372036854775808");
  s = 18446744073709551615UL;
  EXPECT_STREQ(s.text(), "18446744073709551615");
  // Appends the digit instead of adding: the number before it is already text.
  s += 3;
  EXPECT_STREQ(s.text(), "184467440737095516153");
  s = "n";
  s += 12u;
  s += -1L;
  EXPECT_STREQ(s.text(), "n12-1");

  // Doubles carry 15 significant digits, without trailing zeros, and turn to an exponent when it
  // reaches 15, so 1e16 is "1e+16". Seventeen digits would show 0.1 as 0.10000000000000001.
  struct {
    double value;
    const char* text;
  } const doubles[] = {
      {1.0 / 3.0, "v=0.333333333333333"}, {100.0, "v=100"},     {1e16, "v=1e+16"},
      {-2.5, "v=-2.5"},                   {-1e-300, "v=-1e-300"}, {1.7976931348623157e308, "v=1.79769313486232e+308"},
  };
  for (const auto& c : doubles) {
    OString v("v=");
    v += c.value;
    EXPECT_STREQ(v.text(), c.text);
  }
  s = 0.1;
  EXPECT_STREQ(s.text(), "0.1");
}

// Matches are taken from left to right without overlap, and inserted text is not searched again.
// In "aaa" the first "aa" becomes "b" and the single "a" left over stays, giving "ba"; the "&"
// within "&amp." does not start another replacement.
TEST(OString, ReplaceAll) {
  struct {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
  } const cases[] = {
      {"a&&b", "&", "&amp.", "a&amp.&amp.b"},
      {"if (a &&", "&", "&amp.", "if (a &amp.&amp."},
      {"&", "&", "&amp.", "&amp."},
      {"aaa", "aa", "b", "ba"},
      {"aaaa", "aa", "b", "bb"},
      {"x&y", "&", "", "xy"},
      {"&&", "&", "", ""},
      {"abcabc", "abc", "abcabc", "abcabcabcabc"},
      {"head tail", "head", "H", "H tail"},
      {"head tail", "tail", "T", "head T"},
  };
  for (const auto& c : cases) {
    OString s(c.text);
    s.replaceAll(c.search, c.replacement);
    EXPECT_STREQ(s.text(), c.result) << c.text << " / " << c.search << " / " << c.replacement;
  }

  OString line("a:b#c&d");
  // "&" has to go first: after the ":" step it would also hit the new "&colon." and make it
  // "&amp.colon.".
  line.replaceAll("&", "&amp.").replaceAll(":", "&colon.").replaceAll("#", "&numsign.");
  EXPECT_STREQ(line.text(), "a&colon.b&numsign.c&amp.d");
}

TEST(OString, ReplaceAllThatChangesNothingKeepsTheBlock) {
  OString s("abc");
  char* block = s.text();
  s.replaceAll("x", "y");
  s.replaceAll("", "y");
  s.replaceAll(nullptr, "y");
  // A null replacement means no change, whereas an empty one deletes each match ("x&y" becomes
  // "xy").
  s.replaceAll("b", nullptr);
  EXPECT_EQ(s.text(), block);
  EXPECT_STREQ(s.text(), "abc");

  OString none;
  none.replaceAll("a", "b");
  EXPECT_EQ(none.text(), nullptr);
}

TEST(OString, TrimmingAndCutting) {
  enum Op { Trailing, Leading, AfterFirst, BeforeLast };
  struct {
    const char* text;
    Op op;
    char c;
    const char* result;
  } const cases[] = {
      {"   ", Trailing, ' ', ""},
      {"ab  ", Trailing, ' ', "ab"},
      {" a b ", Trailing, ' ', " a b"},
      {"a b", Trailing, ' ', "a b"},
      {"   ", Leading, ' ', ""},
      {"  ab ", Leading, ' ', "ab "},
      {"abc", AfterFirst, '.', "abc"},
      {"a.b.c", AfterFirst, '.', "b.c"},
      {"abc.", AfterFirst, '.', ""},
      {"a.b.c", BeforeLast, '.', "a.b"},
      {".ext", BeforeLast, '.', ""},
      {"c:\\src\\file.cpp", BeforeLast, '.', "c:\\src\\file"},
      {"c:\\src\\file.cpp", BeforeLast, '\\', "c:\\src"},
      {"\xE4x\xE4y", BeforeLast, '\xE4', "\xE4x"},
  };
  for (const auto& c : cases) {
    OString s(c.text);
    switch (c.op) {
      case Trailing: s.stripTrailing(c.c); break;
      case Leading: s.stripLeading(c.c); break;
      case AfterFirst: s.keepAfterFirst(c.c); break;
      case BeforeLast: s.keepBeforeLast(c.c); break;
    }
    // Even a string trimmed down to nothing keeps empty text and does not fall back to having
    // none.
    ASSERT_NE(s.text(), nullptr) << c.text;
    EXPECT_STREQ(s.text(), c.result) << c.text << " op " << c.op;
  }
}

TEST(OString, TrimmingWithoutAMatchKeepsTheBlock) {
  OString s("abc");
  char* block = s.text();
  s.stripTrailing('x').stripLeading('x').keepAfterFirst('x').keepBeforeLast('x');
  // A zero character counts as not found, although every text ends in one; matching the terminator
  // would make keepAfterFirst start beyond the text.
  s.stripTrailing('\0').stripLeading('\0').keepAfterFirst('\0').keepBeforeLast('\0');
  EXPECT_EQ(s.text(), block);
  EXPECT_STREQ(s.text(), "abc");

  OString none;
  none.stripTrailing('a').stripLeading('a').keepAfterFirst('a').keepBeforeLast('a');
  EXPECT_EQ(none.text(), nullptr);
}

TEST(OString, ComparisonIsByteWiseUnsigned) {
  struct {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"abc", "abd", -1}, {"ab", "abc", -1},  {"abc", "ab", 1}, {"\xE4", "z", 1},
      {"abc", "abc", 0},  {"", "", 0},        {"", "a", -1},    {"a\x80", "a\x7F", 1},
  };
  // Only the sign of compare() is promised, so results are reduced to -1, 0 or 1 before the check.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    OString a(c.a);
    OString b(c.b);
    EXPECT_EQ(sign(OString::compare(a, b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(a.compare(b)), c.sign);
    EXPECT_EQ(a == c.b, c.sign == 0);
    EXPECT_EQ(a != c.b, c.sign != 0);
    EXPECT_EQ(a < c.b, c.sign < 0);
    EXPECT_EQ(a > c.b, c.sign > 0);
    EXPECT_EQ(a <= c.b, c.sign <= 0);
    EXPECT_EQ(a >= c.b, c.sign >= 0);
    EXPECT_EQ(a < b, c.sign < 0);
    EXPECT_EQ(a == b, c.sign == 0);
  }
}

TEST(OString, AbsentTextComparesAsEmptyText) {
  OString none;
  OString empty("");
  const char* absent = nullptr;
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(none == absent);
  EXPECT_TRUE(empty == absent);
  EXPECT_TRUE(none < "a");
  EXPECT_TRUE(OString("a") > absent);
  EXPECT_EQ(OString::compare(none, empty), 0);
}

TEST(OString, StreamOutputAndInput) {
  std::ostringstream out;
  out << OString("ab") << OString() << OString("") << OString("c");
  EXPECT_EQ(out.str(), "abc");

  std::istringstream in("  first second");
  OString s;
  in >> s;
  EXPECT_STREQ(s.text(), "first");
  in >> s;
  EXPECT_STREQ(s.text(), "second");
  in >> s;
  EXPECT_STREQ(s.text(), "second") << "no word leaves the string unchanged";
  // The failed state is what ends a loop such as while (in >> s).
  EXPECT_TRUE(in.fail());

  // One read takes at most 259 characters, so 300 come out as 259 and then 41.
  std::istringstream longWord(std::string(300, 'w'));
  longWord >> s;
  EXPECT_EQ(s.length(), 259u);
  longWord >> s;
  EXPECT_EQ(s.length(), 41u) << "the rest of a long word is the next word";
}

}  // namespace
