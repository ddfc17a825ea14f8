#include "engine/reference_ends.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/test_support.h"

namespace scrivel {
namespace {

// The reading the grammar describes, unit by unit with nothing skipped:
// what the search and the table must both give.
ReferenceEnd Plainly(const Engine& run, const ReferenceGrammar& g, std::string_view text, size_t name) {
  size_t depth = 1;
  for (size_t i = name; i < text.size();) {
    const size_t unit = UnitAt(run, text, i);
    const UnitRole role = unit == 1 ? RoleOf(g, text[i]) : UnitRole::kText;
    if (role == UnitRole::kPeriod && --depth == 0) return {i, NoEnd::kPeriod};
    if (role == UnitRole::kOpener) ++depth;
    if (role == UnitRole::kQuote) {
      size_t j = i + 1;
      while (j < text.size() && text[j] != text[i]) j += UnitAt(run, text, j);
      if (j >= text.size()) return {std::string::npos, text[i] == '"' ? NoEnd::kDoubleQuote : NoEnd::kSingleQuote};
      i = j;
    }
    i += unit;
  }
  return {std::string::npos, NoEnd::kPeriod};
}

void UseShiftJisLeadBytes(Engine& run) {
  const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  std::copy(std::begin(ranges), std::end(ranges), run.settings.vectors);
}

TEST(ReferenceGrammar, EachTextClosesItsReferencesByItsOwnRule) {
  CapturedRun run;
  struct Case {
    ReferenceGrammar g;
    const char* text;  // the name begins after the first byte
    long end;          // the closing period, or -1
  } cases[] = {
      {kLineReference, ":note text='a.b c'. here", 18},
      {kLineReference, ":note x=&sym..", 13},
      {kLineReference, "&a:b.c.", 6},
      {kValueReference, "&a:b.c.", 4},
      {kValueReference, "&a'.'", 3},
      {kValueReference, "&x&y.z.", 6},
      {kAttributeReference, "&x&y.z.", 4},
      {kLineReference, "&name \"a.", -1},
      {kValueReference, "&", -1},
  };
  for (const Case& c : cases) {
    const ReferenceEnd end = FindReferenceEnd(run, c.g, c.text, 1);
    EXPECT_EQ(end.Found() ? static_cast<long>(end.at) : -1, c.end) << c.text;
  }
  EXPECT_EQ(FindReferenceEnd(run, kLineReference, "&name \"a.", 1).why, NoEnd::kDoubleQuote);
}

// The search (with its wide single-byte steps) and the table (filled from
// the end, and again after replacements) against the plain reading, on
// texts drawn from the bytes that matter, single- and double-byte.
TEST(ReferenceGrammar, SearchAndTableGiveWhatThePlainReadingGives) {
  TestRandom random(7);
  for (bool doubleByte : {false, true}) {
    CapturedRun run;
    if (doubleByte) UseShiftJisLeadBytes(run);
    ReferenceEndsRoom room;
    for (int i = 0; i < 400; ++i) {
      std::string text = random.Text("&&&&::....'\"ab\x81\x82 ", 1 + random.Below(i % 4 == 0 ? 120 : 30));
      if (i % 5 == 0) text = std::string(20 + i % 23, '&') + text + std::string(20, '.');
      for (const ReferenceGrammar& g : {kLineReference, kValueReference, kAttributeReference}) {
        ReferenceEnds table(run, g, room);
        table.Start(text.size());
        // From the end first, as a resolution replaces from the start.
        for (size_t name = text.size() + 1; name-- > 1;) {
          const ReferenceEnd want = Plainly(run, g, text, name);
          const ReferenceEnd found = FindReferenceEnd(run, g, text, name);
          const ReferenceEnd looked = table.End(text, name);
          ASSERT_EQ(found.at, want.at) << text << " from " << name;
          ASSERT_EQ(looked.at, want.at) << text << " from " << name;
          if (!want.Found()) {
            ASSERT_EQ(looked.why, want.why) << text << " from " << name;
            ASSERT_EQ(found.why, want.why) << text << " from " << name;
          }
        }
        // A replacement at the front: the entries of the tail stay.
        const std::string value = text.substr(0, random.Below(text.size() + 1));
        const size_t kept = text.size() - std::min(text.size(), value.size() / 2);
        std::string changed = value + text.substr(text.size() - kept);
        table.Changed(kept, changed.size());
        for (size_t name = 1; name <= changed.size(); ++name) {
          ASSERT_EQ(table.End(changed, name).at, Plainly(run, g, changed, name).at) << changed << " from " << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scrivel
