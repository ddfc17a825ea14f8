#include "driver/scrivel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
  CapturedRun capture;

  const char* first[] = {"scrivel", in.c_str(), out.c_str(), "-D", "A=a", "-W"};
  EXPECT_EQ(RunScrivel(6, first), 0);
  EXPECT_EQ(ScratchDir::Read(out), "[a][&B.]\n[b]\n");

  const std::string never = dir.Path("never.vmk");
  const char* broken[] = {"scrivel", in.c_str(), never.c_str(), "-D", "Q='open"};
  EXPECT_EQ(RunScrivel(5, broken), 8);
  EXPECT_EQ(ScratchDir::Read(never), "<missing>");

  const char* second[] = {"scrivel", in.c_str(), out.c_str()};
  EXPECT_EQ(RunScrivel(3, second), 0);
  EXPECT_EQ(ScratchDir::Read(out), "[&A.][&B.]\n[b]\n");
  EXPECT_TRUE(run.openFiles.empty());

  EXPECT_EQ(capture.Messages(),
            std::string(kBanner) + "<" + in + ":      1>  Symbol =>B<= not defined. Symbol ignored.\n" +
                kBanner + "*** ERROR *** Missing ending quote on command line define symbol\n" +
                kBanner);
}

}  // namespace
}  // namespace scrivel
