/*
 * Checks the command line parser by handing it argument arrays and comparing the parse result, the
 * run's settings, the symbol table and the message text with what is expected. Accepted options
 * leave their effects in two places, the run and the CommandLine, so both are examined. Each test
 * builds its own run, because settings, symbols and messages pile up in it.
 */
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
ParseResult Parse(Engine& run, std::vector<const char*> options, CommandLine& line) {
  std::vector<const char*> argv = {"scrivel", "in", "out"};
  argv.insert(argv.end(), options.begin(), options.end());
  return ParseCommandLine(run, static_cast<int>(argv.size()), argv.data(), line);
}

// Walks the linked list of plain symbols and gives the first match; the marker for no match keeps
// a missing symbol apart from one defined with an empty value, as /dB leaves B.
std::string ValueOf(Engine& run, const char* name) {
  for (const SymbolEntry* s = run.symbols.plain.first; s; s = s->next) {
    if (s->name == name) return std::string(s->value);
  }
  return "<undefined>";
}

TEST(Options, EveryFormOfEveryOption) {
  CapturedRun run;
  CommandLine line;
  // The value of C spans two arguments: "two" and "words'" are joined by a blank, and the last
  // character, the quote, is dropped.
  ASSERT_EQ(Parse(run, {"/w", "-V", "/n", "-s", "/E", "-I", "a", "-Ib", "-MF", "x.d", "-MTt1", "-MT",
                   "t2", "-MP", "-DA=1", "/dB", "-d", "C='two", "words'", "/DD='x'"},
                  line),
            ParseResult::kRun);
  EXPECT_EQ(run.settings.allow_warnings, 1);
  EXPECT_EQ(run.settings.verbose, 1);
  EXPECT_EQ(run.settings.resolve_artwork, 0);
  EXPECT_EQ(run.settings.ignore_sys_fls, 1);
  EXPECT_EQ(run.settings.errors_fail, 1);
  EXPECT_EQ(run.settings.includeDirs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(line.depFile, "x.d");
  EXPECT_EQ(line.depTargets, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_TRUE(line.depPhony);
  EXPECT_EQ(ValueOf(run, "A"), "1");
  EXPECT_EQ(ValueOf(run, "B"), "");
  EXPECT_EQ(ValueOf(run, "C"), "two words");
  EXPECT_EQ(ValueOf(run, "D"), "x");
  EXPECT_EQ(line.input, "in");
  EXPECT_EQ(line.output, "out");
  EXPECT_EQ(run.Messages(), "");
}

// Anything not written exactly as one of the forms is refused by name; an
// option that needs an operand is refused in last place.
TEST(Options, WhatIsNotAnOptionIsRefused) {
  // -Wall, -MPX and -E1 fail because an option without an operand must fill its whole argument;
  // /I, -i and -mf fail because those forms take only a dash and the exact case.
  for (const char* bad : {"-x", "-Wall", "W", "//W", "/I", "-i", "-mf", "-MPX", "-MF", "-I", "-D",
                          "-E1", "--help"}) {
    CapturedRun run;
    CommandLine line;
    EXPECT_EQ(Parse(run, {bad}, line), ParseResult::kFailed) << bad;
    EXPECT_EQ(run.Messages(), std::string("*** ERROR *** Invalid parameter =>") + bad + "\n");
  }
}

TEST(Options, HelpAndVersionOnlyAlone) {
  CapturedRun run;
  CommandLine line;
  const char* help[] = {"scrivel", "--help"};
  const char* version[] = {"scrivel", "--version"};
  const char* one[] = {"scrivel", "in.scr"};
  EXPECT_EQ(ParseCommandLine(run, 2, help, line), ParseResult::kHelp);
  EXPECT_EQ(ParseCommandLine(run, 2, version, line), ParseResult::kVersion);
  EXPECT_EQ(ParseCommandLine(run, 2, one, line), ParseResult::kUsage);
  // As file names they are file names.
  const char* files[] = {"scrivel", "--help", "--version"};
  // The special meaning needs exactly two arguments, so with three both words pass through as file
  // names.
  EXPECT_EQ(ParseCommandLine(run, 3, files, line), ParseResult::kRun);
  EXPECT_EQ(line.input, "--help");
}

}  // namespace
}  // namespace scrivel
