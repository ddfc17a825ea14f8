#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

// Parses "scrivel in out" followed by `options`.
ParseResult Parse(std::vector<const char*> options, CommandLine& line) {
  std::vector<const char*> argv = {"scrivel", "in", "out"};
  argv.insert(argv.end(), options.begin(), options.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line);
}

std::string ValueOf(const char* name) {
  for (const SymbolEntry* s = run.symbols.first; s; s = s->next) {
    if (s->name == name) return std::string(s->value);
  }
  return "<undefined>";
}

TEST(Options, EveryFormOfEveryOption) {
  CapturedRun capture;
  CommandLine line;
  ASSERT_EQ(Parse({"/w", "-V", "/n", "-s", "/E", "-I", "a", "-Ib", "-MF", "x.d", "-MTt1", "-MT",
                   "t2", "-MP", "-DA=1", "/dB", "-d", "C='two", "words'", "/DD='x'"},
                  line),
            ParseResult::kRun);
  EXPECT_EQ(run.allow_warnings, 1);
  EXPECT_EQ(run.verbose, 1);
  EXPECT_EQ(run.resolve_artwork, 0);
  EXPECT_EQ(run.ignore_sys_fls, 1);
  EXPECT_EQ(run.errors_fail, 1);
  EXPECT_EQ(run.includeDirs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(line.depFile, "x.d");
  EXPECT_EQ(line.depTargets, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_TRUE(line.depPhony);
  EXPECT_EQ(ValueOf("A"), "1");
  EXPECT_EQ(ValueOf("B"), "");
  EXPECT_EQ(ValueOf("C"), "two words");
  EXPECT_EQ(ValueOf("D"), "x");
  EXPECT_EQ(line.input, "in");
  EXPECT_EQ(line.output, "out");
  EXPECT_EQ(capture.Messages(), "");
}

// Anything not written exactly as one of the forms is refused by name; an
// option that needs an operand is refused in last place.
TEST(Options, WhatIsNotAnOptionIsRefused) {
  for (const char* bad : {"-x", "-Wall", "W", "//W", "/I", "-i", "-mf", "-MPX", "-MF", "-I", "-D",
                          "-E1", "--help"}) {
    CapturedRun capture;
    CommandLine line;
    EXPECT_EQ(Parse({bad}, line), ParseResult::kFailed) << bad;
    EXPECT_EQ(capture.Messages(), std::string("*** ERROR *** Invalid parameter =>") + bad + "\n");
  }
}

TEST(Options, HelpAndVersionOnlyAlone) {
  CapturedRun capture;
  CommandLine line;
  const char* help[] = {"scrivel", "--help"};
  const char* version[] = {"scrivel", "--version"};
  const char* one[] = {"scrivel", "in.scr"};
  EXPECT_EQ(ParseCommandLine(2, help, line), ParseResult::kHelp);
  EXPECT_EQ(ParseCommandLine(2, version, line), ParseResult::kVersion);
  EXPECT_EQ(ParseCommandLine(2, one, line), ParseResult::kUsage);
  // As file names they are file names.
  const char* files[] = {"scrivel", "--help", "--version"};
  EXPECT_EQ(ParseCommandLine(3, files, line), ParseResult::kRun);
  EXPECT_EQ(line.input, "--help");
}

}  // namespace
}  // namespace scrivel
