/*
 * Runs wildcard searches over a small directory tree on disk and compares the collected names with
 * the expected ones, order included. The fixture builds a fresh tree for each of its tests,
 * remembers the working directory and puts it back before deleting the tree. The helper found
 * reads the result list and under builds the expected absolute names from short ones, so both
 * sides are plain string vectors. Several tests call expand repeatedly on the same object, because
 * results, the cancel flag and the error code have different lifetimes between calls.
 */
#include "foundation/ofcl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A small tree with the cases that decide what the collection finds:
//   root/ a.c b.c .hidden.c notes.txt link.c -> a.c  dangling.c -> (none)
//         sub.c/ in.c           a directory that matches the pattern itself
//         adir/ a1.c  adir/deeper/ d.c
//         zdir/ z1.c
//         .dot/ dotfile.c       never entered by a recursive search
//         linkdir -> adir       never entered by a recursive search
class FileTree : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in the string's own buffer, so root can be taken from
    // name only after the call.
    std::string name = (fs::temp_directory_path() / "ofcl_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root = name;
    // create_directory makes one level at a time, so adir has to come before adir/deeper.
    for (const char* dir : {"sub.c", "adir", "adir/deeper", "zdir", ".dot"})
      fs::create_directory(root + "/" + dir);
    for (const char* file : {"a.c", "b.c", ".hidden.c", "notes.txt", "sub.c/in.c", "adir/a1.c",
                             "adir/deeper/d.c", "zdir/z1.c", ".dot/dotfile.c"})
      std::ofstream(root + "/" + file) << "x\n";
    fs::create_symlink(root + "/a.c", root + "/link.c");
    fs::create_symlink(root + "/nowhere", root + "/dangling.c");
    fs::create_directory_symlink(root + "/adir", root + "/linkdir");
    saved = fs::current_path();
  }
  void TearDown() override {
    // Leave the tree first, since a test may have made a directory inside it the current one.
    fs::current_path(saved);
    fs::remove_all(root);
  }
  // Follows the node links instead of calling first and next, which keeps this const and leaves
  // the cursor of files where it was.
  std::vector<std::string> found() const {
    std::vector<std::string> names;
    for (OListNode* n = fcl.files.firstNode(); n; n = n->next)
      names.push_back(static_cast<OString*>(n->element)->text());
    return names;
  }
  std::vector<std::string> under(std::initializer_list<const char*> names) const {
    std::vector<std::string> full;
    for (const char* n : names) full.push_back(root + "/" + n);
    return full;
  }
  std::string root;
  fs::path saved;
  OFcl fcl;
};

TEST(OFcl, StartsEmpty) {
  OFcl fcl;
  EXPECT_STREQ(fcl.className(), "OFcl");
  EXPECT_EQ(fcl.cancelled(), 0);
  EXPECT_EQ(fcl.recurse, 0);
  EXPECT_TRUE(fcl.files.isEmpty());
  EXPECT_TRUE(fcl.directories.isEmpty());
  EXPECT_EQ(fcl.currentSpec.text(), nullptr);
  EXPECT_EQ(fcl.namePattern.text(), nullptr);
  EXPECT_EQ(fcl.attributes, 0x27u);
  EXPECT_EQ(fcl.batchSize, 200u);
  // 200 entries of 286 bytes each: 200 * 286 = 57200.
  EXPECT_EQ(fcl.bufferSize, 57200u);
  EXPECT_NE(fcl.findBuffer, nullptr);
}

TEST_F(FileTree, OneDirectoryGivesItsMatchingFilesInNameOrder) {
  fcl.expand((root + "/*.c").c_str(), 0, 0);
  EXPECT_EQ(found(), under({".hidden.c", "a.c", "b.c", "link.c"}))
      << "dot-files and links to files match; directories and dangling links do not";
  EXPECT_EQ(fcl.namePattern, "/*.c");

  fcl.clearResults();
  // The rule against dot-directories applies to subdirectories met during recursion; the directory
  // written in the pattern is searched without that check.
  fcl.expand((root + "/.dot/*").c_str(), 1, 0);
  EXPECT_EQ(found(), under({".dot/dotfile.c"})) << "a dot-directory named in the pattern is searched";
}

TEST_F(FileTree, RecursionIsBreadthFirst) {
  fcl.expand((root + "/*.c").c_str(), 1, 0);
  // The root's own matches come first, then adir, sub.c and zdir in name order, and only then
  // adir/deeper, which was appended to the queue while adir was being handled.
  EXPECT_EQ(found(), under({".hidden.c", "a.c", "b.c", "link.c", "adir/a1.c", "sub.c/in.c",
                            "zdir/z1.c", "adir/deeper/d.c"}));
  EXPECT_EQ(fcl.recurse, 1);
  // One specification per searched directory: the root, adir, sub.c, zdir and adir/deeper. Neither
  // .dot nor linkdir is queued.
  EXPECT_EQ(fcl.directories.count(), 5);
}

TEST_F(FileTree, RelativeAndBarePatternsGiveAbsoluteNames) {
  fs::create_directory(root + "/x:");
  std::ofstream(root + "/x:/f.c") << "x\n";
  fs::current_path(root);
  fcl.expand("*.c", 0, 0);
  fcl.expand("adir/*.c", 0, 0);
  // Only a leading '/' makes a pattern absolute, so "x:" is an ordinary directory name below the
  // current directory.
  fcl.expand("x:/*.c", 0, 0);
  EXPECT_EQ(found(), under({".hidden.c", "a.c", "b.c", "link.c", "adir/a1.c", "x:/f.c"}));

  fcl.clearResults();
  fs::current_path(root + "/zdir");
  fcl.expand("*", 0, 0);
  EXPECT_EQ(found(), under({"zdir/z1.c"}));
}

