#include "driver/where_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

// Output lines 1-3 from main.scr 10-12, 4-5 made by macro NOTE on line 13
// from its body lines 3-4 in "my macros.scr", 6 from main.scr 20.
const char kMap[] =
    "# scrivel line map\n"
    "output manual.vel\n"
    "1 3 main.scr 10\n"
    "4 5 main.scr 13 NOTE my\\040macros.scr 3\n"
    "6 6 main.scr 20\n";

LoadedMap Load(const std::string& text) {
  LoadedMap map;
  size_t bad = 0;
  EXPECT_TRUE(ParseLineMap(text, map, bad)) << "line " << bad;
  return map;
}

std::string Rewrite(const LoadedMap& map, const std::string& line) {
  std::string out;
  RewriteLine(map, line, out);
  return out;
}

TEST(WhereFilter, RewritesEachFormCompilersWrite) {
  const LoadedMap map = Load(kMap);
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"manual.vel:2: error: bad tag\n", "main.scr:11: error: bad tag\n"},
      {"manual.vel(3) : warning H4000\n", "main.scr:12 : warning H4000\n"},
      {"Error in manual.vel, line 6: x\n", "Error in main.scr:20: x\n"},
      {"manual.vel line 1\n", "main.scr:10\n"},
      {"\"manual.vel\", line 2: y\n", "main.scr:11: y\n"},
      // A macro's line: the reference's line, the body line at the end of
      // the message, before its line end (CR LF kept).
      {"manual.vel:5: bad\r\n", "main.scr:13: bad (in macro NOTE at my macros.scr:4)\r\n"},
      {"manual.vel:4: a; manual.vel(6): b",
       "main.scr:13: a; main.scr:20: b (in macro NOTE at my macros.scr:3)"},
      // Several on one line, and a line without a line end.
      {"manual.vel:1 manual.vel:3", "main.scr:10 main.scr:12"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewrite(map, c.in), c.out) << c.in;
}

TEST(WhereFilter, LeavesEverythingElseByteForByte) {
  const LoadedMap map = Load(kMap);
  const char* const same[] = {
      "xmanual.vel:2: a name that only ends like it\n",
      "dir/manual.vel:2: another file of that name\n",
      "manual.vel.bak:2 manual.velx:2 manual.vel-1:2\n",
      "MANUAL.VEL:2: case as written\n",
      "manual.vel, Line 2 manual.vel  line 2 manual.vel: 2\n",
      "manual.vel:7 beyond the map, manual.vel:0 before it\n",
      "manual.vel(2 unclosed, manual.vel() empty, manual.vel:\n",
      "manual.vel:99999999999999999999999 too long to be a line\n",
      "no reference at all \x82\xa0 \0 bytes\n",
      "",
  };
  for (const char* line : same) EXPECT_EQ(Rewrite(map, line), line) << line;
  const std::string withNul("manual.vel:1\0tail\n", 18);
  EXPECT_EQ(Rewrite(map, withNul), std::string("main.scr:10\0tail\n", 17));
}

TEST(WhereFilter, RefusesWhatIsNoLineMap) {
  const struct {
    const char* text;
    size_t badLine;
  } cases[] = {
      {"1 1 a.scr 1\n", 1},                                   // no output line first
      {"output a.vel\n1 1 a.scr\n", 2},                       // too few fields
      {"output a.vel\n1 1 a.scr 1 M b.scr\n", 2},             // a macro without its line
      {"output a.vel\n2 1 a.scr 1\n", 2},                     // last before first
      {"output a.vel\n1 2 a.scr 1\n2 2 a.scr 5\n", 3},        // overlapping
      {"output a.vel\n1 1 a.scr x\n", 2},                     // not a number
      {"output a.vel\n1 1 a\\9x.scr 1\n", 2},                 // a broken escape
      {"output a.vel\noutput b.vel\n", 2},                    // named twice
      {"# only a comment\n", 2},                              // no output line at all
      {"output a.vel\n0 1 a.scr 1\n", 2},                     // line 0
  };
  for (const auto& c : cases) {
    LoadedMap map;
    size_t bad = 0;
    EXPECT_FALSE(ParseLineMap(c.text, map, bad)) << c.text;
    EXPECT_EQ(bad, c.badLine) << c.text;
  }
  // An empty map of an empty output is a map.
  LoadedMap map;
  size_t bad = 0;
  EXPECT_TRUE(ParseLineMap("# scrivel line map\noutput a\\040b.vel\n", map, bad));
  EXPECT_EQ(map.output, "a b.vel");
  EXPECT_TRUE(map.entries.empty());
}

TEST(WhereFilter, FindsTheEntryOfEachLine) {
  const LoadedMap map = Load(kMap);
  EXPECT_EQ(map.Find(0), nullptr);
  EXPECT_EQ(map.Find(1)->line, 10);
  EXPECT_EQ(map.Find(3)->line, 10);
  EXPECT_EQ(map.Find(4)->macro, "NOTE");
  EXPECT_EQ(map.Find(6)->line, 20);
  EXPECT_EQ(map.Find(7), nullptr);
}

TEST(WhereFilter, OptionSpellings) {
  EXPECT_TRUE(IsWhereOption("--where"));
  EXPECT_TRUE(IsWhereOption("--where=m.map"));
  EXPECT_FALSE(IsWhereOption("--wherever"));
  EXPECT_FALSE(IsWhereOption("-where"));
  EXPECT_FALSE(IsWhereOption("where"));
}

}  // namespace
}  // namespace scrivel
