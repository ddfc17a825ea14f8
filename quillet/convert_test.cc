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

#include "foundation/line_io_testing.h"

namespace quillet {
namespace {

using foundation::PieceSource;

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

std::string convert(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::vector<char> buffer(kBufferSize);
  StreamSource from(in);
  StreamSink to(out);
  EXPECT_EQ(convertSource(from, to, buffer.data()), ConvertResult::done);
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
  StreamSource from(in);
  StreamSink to(out);
  EXPECT_EQ(convertSource(from, to, buffer.data()), ConvertResult::readFailed);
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

// Every entry of a directory, sorted: a temporary file left behind shows.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ConvertFile, WritesOnlyAWholeConversionAndNeverItsOwnSource) {
  std::string scratch = (std::filesystem::temp_directory_path() / "quillet_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string dir = scratch + "/";
  std::ofstream(dir + "a.c") << "a::b\n";
  std::ofstream(dir + "gone.c.vmk") << "old\n";
  std::filesystem::create_directory(dir + "sub");
  std::ofstream(dir + "dir.vmk") << "old\n";

  std::vector<char> buffer(kBufferSize);
  const auto convert = [&](const std::string& from, const std::string& to) {
    return convertFile(from.c_str(), to.c_str(), buffer.data());
  };

  // A source that cannot be opened leaves its include file alone, and
  // makes none where there was none.
  EXPECT_EQ(convert(dir + "gone.c", dir + "gone.c.vmk"), ConvertResult::sourceNotOpened);
  EXPECT_EQ(fileText(dir + "gone.c.vmk"), "old\n");
  EXPECT_EQ(convert(dir + "gone.c", dir + "new.vmk"), ConvertResult::sourceNotOpened);
  EXPECT_FALSE(std::filesystem::exists(dir + "new.vmk"));
  EXPECT_EQ(convert(dir + "a.c", dir + "nodir/a.c.vmk"), ConvertResult::targetNotOpened);
  EXPECT_EQ(convert(dir + "a.c", dir + "a.c.vmk"), ConvertResult::done);
  EXPECT_EQ(fileText(dir + "a.c.vmk"), "a&colon.&colon.b\n");
  // An existing include file is replaced whole.
  std::ofstream(dir + "a.c") << "";
  EXPECT_EQ(convert(dir + "a.c", dir + "a.c.vmk"), ConvertResult::done);
  EXPECT_EQ(fileText(dir + "a.c.vmk"), "");
  std::ofstream(dir + "a.c") << "x\n";

  // An include file that is the source under another name is refused, and
  // the source keeps its text.
  std::filesystem::create_hard_link(dir + "a.c", dir + "hard.vmk");
  std::filesystem::create_symlink("a.c", dir + "soft.vmk");
  EXPECT_EQ(convert(dir + "a.c", dir + "hard.vmk"), ConvertResult::targetIsSource);
  EXPECT_EQ(convert(dir + "a.c", dir + "soft.vmk"), ConvertResult::targetIsSource);
  EXPECT_EQ(fileText(dir + "a.c"), "x\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "soft.vmk"));

  // A directory opens but cannot be read: not an empty source, and the old
  // include file stays.
  EXPECT_EQ(convert(dir + "sub", dir + "dir.vmk"), ConvertResult::readFailed);
  EXPECT_EQ(fileText(dir + "dir.vmk"), "old\n");
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(convert(dir + "a.c", "/dev/full"), ConvertResult::writeFailed);
  }
  // No temporary file is left by any of them.
  EXPECT_EQ(entries(scratch), (std::vector<std::string>{"a.c", "a.c.vmk", "dir.vmk", "gone.c.vmk",
                                                        "hard.vmk", "soft.vmk", "sub"}));

  // Every descriptor is closed again: a leaked one would take the lowest
  // free number.
  const int probe = ::open("/dev/null", O_RDONLY);
  ::close(probe);
  convert(dir + "gone.c", dir + "gone.c.vmk");
  convert(dir + "a.c", dir + "nodir/a.c.vmk");
  convert(dir + "a.c", dir + "a.c.vmk");
  convert(dir + "a.c", dir + "hard.vmk");
  convert(dir + "sub", dir + "dir.vmk");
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
