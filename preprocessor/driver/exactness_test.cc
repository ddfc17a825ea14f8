// The shortcuts against the plain rule: random documents run in-process
// twice, once with everything the run remembers and every pass that
// settles a name or a line at once, and once with none of it. Output,
// messages and exit code must agree to the byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/scrivel.h"
#include "engine/state.h"

namespace scrivel {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The lines where two texts first part, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "(same)";
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "with:    " + a.substr(start, 400) + "\nwithout: " + b.substr(start, 400);
}

struct Outcome {
  int code;
  std::string output;
  std::string messages;
  bool operator==(const Outcome&) const = default;
};

class Harness {
 public:
  Harness() {
    std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/exact.XXXXXX";
    dir_ = mkdtemp(pattern.data()) ? pattern : "";
    mkdir((dir_ + "/inc").c_str(), 0777);
    mkdir((dir_ + "/env").c_str(), 0777);
  }
  ~Harness() {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    unsetenv("INCLUDE");
    setenv("LC_ALL", "C", 1);
    setlocale(LC_CTYPE, "C");
  }

  std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }

  Outcome Run(std::vector<std::string> args, bool memo, bool doubleByte) {
    setenv("LC_ALL", doubleByte ? "ja_JP.SJIS" : "C", 1);
    setenv("INCLUDE", (dir_ + "/env").c_str(), 1);
    const std::string out = Path("out.vel");
    unlink(out.c_str());
    char* text = nullptr;
    size_t length = 0;
    FILE* messages = open_memstream(&text, &length);
    Engine run;
    run.diag.msgout = messages;
    run.settings.memo = memo;
    std::vector<const char*> argv = {"scrivel", "in.scr", out.c_str()};
    args.insert(args.begin(), {"-I", Path("inc")});
    for (const std::string& a : args) argv.push_back(a.c_str());
    char cwd[4096];
    const bool moved = getcwd(cwd, sizeof cwd) && chdir(dir_.c_str()) == 0;
    Outcome outcome;
    outcome.code = RunScrivel(run, static_cast<int>(argv.size()), argv.data());
    if (moved && chdir(cwd) != 0) ADD_FAILURE() << "cannot go back to " << cwd;
    fclose(messages);
    outcome.messages.assign(text, length);
    free(text);
    outcome.output = ReadFile(out);
    return outcome;
  }

 private:
  std::string dir_;
};

// Pieces of lines, chosen to meet every shortcut: plain and built names,
// values that hold references, recursion, names that find nothing nested
// deep, chains of first references, runaway values, openers without an
// end, quotes, tags that are macros and tags that are not, and double-byte
// characters whose trail byte is "&", ":", "." or a quote.
const char* const kPieces[] = {
    "&a.", "&b.", "&&n..", "&name&n..", "&x&y..", "&", ".", ":m.", ":m t='&a.'.", ":n x=1.",
    "&r.", "'", "\"", " ", "text", "&amp.", ":p.", "&c&a..", "&n1.", ":M b=2 c='q r'.",
    "&big.", "&A.", "&deep.", "&undef.", "&&&&&x.....", "&&&&&&&&&&&&&&&&&&&x",
    "\x82\xa0", "\x83\x26", "\x81\x40", "\x82\x2e", "\x82\x27", "\x83\x3a", "&\x82\xa0.", ":artwork name='pic.bmp'.",
    "&E.", "&B.", "&s5.", "&num.", ":outer.", ":aa.", "&C.", "&R&D.",
};

const char kHead[] =
    ".nameit symbol=a text='A&b.'\n"
    ".nameit symbol=b text='B'\n"
    ".nameit symbol=n text='2'\n"
    ".nameit symbol=name2 text='Second'\n"
    ".nameit symbol=r text='&r.'\n"
    ".nameit symbol=x text='&y.'\n"
    ".nameit symbol=y text='&x.'\n"
    ".nameit symbol=c1 text='&a.&b.'\n"
    ".nameit symbol=n1 text='&c1.&c1.&c1.'\n"
    ".nameit symbol=E text=''\n"
    ".nameit symbol=A text='&E.B'\n"
    ".nameit symbol=B text='x&A.y'\n"
    ".nameit symbol=C text='R&D'\n"
    ".nameit symbol=x0 text='XXXXXXXXXXXXXXXX'\n"
    ".nameit symbol=x1 text='&x0.&x0.&x0.&x0.'\n"
    ".nameit symbol=x2 text='&x1.&x1.&x1.&x1.'\n"
    ".nameit symbol=x3 text='&x2.&x2.&x2.&x2.'\n"
    ".nameit symbol=x4 text='&x3.&x3.&x3.&x3.'\n"
    ".nameit symbol=x5 text='&x4.&x4.&x4.&x4.'\n"
    ".nameit symbol=big text='&x5.'\n"
    ".nameit symbol=x6 text='&x5.&x5.&x5.&x5.'\n"
    ".nameit symbol=x7 text='&x6.&x6.&x6.&x6.'\n"
    ".nameit symbol=x8 text='&x7.&x7.&x7.&x7.'\n"
    ".nameit symbol=x9 text='&x8.&x8.&x8.&x8.'\n"
    ".nameit symbol=huge text='&x9.&x9.&x9.&x9.'\n"
    ".nameit symbol=top text='&r.&x9.&x9.&x9.&x9.'\n"
    ".imd defs.h\n"
    ".dm m on\n"
    "m-body &a. &t. &b.\n"
    ".gs attval a b\n"
    ":n x=&a..\n"
    ".dm off\n"
    ".dm n on\n"
    "n &x. &c1. &x.\n"
    ".dm off\n"
    ".dm outer on\n"
    ":m t=1.:outer.\n"
    ".dm off\n"
    ".aa m mm\n"
    ".dm m on\n"
    "second m &b.\n"
    ".dm off\n";

