#include "engine/messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/test_support.h"

namespace scrivel {
namespace {

constexpr std::string_view kErrorMark = "*** ERROR ***";

// What a reader and -E go by must agree: an error says so in its text and
// nothing else does; a warning or notice about a place starts with the two
// blanks the format gives them and an error with one or two; a message
// error about no place begins with the mark; and every message is whole
// lines, so the next one starts on a line of its own.
TEST(MessageTable, EveryKindAgreesWithItsText) {
  for (const MessageSpec& spec : kMessages) {
    const std::string_view text = spec.text;
    SCOPED_TRACE(text);
    const bool marked = text.find(kErrorMark) != std::string_view::npos;
    EXPECT_EQ(IsError(spec.kind), marked);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    switch (spec.kind) {
      case DiagKind::Error:
        EXPECT_TRUE(text.starts_with(" *** ERROR *** ") || text.starts_with("  *** ERROR *** "));
        break;
      case DiagKind::Warning:
      case DiagKind::Notice:
        EXPECT_TRUE(text.starts_with("  ") && text[2] != ' ');
        break;
      case DiagKind::Echo:
        EXPECT_EQ(text, "%s\n");  // the line as read, then one more line end
        break;
      case DiagKind::PlainError:
        EXPECT_TRUE(text.starts_with("*** ERROR *** "));
        break;
      case DiagKind::Plain:
        break;
    }
  }
}

// The prefix is put together by hand, with and without the one-buffer way
// of a "...%s\n" message, and for a text said again; each must be what
// "<%s:%7ld>" and the message's format give, for every line number and for
// names of any length (longer ones than the buffer go out piece by piece).
TEST(MessageWriter, WritesWhatTheFormatGives) {
  const std::string longFile(300, 'n');
  const std::string longName(600, 'x');
  for (const char* file : {"", "doc.scr", longFile.c_str()}) {
    for (long line : {0L, 1L, 12L, 9999999L, 10000000L, 123456789012L, -1L, -123456L, -1234567L,
                      LONG_MAX, LONG_MIN}) {
      for (const std::string& name : {std::string(), std::string("small.scr"), longName}) {
        char prefix[512];
        snprintf(prefix, sizeof prefix, "<%s:%7ld>", file, line);
        char text[1024];
        CapturedRun run;
        run.settings.verbose = 1;

        Diag(run, Msg::Imbedding, file, line, name.c_str());
        snprintf(text, sizeof text, SpecOf(Msg::Imbedding).text, name.c_str());
        std::string expected = prefix + std::string(text);

        Diag(run, Msg::EchoLine, file, line, name.c_str());
        expected += prefix + name + "\n";

        Diag(run, Msg::ConfigOffOutOfOrder, file, line, name.c_str(), "b");
        snprintf(text, sizeof text, SpecOf(Msg::ConfigOffOutOfOrder).text, name.c_str(), "b");
        expected += prefix + std::string(text);

        Diag(run, Msg::NoMemorySymbol, file, line, 3, name.c_str());
        snprintf(text, sizeof text, SpecOf(Msg::NoMemorySymbol).text, 3, name.c_str());
        expected += prefix + std::string(text);

        const std::string said = MessageText(Msg::RecursiveSymbol, name.c_str());
        TellText(run, Msg::RecursiveSymbol, file, line, said);
        snprintf(text, sizeof text, SpecOf(Msg::RecursiveSymbol).text, name.c_str());
        EXPECT_EQ(said, text);
        expected += prefix + said;

        EXPECT_EQ(run.Messages(), expected) << file << ":" << line << " " << name.size();
      }
    }
  }
}

// A message about no place is its text alone, as its format gives it.
TEST(MessageWriter, APlainMessageHasNoPrefix) {
  CapturedRun run;
  Say(run, Msg::InvalidParameter, "-Q");
  Say(run, Msg::NoMemoryCommandLineSymbol, 4, "name-and-more");
  Say(run, Msg::OutOfMemory);
  EXPECT_EQ(run.Messages(),
            "*** ERROR *** Invalid parameter =>-Q\n"
            "*** ERROR *** Out of memory for command line symbol =>name<=.\n"
            "*** ERROR *** Out of memory\n");
}

// Which messages are shown and which count for -E follows from the kind
// alone: a text that merely holds the error mark, as a line echoed under -V
// or a file name may, counts for nothing, and a hidden warning neither
// shows nor counts.
TEST(MessageWriter, ShownAndCountedByKindAlone) {
  const char* const marked = "*** ERROR *** in the text";
  struct Case {
    const char* what;
    bool warnings, verbose;
    void (*say)(Engine& run, const char* text);
    bool shown;
    long errors;
  };
  const Case cases[] = {
      {"error", false, false, [](Engine& run, const char*) { Diag(run, Msg::NulByte, "f", 1); },
       true, 1},
      {"plain error", false, false,
       [](Engine& run, const char* text) { Say(run, Msg::CannotOpenInput, text); }, true, 1},
      {"error said again", false, false,
       [](Engine& run, const char* text) { TellText(run, Msg::RecursiveSymbol, "f", 1, text); },
       true, 1},
      {"notice naming a marked file", false, false,
       [](Engine& run, const char* text) { Diag(run, Msg::Imbedding, "f", 1, text); }, true, 0},
      {"echo of a marked line", false, true,
       [](Engine& run, const char* text) { Diag(run, Msg::EchoLine, "f", 1, text); }, true, 0},
      {"echo without -V", false, false,
       [](Engine& run, const char* text) { Diag(run, Msg::EchoLine, "f", 1, text); }, false, 0},
      {"warning naming a marked symbol", true, false,
       [](Engine& run, const char* text) { Diag(run, Msg::SymbolNotDefined, "f", 1, text); },
       true, 0},
      {"warning without -W", false, false,
       [](Engine& run, const char* text) { Diag(run, Msg::SymbolNotDefined, "f", 1, text); },
       false, 0},
      {"warning said again without -W", false, false,
       [](Engine& run, const char* text) { TellText(run, Msg::SymbolNotDefined, "f", 1, text); },
       false, 0},
      {"banner", false, false, [](Engine& run, const char*) { Say(run, Msg::Banner); }, true, 0},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    run.settings.allow_warnings = c.warnings;
    run.settings.verbose = c.verbose;
    c.say(run, marked);
    EXPECT_EQ(!run.Messages().empty(), c.shown) << c.what;
    EXPECT_EQ(run.diag.errors, c.errors) << c.what;
  }
}

}  // namespace
}  // namespace scrivel
