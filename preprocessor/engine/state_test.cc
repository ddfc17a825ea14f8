#include "engine/state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/test_support.h"

namespace scrivel {
namespace {

// The message prefix is written by hand; it must be what "<%s:%7ld>" gives,
// for every line number and for names of any length.
TEST(DiagPrefix, IsWhatTheFormatGives) {
  const std::string longName(300, 'n');
  for (const char* file : {static_cast<const char*>(nullptr), "", "doc.scr", longName.c_str()}) {
    for (long line : {0L, 1L, 12L, 9999999L, 10000000L, 123456789012L, -1L, -123456L, -1234567L,
                      LONG_MAX, LONG_MIN}) {
      char* text = nullptr;
      size_t length = 0;
      FILE* out = open_memstream(&text, &length);
      ASSERT_NE(out, nullptr);
      WriteDiagPrefix(out, file, line);
      fclose(out);
      char expected[512];
      snprintf(expected, sizeof expected, "<%s:%7ld>", file ? file : "", line);
      EXPECT_EQ(std::string(text, length), expected) << line;
      free(text);
    }
  }
}

// A notice with a name is what the format with "%s" gives, the prefix
// included, and it is said whatever the length of the name.
TEST(DiagPrefix, ANameIsSaidAsTheFormatSaysIt) {
  for (const std::string& name : {std::string(), std::string("small.scr"), std::string(600, 'x')}) {
    std::string shown[2];
    for (int way = 0; way < 2; ++way) {
      CapturedRun run;
      if (way == 0) {
        DiagName(run, DiagKind::Notice, "doc.scr", 42, "  Imbedding =>", name.c_str());
      } else {
        Diag(run, DiagKind::Notice, "doc.scr", 42, "  Imbedding =>%s\n", name.c_str());
      }
      shown[way] = run.Messages();
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0], "<doc.scr:     42>  Imbedding =>" + name + "\n");
  }
}

}  // namespace
}  // namespace scrivel
