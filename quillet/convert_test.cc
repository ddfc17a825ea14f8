#include "quillet/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(EscapeLine, ReplacesTheReservedCharactersInOrder) {
  const struct {
    std::string source;
    std::string include;
  } cases[] = {
      {"if (a && b)", "if (a &amp.&amp. b)"},
      {"x = a &&", "x = a &amp.&amp."},
      {"#include <stdio.h>", "&numsign.include <stdio.h>"},
      {"std::string", "std&colon.&colon.string"},
      // An entity already in the source is shown, not interpreted.
      {"a &colon. b", "a &amp.colon. b"},
      {"a:b#c&d", "a&colon.b&numsign.c&amp.d"},
      {"\tint x;  // tabs and blanks stay", "\tint x;  // tabs and blanks stay"},
      {"\x80\xff\r", "\x80\xff\r"},
      {"", ""},
      // Lines are text: nothing after a NUL byte is carried over.
      {std::string("a:\0#b", 5), "a&colon."},
      {std::string("\0:", 2), ""},
  };
  for (const auto& c : cases) {
    std::vector<char> out(9 * c.source.size() + 1);
    const long n = escapeLine(c.source.data(), static_cast<long>(c.source.size()), out.data());
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(n)), c.include) << "source: " << c.source;

    OString line(c.source.c_str());
    escapeLine(line);
    EXPECT_STREQ(line.text(), c.include.c_str()) << "source: " << c.source;
  }
  // The worst case fills the whole line buffer and no more.
  const std::string hashes(kLineLimit, '#');
  std::vector<char> out(kEscapedSize);
  EXPECT_EQ(escapeLine(hashes.data(), kLineLimit, out.data()), kEscapedSize - 1);
}

// Hands out its text at most `step` bytes a call, and then, with `fail`,
// a read error instead of the end.
class PieceSource : public Source {
public:
  PieceSource(std::string text, long step, bool fail = false)
      : text_(std::move(text)), step_(step), fail_(fail) {}
  long read(char* to, long size) override {
    ++calls;
    const long rest = static_cast<long>(text_.size()) - at_;
    if (rest == 0) return fail_ ? -1 : 0;
    const long n = std::min({size, step_, rest});
    std::memcpy(to, text_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  int calls = 0;

private:
  std::string text_;
  long step_;
  bool fail_;
  long at_ = 0;
};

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

std::string convert(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::vector<char> buffer(kBufferSize);
  OString unused;
  EXPECT_EQ(convertSource(in, out, buffer.data(), unused), ConvertResult::done);
  return out.str();
}

TEST(ConvertSource, WritesOneEscapedLinePerLineRead) {
  EXPECT_EQ(convert(""), "");
  EXPECT_EQ(convert("#define A 1\n\nint b::c;"), "&numsign.define A 1\n\nint b&colon.&colon.c;\n");
  // Bytes are copied as they are: a carriage return stays in its line.
  EXPECT_EQ(convert("a&b\r\nc\r\n"), "a&amp.b\r\nc\r\n");
  // Lines are text: what follows a NUL byte is dropped, the line end is not.
  EXPECT_EQ(convert(std::string("ab\0cd\nef\n", 9)), "ab\nef\n");
}

TEST(ConvertSource, LongLinesAtTheWorkingBufferLimit) {
  const std::string full(kLineLimit, 'x');
  EXPECT_EQ(convert(full + "y\n"), full + "\ny\n");
  EXPECT_EQ(convert(full + "\nz\n"), full + "\n\nz\n");
  // Lines that cross from one block into the next.
  std::string many, want;
  for (int i = 0; i < 200; ++i) {
    const size_t length = static_cast<size_t>(i * 997 % kLineLimit);
    many += std::string(length, i % 2 ? ':' : 'a') + "\n";
    for (size_t k = 0; k < length; ++k) want += i % 2 ? "&colon." : "a";
    want += "\n";
  }
  ASSERT_GT(many.size(), static_cast<size_t>(3 * kBlockSize));
  EXPECT_EQ(convert(many), want);
}

// A source whose reading breaks down after its first line.
class BrokenSource : public std::streambuf {
public:
  BrokenSource() { setg(text, text, text + 3); }

protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
  char text[4] = "a:\n";
};

TEST(ConvertSource, ReadErrorIsNotTheEndOfTheFile) {
  BrokenSource broken;
  std::istream in(&broken);
  std::ostringstream out;
  std::vector<char> buffer(kBufferSize);
  OString unused;
  EXPECT_EQ(convertSource(in, out, buffer.data(), unused), ConvertResult::readFailed);
  EXPECT_EQ(out.str(), "a&colon.\n");
}

// A target that takes nothing, as a full disk does, and counts the tries.
class FullSink : public Sink {
public:
  bool write(const char*, long) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

// Takes every line, remembering each write.
class RecordingSink : public Sink {
public:
  bool write(const char* text, long size) override {
    writes.emplace_back(text, size);
    return true;
  }
  std::vector<std::string> writes;
};

TEST(ConvertSource, EachLineGoesToTheTargetWholeAndAlone) {
  PieceSource source("one\n:\n\nfour", 2);
  RecordingSink sink;
  std::vector<char> buffer(kBufferSize);
  EXPECT_EQ(convertSource(source, sink, buffer.data()), ConvertResult::done);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"one\n", "&colon.\n", "\n", "four\n"}));
}

