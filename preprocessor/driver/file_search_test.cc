#include "driver/file_search.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "driver/host_path.h"
#include "driver/process_file.h"
#include "driver/scratch_dir.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

std::string Times(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// logo.bmp is in the current directory and in the second INCLUDE directory;
// only2.bmp only there; dir.bmp is a directory here and a file there.
class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("logo.bmp", "here");
    dir_.Write("sub/pic.bmp", "sub");
    dir_.MakeDir("dir.bmp");
    dir_.MakeDir("inc1");
    dir_.Write("inc2/logo.bmp", "there");
    dir_.Write("inc2/only2.bmp", "there");
    dir_.Write("inc2/dir.bmp", "there");
    setenv("INCLUDE", "inc1:inc2", 1);
  }
  ScratchDir dir_;
  // A run remembers what its searches found; each test is a run of its own.
  CapturedRun run;
};

TEST_F(FileSearchTest, CleansTheNameThenSearches) {
  struct Case {
    const char* written;
    const char* cleaned;
    int found;
    const char* full;
  } cases[] = {
      {"logo.bmp", "logo.bmp", 1, "logo.bmp"},
      {" \t logo.bmp  a comment\n", "logo.bmp", 1, "logo.bmp"},
      {"\"logo.bmp\"", "logo.bmp", 1, "logo.bmp"},
      {"<logo.bmp>", "logo.bmp", 1, "inc2/logo.bmp"},  // current directory skipped
      {"only2.bmp", "only2.bmp", 1, "inc2/only2.bmp"},
      {"sub/pic.bmp", "sub/pic.bmp", 1, "sub/pic.bmp"},
      {"dir.bmp", "dir.bmp", 1, "inc2/dir.bmp"},  // a directory is no match
      {"sub\\pic.bmp", "sub\\pic.bmp", 0, ""},    // backslash is no separator
      // Cut at the blank before the quotes are looked at: the first and
      // the last character of "\"two" go.
      {"\"two words.bmp\"", "tw", 0, ""},
      {"<only2.bmp", "only2.bm", 0, ""},  // the last character goes, whatever it is
      {"<", "", 0, ""},
      {"\"\"", "", 0, ""},
      {"", "", 0, ""},
      {"missing.bmp", "missing.bmp", 0, ""},
  };
  for (const Case& c : cases) {
    std::string name = c.written;
    std::string full = "stale";
    EXPECT_EQ(GetImbedFileFullName(run, name, full), c.found) << c.written;
    EXPECT_EQ(name, c.cleaned) << c.written;
    if (c.found) {
      EXPECT_EQ(full, c.full) << c.written;
    }
  }
}

TEST_F(FileSearchTest, AbsoluteNameIsCheckedWhereItStands) {
  std::string name = dir_.path() + "/logo.bmp";
  std::string full;
  EXPECT_EQ(GetImbedFileFullName(run, name, full), 1);
  EXPECT_EQ(full, dir_.path() + "/logo.bmp");

  name = "/only2.bmp";  // never joined to an INCLUDE directory
  EXPECT_EQ(GetImbedFileFullName(run, name, full), 0);
}

// A run searches for a name once: found again, it is where it was found,
// cleaned as it was, even if the file has gone since. The next run
// searches afresh.
TEST_F(FileSearchTest, ARunSearchesForANameOnce) {
  std::string name = " logo.bmp  a comment";
  std::string full;
  ASSERT_EQ(GetImbedFileFullName(run, name, full), 1);
  EXPECT_EQ(full, "logo.bmp");
  ASSERT_EQ(remove("logo.bmp"), 0);
  name = " logo.bmp  a comment";
  full.clear();
  EXPECT_EQ(GetImbedFileFullName(run, name, full), 1);
  EXPECT_EQ(name, "logo.bmp");
  EXPECT_EQ(full, "logo.bmp");

  CapturedRun next;
  name = " logo.bmp  a comment";
  EXPECT_EQ(GetImbedFileFullName(next, name, full), 1);
  EXPECT_EQ(full, "inc2/logo.bmp");
}

