// The engine's work stays proportional to its text on the inputs that once
// made it quadratic or exponential: each shape is run at growing sizes, and
// the work per byte of text in and out must stay under the fuzzers' bound
// and must not grow with the size.
#include "engine/work_bound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/scrivel.h"
#include "engine/symbols.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

std::string Times(const std::string& text, long n) {
  std::string out;
  for (long i = 0; i < n; ++i) out += text;
  return out;
}

std::string Nested(int depth, const std::string& name) {
  return std::string(static_cast<size_t>(depth), '&') + name + std::string(static_cast<size_t>(depth), '.');
}

struct Shape {
  const char* what;
  bool warnings;
  // The document at size n, and the -D options.
  std::function<std::string(long n)> document;
  std::function<std::vector<std::string>(long n)> defines = [](long) {
    return std::vector<std::string>{};
  };
  // Further options, and the exit code they lead to.
  std::vector<std::string> options = {};
  int code = 0;
};

const auto kNoDefines = [](long) { return std::vector<std::string>{}; };
// The amplification bound at a threshold that a small input passes: the
// run stops once it has written 64 KiB and 100 times what it read, and
// its work until then stays proportional to what it wrote.
const std::vector<std::string> kLowThreshold = {"--amplification-threshold=65536"};

const Shape kShapes[] = {
    {"lines full of &", false, [](long n) { return Times(std::string(500, '&') + "\n", n); }},
    {"lines full of & with -W", true, [](long n) { return Times(std::string(300, '&') + "\n", n); }},
    {"& and quotes", true, [](long n) { return Times(Times("&'", 200) + "\n" + Times("&\"", 200) + "\n", n); }},
    {"tags without a period, macro of that letter", false,
     [](long n) { return ".dm cz on\nC\n.dm off\n" + Times(Times(":c ", 300) + "\n", n); }},
    {"the same with -W", true,
     [](long n) { return ".dm cz on\nC\n.dm off\n" + Times(Times(":c ", 300) + "\n", n); }},
    {"tags nested in each other", false,
     [](long n) { return ".dm c on\nC\n.dm off\n" + Times(Nested(0, Times(":c", 600) + "x" + std::string(600, '.')) + "\n", n); }},
    {"a value of 2 000 &, referenced", false,
     [](long n) { return ".nameit symbol=v text='" + std::string(2000, '&') + "'\n" + Times("&v.\n", 20 * n); }},
    {"a value of 2 000 &, in a value", false,
     [](long n) {
       return ".nameit symbol=v text='" + std::string(2000, '&') + "'\n.nameit symbol=w text='" +
              Times("&v.", 50) + "'\n" + Times("&w.\n", n);
     }},
    {"references nested 15 deep to undefined names", false,
     [](long n) {
       std::string doc;
       for (long i = 0; i < 20 * n; ++i) doc += Nested(15, "X" + std::to_string(i)) + "\n";
       return doc;
     }},
    {"references nested past the depth limit", false,
     [](long n) {
       std::string doc;
       for (long i = 0; i < 4 * n; ++i) doc += Nested(300, "Z" + std::to_string(i)) + "\n";
       return doc;
     }},
    {"a chain of 240 symbols", false,
     [](long n) {
       std::string doc = ".nameit symbol=c0 text='" + std::string(1000, 'a') + "'\n";
       for (int i = 1; i <= 240; ++i) {
         doc += ".nameit symbol=c" + std::to_string(i) + " text='&c" + std::to_string(i - 1) + ".'\n";
       }
       return doc + Times("&c240.\n", 10 * n);
     }},
    {"a long -D value of &", false, [](long n) { return Times("&D.\n", 10 * n); },
     [](long n) { return std::vector<std::string>{"-D", "D=" + std::string(500 * static_cast<size_t>(n), '&')}; }},
    {".aa renames", false,
     [](long n) {
       std::string doc;
       for (long i = 0; i < 200 * n; ++i) doc += ".dm m" + std::to_string(i) + " on\nx\n.dm off\n";
       for (long i = 0; i < 200 * n; ++i) doc += ".aa r" + std::to_string(i) + " m" + std::to_string(i) + "\n";
       return doc;
     }},
    {"a macro reference with 1 000 attributes", false,
     [](long n) {
       std::string attributes;
       for (int i = 0; i < 1000; ++i) attributes += " a" + std::to_string(i) + "=v";
       return ".dm m on\n" + Times("&a1. &a999. &none. &*1.\n", 40) +
              ".gs attval a1 a2\n&A1.\n.dm off\n.dm call on\n:m" + attributes + " p.\n.dm off\n" +
              Times(":call.\n", n);
     }},
    {"warnings that values multiply, -W", true,
     [](long n) {
       return ".nameit symbol=v text='" + Times("& ", 1000) + "'\n.nameit symbol=w text='" + Times("&v. ", 200) +
              "'\n" + Times(Times("&w.", 10) + "\n", n);
     },
     kNoDefines, kLowThreshold, 8},
    {"undefined names nested 16 deep, -W", true,
     [](long n) { return Times(Times("&x", 16) + std::string(16, '.') + "\n", 20 * n); }, kNoDefines,
     kLowThreshold, 8},
    {"a 400 KB value referenced", false,
     [](long n) {
       return ".nameit symbol=a text='" + std::string(2000, 'x') + "'\n.nameit symbol=d text='" +
              Times("&a.", 200) + "'\n" + Times("&d.\n", 10 * n);
     },
     kNoDefines, kLowThreshold, 8},
    {"macros 100 lines by 100 references", false,
     [](long n) {
       return ".dm m0 on\n" + Times(std::string(100, 'y') + "\n", 100) + ".dm off\n.dm m1 on\n" +
              Times(":m0.\n", 100) + ".dm off\n" + Times(":m1.\n", 10 * n);
     },
     kNoDefines, kLowThreshold, 8},
};

