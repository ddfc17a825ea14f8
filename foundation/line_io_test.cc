#include "foundation/line_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/line_io_testing.h"

namespace foundation {
namespace {

// Every read, in order, until the first failing one, with limit 4 and a
// block of `capacity` bytes.
std::vector<std::string> readAll(PieceSource& source, long capacity, bool* failed = nullptr) {
  std::vector<char> block(static_cast<size_t>(capacity));
  LineReader reader(block.data(), capacity, 4);
  reader.start(source);
  std::vector<std::string> lines;
  const char* text;
  long length;
  while (lines.size() <= 20 && reader.next(text, length)) lines.emplace_back(text, length);
  if (failed != nullptr) *failed = reader.failed();
  return lines;
}

TEST(LineReader, SplitsAtTheLimitAndKeepsGoing) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string input;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab", {"ab"}},                                   // no final line feed
      {"\n\nab\n", {"", "", "ab"}},                     // empty lines are lines
      {"abcdef\nx\n", {"abcd", "ef", "x"}},             // the rest is a line
      {"abcdefghij\n", {"abcd", "efgh", "ij"}},
      {"abcd\nx\n", {"abcd", "", "x"}},                 // feed left unread
      {"abcd", {"abcd"}},                               // limit at the end
      {"abc\n", {"abc"}},
      {"abcd\n", {"abcd", ""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},  // NUL kept
      {"ab\r\ncd\r", {"ab\r", "cd\r"}},
  };
  // The same reads whatever the block size and however the source hands
  // out its bytes, so lines that straddle two blocks come out whole.
  for (long capacity : {5L, 6L, 9L, 4096L}) {
    for (long step : {1L, 3L, 1000L}) {
      for (const auto& c : cases) {
        PieceSource source(c.input, step);
        bool failed = true;
        EXPECT_EQ(readAll(source, capacity, &failed), c.lines)
            << "input: " << c.input << ", block " << capacity << ", step " << step;
        EXPECT_FALSE(failed);
      }
    }
  }
}

TEST(LineReader, TextBeforeAReadErrorIsAReadOfItsOwn) {
  for (long step : {1L, 1000L}) {
    PieceSource source("ab\ncd", step, true);
    bool failed = false;
    EXPECT_EQ(readAll(source, 16, &failed), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(failed);
  }
  PieceSource nothing("", 1, true);
  bool failed = false;
  EXPECT_TRUE(readAll(nothing, 16, &failed).empty());
  EXPECT_TRUE(failed);
}

TEST(LineReader, StartForgetsTheLastSource) {
  char block[16];
  LineReader reader(block, sizeof block, 4);
  PieceSource broken("abcdefgh", 1000, true);
  reader.start(broken);
  const char* text;
  long length;
  ASSERT_TRUE(reader.next(text, length));
  EXPECT_EQ(std::string(text, length), "abcd");
  PieceSource clean("x\n", 1000);
  reader.start(clean);
  ASSERT_TRUE(reader.next(text, length));
  EXPECT_EQ(std::string(text, length), "x");
  EXPECT_FALSE(reader.next(text, length));
  EXPECT_FALSE(reader.failed());
}

TEST(LineReader, SplitsAtTheLimitWhateverTheBlocks) {
  using Reads = std::vector<std::string>;
  const struct {
    std::string input;
    Reads reads;
  } cases[] = {
      {"", {}},
      {"a@1\n\nb@2", {"a@1", "", "b@2"}},
      {"abcdef\n", {"abcd", "ef"}},
      {"abcd\nx\n", {"abcd", "", "x"}},  // the line feed is left for the next read
      {"abcd", {"abcd"}},
      {"abcdefgh", {"abcd", "efgh"}},
      {std::string("\0b\r\n", 4), {std::string("\0b\r", 3)}},
  };
  for (long capacity : {5L, 6L, 9L, 4096L}) {
    for (long step : {1L, 3L, 1000L}) {
      for (const auto& c : cases) {
        PieceSource source(c.input, step);
        std::vector<char> block(static_cast<size_t>(capacity));
        LineReader reader(block.data(), capacity, 4);
        reader.start(source);
        Reads reads;
        const char* text;
        for (long n; reads.size() < 10 && reader.next(text, n);) reads.emplace_back(text, n);
        EXPECT_EQ(reads, c.reads) << "input: " << c.input << ", block " << capacity
                                  << ", step " << step;
        EXPECT_FALSE(reader.failed());
      }
    }
  }
}

TEST(LineReader, WhatFollowsAReadCutAtTheLimit) {
  const struct {
    std::string input;
    bool lineEnd;
  } cases[] = {
      {"abcd\n", true},
      {"abcd", true},    // the end of the input
      {"abcde", false},  // more of the same line
  };
  for (long capacity : {5L, 8L}) {
    for (long step : {1L, 4L, 1000L}) {
      for (const auto& c : cases) {
        PieceSource source(c.input, step);
        char block[8];
        LineReader reader(block, capacity, 4);
        reader.start(source);
        const char* text;
        long n;
        ASSERT_TRUE(reader.next(text, n));
        EXPECT_EQ(std::string(text, n), "abcd");
        EXPECT_EQ(reader.lineEndFollows(), c.lineEnd)
            << "input: " << c.input << ", block " << capacity << ", step " << step;
      }
    }
  }
  // A read error right after the limit is no line end.
  PieceSource broken("abcd", 1000, true);
  char block[8];
  LineReader reader(block, sizeof block, 4);
  reader.start(broken);
  const char* text;
  long n;
  ASSERT_TRUE(reader.next(text, n));
  EXPECT_FALSE(reader.lineEndFollows());
  EXPECT_FALSE(reader.next(text, n));
  EXPECT_TRUE(reader.failed());
}

// Streams as sources and sinks: bytes pass unchanged, NULs included.
TEST(StreamSourceAndSink, PassBytesThrough) {
  const std::string text("a\0b\ncd", 6);
  std::istringstream in(text);
  StreamSource source(in);
  char block[16];
  LineReader reader(block, sizeof block, 4);
  reader.start(source);
  std::ostringstream out;
  StreamSink sink(out);
  const char* read;
  long length;
  while (reader.next(read, length)) {
    ASSERT_TRUE(sink.write(read, length));
    ASSERT_TRUE(sink.write("|", 1));
  }
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(out.str(), std::string("a\0b|cd|", 7));
}

// A sink that records every write it is handed, and refuses them from the
// `failAt`th on.
class RecordingSink : public Sink {
public:
  explicit RecordingSink(int failAt = -1) : failAt_(failAt) {}
  bool write(const char* text, long size) override {
    if (static_cast<int>(writes.size()) == failAt_) return false;
    writes.emplace_back(text, size);
    return true;
  }
  std::vector<std::string> writes;

private:
  int failAt_;
};

TEST(BlockSink, HandsOnFullBlocksInOrder) {
  RecordingSink to;
  char block[8];
  BlockSink sink(to, block, sizeof block);
  // Collected until the next text does not fit (the block may fill up
  // exactly); a text of the block's size or more goes on at once, after
  // what was collected before it.
  for (const char* text : {"abc", "def", "gh", "0123456789", "xy", "12345678", "z"})
    EXPECT_TRUE(sink.write(text, static_cast<long>(std::strlen(text))));
  EXPECT_EQ(to.writes, (std::vector<std::string>{"abcdefgh", "0123456789", "xy", "12345678"}));
  EXPECT_TRUE(sink.flush());
  EXPECT_TRUE(sink.flush());  // nothing left: no empty write
  EXPECT_EQ(to.writes.back(), "z");
  EXPECT_EQ(to.writes.size(), 5u);
}

TEST(BlockSink, AFailedWriteFailsEverythingAfterIt) {
  RecordingSink to(1);
  char block[4];
  BlockSink sink(to, block, sizeof block);
  EXPECT_TRUE(sink.write("abc", 3));
  EXPECT_TRUE(sink.write("de", 2));   // "abc" handed on
  EXPECT_FALSE(sink.write("fgh", 3));  // "de" refused
  EXPECT_FALSE(sink.write("i", 1));
  EXPECT_FALSE(sink.flush());
  EXPECT_EQ(to.writes, std::vector<std::string>{"abc"});
}

}  // namespace
}  // namespace foundation
