#include "driver/scrivel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/test_support.h"

namespace scrivel {
namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/scrivel.XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    return path_ + "/" + name;
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

const char kBanner[] =
    "\nVELCOMP Preprocessor\nVersion 2.1b (POSIX port)\nLine preprocessor for Velmark help source.\n";

// In-process runs (tests, fuzzers) must not see anything of an earlier run:
// its symbols, its settings, or the files it had open when it ended early.
TEST(RunScrivel, EachRunStartsFromAFreshState) {
  ScratchDir dir;
  const std::string in = dir.Write("doc.vmk", "[&A.][&B.]\n.nameit symbol=B text='b'\n[&B.]\n");
  const std::string out = dir.Path("out.vmk");
  auto runOnce = [](std::vector<const char*> argv, std::string* messages) {
    CapturedRun run;
    const int code = RunScrivel(run, static_cast<int>(argv.size()), argv.data());
    *messages = run.Messages();
    EXPECT_TRUE(run.files.open.empty());
    return code;
  };
  std::string said;

  EXPECT_EQ(runOnce({"scrivel", in.c_str(), out.c_str(), "-D", "A=a", "-W"}, &said), 0);
  EXPECT_EQ(ScratchDir::Read(out), "[a][&B.]\n[b]\n");
  EXPECT_EQ(said, std::string(kBanner) + "<" + in + ":      1>  Symbol =>B<= not defined. Symbol ignored.\n");

  const std::string never = dir.Path("never.vmk");
  EXPECT_EQ(runOnce({"scrivel", in.c_str(), never.c_str(), "-D", "Q='open"}, &said), 8);
  EXPECT_EQ(ScratchDir::Read(never), "<missing>");
  EXPECT_EQ(said, std::string(kBanner) + "*** ERROR *** Missing ending quote on command line define symbol\n");

  EXPECT_EQ(runOnce({"scrivel", in.c_str(), out.c_str()}, &said), 0);
  EXPECT_EQ(ScratchDir::Read(out), "[&A.][&B.]\n[b]\n");
  EXPECT_EQ(said, kBanner);
}

// What the amplification bound holds the run to: it read the command line
// and each file once, however often that file is imbedded (or read again
// as a C define file), and it produced the output, the messages shown
// while it read, and what its symbols and macros hold.
TEST(RunScrivel, CountsWhatItReadOnceAndWhatItProduced) {
  ScratchDir dir;
  const std::string part = ".nameit symbol=s text='0123456789'\n.dm m on\nbody\n.dm off\n&s.\n";
  dir.Write("part.scr", part);
  const std::string doc = ".im part.scr\n.im part.scr\n.imd part.scr\n.im part.scr\n[&s.]\n";
  const std::string in = dir.Write("doc.scr", doc);
  const std::string out = dir.Path("out.vel");
  const std::string include = "INCLUDE=" + dir.Path("");
  putenv(const_cast<char*>(include.c_str()));
  std::vector<const char*> argv = {"scrivel", in.c_str(), out.c_str(), "-W"};
  // Without the memo a file imbedded again is read from the disk again.
  for (bool memo : {true, false}) {
    SCOPED_TRACE(memo ? "memo" : "no memo");
    CapturedRun run;
    run.settings.memo = memo;
    ASSERT_EQ(RunScrivel(run, static_cast<int>(argv.size()), argv.data()), 0);
    uint64_t commandLine = 0;
    for (size_t i = 1; i < argv.size(); ++i) commandLine += strlen(argv[i]) + 1;
    EXPECT_EQ(run.meter.read, commandLine + doc.size() + part.size());
    EXPECT_EQ(run.output.written, ScratchDir::Read(out).size());
    EXPECT_EQ(run.output.written, std::string("0123456789\n").size() * 3 + std::string("[0123456789]\n").size());
    // The messages after the banner (which comes before any file is read).
    EXPECT_EQ(run.diag.bytes, run.Messages().size() - strlen(kBanner));
    EXPECT_GT(run.diag.bytes, 0u);
    // One symbol, its value replaced three times over; three macros of one
    // line each, all kept.
    EXPECT_EQ(run.symbols.plain.held, kHeldRecordBytes + 1 + 10);
    EXPECT_EQ(run.macros.list.held, 3 * (kHeldRecordBytes + 1 + kHeldRecordBytes + 5));
  }
  unsetenv("INCLUDE");
}

// Above a few thousand symbols the reader looks ahead for references. What
// it looks at must never change what is written: references split over
// the reader's blocks, references without their period, names too long to
// read ahead, an "&" as the last byte of the file, and many references
// close together.
TEST(RunScrivel, ReadingAheadForReferencesChangesNothing) {
  ScratchDir dir;
  std::string in;
  for (int i = 0; i < 9000; ++i) {
    in += ".nameit symbol=s" + std::to_string(i) + " text='v" + std::to_string(i) + "'\n";
  }
  std::string expected;
  for (int i = 0; i < 4000; ++i) {
    const std::string n = std::to_string((i * 7919) % 9000);
    in += "a &s" + n + ". b &s" + n + ".&s" + n + ". c &" + std::string(70, 'x') + ". d &s" + n + "\n";
    expected += "a v" + n + " b v" + n + "v" + n + " c &" + std::string(70, 'x') + ". d &s" + n + "\n";
  }
  for (int i = 0; i < 20; ++i) {  // more references in reach than are ever noted at once
    std::string dense;
    for (int j = 0; j < 500; ++j) dense += "&s7.";
    in += dense + "\n";
    for (int j = 0; j < 500; ++j) expected += "v7";
    expected += "\n";
  }
  std::string packed;
  for (int i = 0; i < 200; ++i) packed += "&s" + std::to_string(i) + ".";  // one line: < 2046
  in += packed + "\n&";
  for (int i = 0; i < 200; ++i) expected += "v" + std::to_string(i);
  expected += "\n&";

  const std::string input = dir.Write("big.vmk", in);
  const std::string out = dir.Path("out.vmk");
  CapturedRun run;
  const char* args[] = {"scrivel", input.c_str(), out.c_str()};
  EXPECT_EQ(RunScrivel(3, args), 0);
  // Compared as a whole but reported briefly: the texts are large.
  const std::string written = ScratchDir::Read(out);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "first difference at byte "
                                   << std::mismatch(written.begin(), written.end(), expected.begin(),
                                                    expected.end()).first - written.begin();
}

}  // namespace
}  // namespace scrivel