struct Measure {
  uint64_t work;
  uint64_t allowed;
  double perByte;
};

Measure RunShape(const Shape& shape, long n) {
  char folder[] = "/tmp/scrivel-work.XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  const std::string in = std::string(folder) + "/in.scr";
  const std::string out = std::string(folder) + "/out.vel";
  std::ofstream(in, std::ios::binary) << shape.document(n);
  CapturedRun run;
  std::vector<std::string> args = {"scrivel", in, out};
  if (shape.warnings) args.push_back("-W");
  for (const std::string& d : shape.defines(n)) args.push_back(d);
  for (const std::string& o : shape.options) args.push_back(o);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  EXPECT_EQ(RunScrivel(run, static_cast<int>(argv.size()), argv.data()), shape.code);
  // A run stopped early leaves no output file: what it wrote is what it
  // handed on before it stopped.
  std::ifstream written(out, std::ios::binary | std::ios::ate);
  const uint64_t outBytes = written ? static_cast<uint64_t>(written.tellg()) : run.output.written;
  const uint64_t bytes = outBytes + run.Messages().size();
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  const uint64_t text = run.meter.textIn + run.meter.inserted + bytes;
  return {run.meter.work, WorkAllowed(run, bytes), static_cast<double>(run.meter.work) / static_cast<double>(text)};
}

TEST(WorkBound, StaysProportionalOnHostileShapes) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    std::vector<Measure> sizes;
    for (long n : {1, 4, 16}) {
      sizes.push_back(RunShape(shape, n));
      EXPECT_LE(sizes.back().work, sizes.back().allowed) << "size " << n;
    }
    // Sixteen times the input may not cost more per byte than once, give
    // or take what fixed costs spread over more bytes.
    EXPECT_LE(sizes.back().perByte, 1.5 * sizes.front().perByte + 2)
        << "steps per byte: " << sizes.front().perByte << " at size 1, " << sizes.back().perByte
        << " at size 16";
  }
}

// Values full of "&" resolve in time proportional to their length with
// double-byte text too, where a search steps from unit to unit.
TEST(WorkBound, LongValuesOfDoubleByteTextStayProportional) {
  auto perByte = [](size_t amps) {
    CapturedRun run;
    const unsigned char sjis[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    memcpy(run.settings.vectors, sjis, sizeof sjis);
    std::string value;
    for (size_t i = 0; i < amps; ++i) value += i % 3 ? "&" : "&\x81\x2e";  // a lead byte before "."
    PutSymbolInTable(run, "v", value, run.symbols.plain, "f", 1);
    PutSymbolInTable(run, "w", "&v.&v.", run.symbols.plain, "f", 1);
    const uint64_t before = run.meter.work;
    std::string text = "w";
    EXPECT_EQ(GetSymbolValue(run, text, "f", 1), 1);
    EXPECT_EQ(text, value + value);
    return static_cast<double>(run.meter.work - before) / static_cast<double>(value.size());
  };
  const double small = perByte(500);
  const double large = perByte(8000);
  EXPECT_LE(large, 1.5 * small + 2) << small << " steps per byte for 500, " << large << " for 8000";
}

// Names chosen to share the home slot of the name hash under one seed share
// it under no other: each run hashes under a seed of its own.
TEST(WorkBound, NamesThatCollideUnderOneSeedSpreadUnderAnother) {
  std::vector<std::string> names;
  constexpr uint64_t kMask = (1u << 10) - 1;
  const uint64_t home = HashName("n0", 0) & kMask;
  for (uint64_t i = 0; names.size() < 1500; ++i) {
    const std::string name = "k" + std::to_string(i);
    if ((HashName(name, 0) & kMask) == home) names.push_back(name);
  }
  auto defineAll = [&](uint64_t seed) {
    CapturedRun run;
    run.symbols.hashSeed = seed;  // while both lists are empty
    const uint64_t before = run.meter.work;
    for (const std::string& name : names) PutSymbolInTable(run, name, "v", run.symbols.plain, "f", 1);
    for (const std::string& name : names) EXPECT_NE(FindSymbol(run, name), nullptr);
    return run.meter.work - before;
  };
  const uint64_t crafted = defineAll(0);
  const uint64_t seeded = defineAll(0x5eed5eed5eedull);
  EXPECT_GT(crafted, 20 * seeded) << "the crafted names do collide under their seed";
  EXPECT_LT(seeded, 40 * names.size()) << "and spread under another";

  // A fresh run has a seed of its own.
  CapturedRun one;
  CapturedRun two;
  EXPECT_NE(one.symbols.hashSeed, two.symbols.hashSeed);
}

}  // namespace
}  // namespace scrivel