TEST(ConvertSource, WriteErrorStopsTheFile) {
  PieceSource source("one\ntwo\n", 1);
  FullSink full;
  std::vector<char> buffer(kBufferSize);
  EXPECT_EQ(convertSource(source, full, buffer.data()), ConvertResult::writeFailed);
  EXPECT_EQ(full.calls, 1);
  EXPECT_LT(source.calls, 8);  // did not read on to the end
}

std::string fileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ConvertFile, EachFileOpensBothFilesAndClosesThem) {
  std::string scratch = (std::filesystem::temp_directory_path() / "quillet_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string dir = scratch + "/";
  std::ofstream(dir + "a.c") << "a::b\n";

  std::vector<char> buffer(kBufferSize);
  const auto convert = [&](const std::string& from, const std::string& to) {
    return convertFile(from.c_str(), to.c_str(), buffer.data());
  };

  // The include file is made even when its source cannot be opened.
  EXPECT_EQ(convert(dir + "gone.c", dir + "gone.c.vmk"), ConvertResult::sourceNotOpened);
  EXPECT_TRUE(std::filesystem::exists(dir + "gone.c.vmk"));
  EXPECT_EQ(fileText(dir + "gone.c.vmk"), "");
  EXPECT_EQ(convert(dir + "a.c", dir + "nodir/a.c.vmk"), ConvertResult::targetNotOpened);
  EXPECT_EQ(convert(dir + "a.c", dir + "a.c.vmk"), ConvertResult::done);
  EXPECT_EQ(fileText(dir + "a.c.vmk"), "a&colon.&colon.b\n");
  // An existing include file is emptied first.
  std::ofstream(dir + "a.c") << "";
  EXPECT_EQ(convert(dir + "a.c", dir + "a.c.vmk"), ConvertResult::done);
  EXPECT_EQ(fileText(dir + "a.c.vmk"), "");
  // A directory opens but cannot be read: not an empty source.
  EXPECT_EQ(convert(scratch, dir + "dir.vmk"), ConvertResult::readFailed);
  std::ofstream(dir + "a.c") << "x\n";
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(convert(dir + "a.c", "/dev/full"), ConvertResult::writeFailed);
  }

  // Every descriptor is closed again: a leaked one would take the lowest
  // free number.
  const int probe = ::open("/dev/null", O_RDONLY);
  ::close(probe);
  convert(dir + "gone.c", dir + "gone.c.vmk");
  convert(dir + "a.c", dir + "nodir/a.c.vmk");
  convert(dir + "a.c", dir + "a.c.vmk");
  convert(scratch, dir + "dir.vmk");
  const int after = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(after, probe);
  ::close(after);

  std::filesystem::remove_all(scratch);
}

TEST(IncludeFileName, TargetSeparatorSourceNameAndExtension) {
  EXPECT_STREQ(includeFileName("/vmk", "/src/HELLO.cpp").text(), "/vmk/HELLO.cpp.vmk");
  EXPECT_STREQ(includeFileName("out/vmk", "/a.b.c").text(), "out/vmk/a.b.c.vmk");
  EXPECT_STREQ(includeFileName("/vmk/", "/src/x.c").text(), "/vmk//x.c.vmk");
}

}  // namespace
}  // namespace quillet