TEST_F(FileTree, ResultsAccumulateUntilCleared) {
  const std::string pattern = root + "/adir/*.c";
  fcl.expand(pattern.c_str(), 0, 0);
  fcl.expand(pattern.c_str(), 0, 0);
  EXPECT_EQ(found(), under({"adir/a1.c", "adir/a1.c"}));

  // The search starts at the node just appended to directories, so the two earlier adir
  // specifications are not searched again, even with recursion on.
  fcl.expand((root + "/zdir/*.c").c_str(), 1, 0);
  EXPECT_EQ(found(), under({"adir/a1.c", "adir/a1.c", "zdir/z1.c"}))
      << "a later call searches only what it adds itself";

  fcl.clearResults();
  EXPECT_TRUE(fcl.files.isEmpty());
  EXPECT_TRUE(fcl.directories.isEmpty());
}

TEST_F(FileTree, PatternsThatFindNothingLeaveTheResultsAlone) {
  fcl.expand((root + "/a.c").c_str(), 0, 0);
  ASSERT_EQ(found(), under({"a.c"}));
  const std::string patterns[] = {
      root + "/adir",        // a directory named without a wildcard
      root + "/adir/",       // no name at all
      root + "/missing/*.c",  // no such directory
      root + "/*.h",          // nothing matches
      root + "/linkdir",      // a linked directory
      root + "/notes.txt/*",  // not a directory
  };
  for (const std::string& p : patterns) {
    // With recursion the last component is also tried in the subdirectories found, and it must
    // match no file there either. ENOENT and ENOTDIR count as no match, so searchError stays 0.
    fcl.expand(p.c_str(), 1, 0);
    EXPECT_EQ(found(), under({"a.c"})) << p;
    EXPECT_EQ(fcl.searchError, 0) << p;
  }
  fcl.expand(nullptr, 0, 0);
  EXPECT_EQ(found(), under({"a.c"}));
}

TEST_F(FileTree, ADirectoryThatCannotBeSearchedIsToldFromNoMatch) {
  // A path longer than the host takes: the search fails, and says so.
  std::string deep = root;
  while (deep.size() < 5000) deep += "/" + std::string(200, 'd');
  // Each turn of the loop adds 201 bytes until the path has at least 5000, beyond the 4096 of
  // Linux's PATH_MAX. Every component stays below the 255-byte name limit, so it is the total
  // length that is refused.
  fcl.expand((deep + "/*.c").c_str(), 0, 0);
  EXPECT_TRUE(fcl.files.isEmpty());
  EXPECT_EQ(fcl.searchError, ENAMETOOLONG);
  // The next expand tells its own story, and clearing forgets it.
  fcl.expand((root + "/a.c").c_str(), 0, 0);
  EXPECT_EQ(fcl.searchError, 0);
  EXPECT_EQ(found(), under({"a.c"}));
  // Fails once more so that clearResults has a nonzero error to reset.
  fcl.expand((deep + "/*.c").c_str(), 0, 0);
  fcl.clearResults();
  EXPECT_EQ(fcl.searchError, 0);
}

TEST_F(FileTree, SweepSearchesThePatternFromItsRoot) {
  // The sweep starts at the first '/', which drops "c:" and leaves the absolute path of the tree.
  fcl.expand(("c:" + root + "/zdir/*.c").c_str(), 0, 1);
  EXPECT_EQ(found(), under({"zdir/z1.c"}));
  fcl.expand("*.c", 0, 1);
  EXPECT_EQ(found(), under({"zdir/z1.c"})) << "a sweep pattern without '/' searches nothing";
}

TEST_F(FileTree, CancelStopsSearchesUntilCleared) {
  fcl.cancel();
  EXPECT_NE(fcl.cancelled(), 0);
  // expand does not reset the flag, so a cancel made before the call stops the search before its
  // first directory.
  fcl.expand((root + "/*.c").c_str(), 1, 0);
  EXPECT_TRUE(fcl.files.isEmpty());
  fcl.clearResults();
  EXPECT_EQ(fcl.cancelled(), 0);
  fcl.expand((root + "/*.c").c_str(), 0, 0);
  EXPECT_EQ(fcl.files.count(), 4);
}

TEST_F(FileTree, LargeDirectoriesAndLongPathsComeWhole) {
  // More entries than one batch holds, with names long enough that the full
  // names pass 260 bytes.
  std::string dir = root + "/" + std::string(200, 'd');
  fs::create_directory(dir);
  dir += "/" + std::string(100, 'e');
  fs::create_directory(dir);
  std::vector<std::string> expected;
  for (int i = 0; i < 450; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    // The file name has 240 + 3 + 2 = 245 bytes, within the 255-byte limit. The zero-padded number
    // makes byte-wise name order equal to counting order, so expected needs no sorting.
    std::string name = dir + "/" + std::string(240, 'f') + number + ".c";
    std::ofstream(name) << "x\n";
    expected.push_back(name);
  }
  fcl.expand((root + "/*.c").c_str(), 1, 0);
  std::vector<std::string> names = found();
  // The 8 are the fixture's own matches, as in the recursion test. The 450 need at least three
  // host calls at 200 entries a call, and come last because adir/deeper is queued before this
  // directory.
  ASSERT_EQ(names.size(), 8u + 450u);
  // The deepest directory comes last; compared whole to keep a failure short.
  EXPECT_TRUE(std::vector<std::string>(names.end() - 450, names.end()) == expected);
}

}  // namespace