const char kDefines[] =
    "#define num 42\n"
    "#define s5 \"five\"\n"
    "#ifdef num\n"
    "#define deep &deep.\n"
    "#endif\n"
    "#include \"more.h\"\n";

// A chain of first references `length` deep: "&&...z..".
std::string Chain(int length) {
  return std::string(static_cast<size_t>(length), '&') + "z" +
         std::string(static_cast<size_t>(length), '.');
}

// `warnings`: the document runs with -W, where a chain of references that
// stays within the depth limit prints a warning for each of the tens of
// thousands of names its budget lets it try; it gets chains whose names
// reach the limit at once.
std::string RandomDocument(std::mt19937& random, bool warnings) {
  std::string doc = kHead;
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const size_t lines = 1 + pick(24);
  bool runaway = false;
  for (size_t i = 0; i < lines; ++i) {
    switch (pick(16)) {
      case 0:
        doc += ".im part.scr\n";
        break;
      case 1:
        doc += ".im missing.scr\n";
        break;
      case 2:
        doc += ".when 'num' DELETE\n";
        break;
      case 3:
        doc += ".config sect on\n.when 'num or nope' INSERT\n";
        break;
      case 4:
        doc += ".config sect off\n";
        break;
      case 5:
        doc += Chain(static_cast<int>((warnings ? 251 : 248) + pick(4))) + "\n";
        break;
      case 6: {
        // A long line of openers, past where the scanner finds every end at once.
        std::string line;
        while (line.size() < 1500) line += kPieces[pick(std::size(kPieces))];
        doc += line + "\n";
        break;
      }
      case 7:
        doc += ".nameit symbol=t text='&a.&" + std::to_string(pick(3)) + ".'\n";
        break;
      case 8:
        // Runaway values, each spending a whole budget without the memo:
        // in one document of eight.
        if (!runaway && pick(8) == 0) doc += pick(2) ? "&huge. and &top.\n" : "[&top.]\n";
        runaway = true;
        break;
      default: {
        std::string line;
        for (size_t k = pick(12); k > 0; --k) line += kPieces[pick(std::size(kPieces))];
        doc += line + "\n";
      }
    }
  }
  return doc;
}

// Each document runs with the shortcuts and without; 300 of them,
// single- and double-byte, with and without -W. Under the sanitizers a run
// costs about ten times as much: there the first 120 of the same documents.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDocuments = 120;
#else
constexpr int kDocuments = 300;
#endif

TEST(Exactness, ShortcutsGiveWhatThePlainRuleGives) {
  Harness h;
  WriteFile(h.Path("inc/part.scr"), "part &a. &&n.. :m t=p.\n.im part.scr\n&undef.\n");
  WriteFile(h.Path("env/defs.h"), kDefines);
  WriteFile(h.Path("env/more.h"), "#define more 1\n#define R \"&r.\"\n");
  WriteFile(h.Path("inc/pic.bmp"), "");
  std::mt19937 random(21);
  int differ = 0;
  for (int i = 0; i < kDocuments && differ < 3; ++i) {
    const bool warnings = random() % 2;
    const std::string doc = RandomDocument(random, warnings);
    WriteFile(h.Path("in.scr"), doc);
    std::vector<std::string> args;
    if (warnings) args.push_back("-W");
    if (random() % 4 == 0) args.push_back("-N");
    if (random() % 3 == 0) args.insert(args.end(), {"-D", "t=&a.&undef."});
    const bool doubleByte = random() % 3 == 0;
    const Outcome with = h.Run(args, true, doubleByte);
    const Outcome without = h.Run(args, false, doubleByte);
    if (!(with == without)) {
      ++differ;
      ADD_FAILURE() << "document " << i << (doubleByte ? " (Shift-JIS)" : "")
                    << (args.empty() ? "" : " with " + args[0]) << " differs (exit "
                    << with.code << " and " << without.code << "):\n"
                    << doc << "\n--- output:\n" << FirstDifference(with.output, without.output)
                    << "\n--- messages:\n" << FirstDifference(with.messages, without.messages);
    }
  }
}

}  // namespace
}  // namespace scrivel