// A name that no folder holds is remembered too: a document that imbeds
// a missing file on every line searches the current directory and every
// INCLUDE folder once, not once a line. Each use still says it is missing.
TEST_F(FileSearchTest, ARunSearchesForEachNameOnceFoundOrNot) {
  dir_.Write("defs.h", "#include \"gone.h\"\n#include \"gone.h\"\n#define D 1\n");
  std::string doc;
  for (int i = 0; i < 3; ++i) {
    doc += ".im missing.scr\n.imd missing.h\n.imd defs.h\n:artwork name='nope.bmp'.\n"
           ":artwork name='only2.bmp'.\n";
  }
  dir_.Write("doc.vm", doc);
  ProcessFile(run, "doc.vm");
  // missing.scr, missing.h, defs.h, gone.h, nope.bmp and only2.bmp.
  EXPECT_EQ(run.files.searched, 6u);
  const std::string messages = run.Messages();
  for (const char* said : {"Imbed file not found =>missing.scr", "C define file not found =>missing.h",
                           "C define file not found =>gone.h", "Artwork file not found =>nope.bmp"}) {
    size_t count = 0;
    for (size_t at = messages.find(said); at != std::string::npos; at = messages.find(said, at + 1)) ++count;
    EXPECT_EQ(count, std::string(said).find("gone") != std::string::npos ? 6u : 3u) << said;
  }
  EXPECT_EQ(run.Output(), Times(".imd missing.h\n:artwork name='nope.bmp'.\n:artwork name='inc2/only2.bmp'.\n", 3));

  // The next run searches afresh.
  CapturedRun next;
  ProcessFile(next, "doc.vm");
  EXPECT_EQ(next.files.searched, 6u);
}

TEST_F(FileSearchTest, IncludeListForms) {
  struct Case {
    const char* include;  // nullptr: unset
    int found;
    const char* full;
  } cases[] = {
      {"inc1;inc2", 1, "inc2/only2.bmp"},
      {"inc1;inc2/", 1, "inc2/only2.bmp"},
      {"::inc1;;inc2:", 1, "inc2/only2.bmp"},
      {"inc1", 0, ""},
      {"", 0, ""},
      {nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    // Another INCLUDE is another run.
    CapturedRun another;
    if (c.include) {
      setenv("INCLUDE", c.include, 1);
    } else {
      unsetenv("INCLUDE");
    }
    std::string name = "only2.bmp";
    std::string full;
    EXPECT_EQ(GetImbedFileFullName(another, name, full), c.found) << (c.include ? c.include : "unset");
    if (c.found) {
      EXPECT_EQ(full, c.full);
    }
  }
  // Without INCLUDE a bracketed name has nowhere to be found; a plain one
  // is still found in the current directory.
  CapturedRun another;
  unsetenv("INCLUDE");
  std::string name = "<logo.bmp>";
  std::string full;
  EXPECT_EQ(GetImbedFileFullName(another, name, full), 0);
  name = "logo.bmp";
  EXPECT_EQ(GetImbedFileFullName(another, name, full), 1);
}

TEST_F(FileSearchTest, ArtworkLines) {
  const std::string long_text(300, 'x');
  struct Case {
    std::string in;
    std::string out;  // empty: the line stays as it was
    std::string messages;
  } cases[] = {
      {":artwork name='only2.bmp' align=center.\n", ":artwork name='inc2/only2.bmp' align=center.\n", ""},
      {":artwork name='<logo.bmp>'.\n", ":artwork name='inc2/logo.bmp'.\n", ""},
      {":artwork name='  only2.bmp'.\n", ":artwork name='inc2/only2.bmp'.\n", ""},
      // The "." in the first name does not end the tag: the second is done too.
      {":artwork name='only2.bmp' alt='<logo.bmp>'.\n",
       ":artwork name='inc2/only2.bmp' alt='inc2/logo.bmp'.\n", ""},
      // Quotes before the tag and names after its end are left alone.
      {"see 'only2.bmp' :artwork name='only2.bmp'. then 'only2.bmp'\n",
       "see 'only2.bmp' :artwork name='inc2/only2.bmp'. then 'only2.bmp'\n", ""},
      {":artwork name='only2.bmp'. :artwork name='only2.bmp'.\n",
       ":artwork name='inc2/only2.bmp'. :artwork name='only2.bmp'.\n", ""},
      // A tag that goes on on the next line: this line's names are done.
      {":artwork name='only2.bmp'\n", ":artwork name='inc2/only2.bmp'\n", ""},
      {long_text + " :artwork name='only2.bmp'.\n", long_text + " :artwork name='inc2/only2.bmp'.\n", ""},
      {":artwork align=center.\n", "", ""},
      {":artwork name=\"only2.bmp\".\n", "", ""},
      {":ARTWORK name='only2.bmp'.\n", "", ""},
      {":artwork name='nope.bmp'.\n", "", "<doc.vm:      7> *** ERROR *** Artwork file not found =>nope.bmp\n"},
      // All or nothing: a name found before a missing one is not qualified.
      {":artwork name='only2.bmp' alt=' <nope.bmp>'.\n", "",
       "<doc.vm:      7> *** ERROR *** Artwork file not found =>nope.bmp\n"},
      {":artwork name='only2.bmp' alt='open\n", "",
       "<doc.vm:      7> *** ERROR *** Missing closing quote. ':artwork' ignored\n"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    std::string line = c.in;
    ResolvePath(run, line, "doc.vm", 7);
    EXPECT_EQ(line, c.out.empty() ? c.in : c.out) << c.in;
    EXPECT_EQ(run.Messages(), c.messages) << c.in;
  }
}

}  // namespace
}  // namespace scrivel
