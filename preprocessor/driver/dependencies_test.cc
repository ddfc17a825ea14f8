/*
 * Compares the escaped names and whole rule texts with exact strings, so a changed blank or line
 * end fails here too.
 */
#include "driver/dependencies.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

TEST(Dependencies, NamesAreEscapedTheWayMakeReadsThem) {
  const struct {
    const char* name;
    const char* escaped;
  } cases[] = {
      {"src/intro.scr", "src/intro.scr"},
      {"my manual.scr", "my\\ manual.scr"},
      {"tab\there", "tab\\\there"},
      {"issue#3.scr", "issue\\#3.scr"},
      {"cost$.scr", "cost$$.scr"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeEscape(c.name), c.escaped) << c.name;
}

TEST(Dependencies, OneRuleContinuedBeforeItGrowsTooLong) {
  // A `phonyFrom` equal to the number of prerequisites leaves no empty rules.
  EXPECT_EQ(DependencyRule({"out/manual.vel"}, {"manual.scr", "a b.scr"}, 2),
            "out/manual.vel: manual.scr a\\ b.scr\n");
  const std::string name(30, 'x');
  // The first two names bring the line to 66 columns; a third would make it 98, so it moves to a
  // continuation line that starts with one blank.
  EXPECT_EQ(DependencyRule({"t"}, {name + "1", name + "2", name + "3"}, 3),
            "t: " + name + "1 " + name + "2 \\\n " + name + "3\n");
  // Targets are make text already (-MT), and stand as given.
  EXPECT_EQ(DependencyRule({"$(OUT)/a.vel", "b"}, {"a.scr"}, 1), "$(OUT)/a.vel b: a.scr\n");
}

TEST(Dependencies, PhonyRulesForEveryPrerequisiteButTheInput) {
  // Index 1 passes over in.scr; the blank is escaped in the empty rule as well.
  EXPECT_EQ(DependencyRule({"out.vel"}, {"in.scr", "part one.scr", "ids.h"}, 1),
            "out.vel: in.scr part\\ one.scr ids.h\n"
            "\npart\\ one.scr:\n"
            "\nids.h:\n");
  EXPECT_EQ(DependencyRule({"out.vel"}, {}, 0), "out.vel:\n");
}

}  // namespace
}  // namespace scrivel
