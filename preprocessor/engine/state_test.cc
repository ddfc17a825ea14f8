#include "engine/state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace
}  // namespace scrivel
