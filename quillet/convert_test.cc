#include "quillet/convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    const char* source;
    const char* include;
  } cases[] = {
      {"if (a && b)", "if (a &amp.&amp. b)"},
      {"x = a &&", "x = a &amp.&amp."},
      {"#include <stdio.h>", "&numsign.include <stdio.h>"},
      {"std::string", "std&colon.&colon.string"},
      // An entity already in the source is shown, not interpreted.
      {"a &colon. b", "a &amp.colon. b"},
      {"a:b#c&d", "a&colon.b&numsign.c&amp.d"},
      {"\tint x;  // tabs and blanks stay", "\tint x;  // tabs and blanks stay"},
      {"", ""},
  };
  for (const auto& c : cases) {
    OString line(c.source);
    escapeLine(line);
    EXPECT_STREQ(line.text(), c.include) << "source: " << c.source;
  }
}

// Every read of a stream, in order, until the first failing one.
std::vector<std::string> readAll(const std::string& input, long limit) {
  std::istringstream in(input);
  std::vector<char> buffer(limit + 1);
  std::vector<std::string> lines;
  while (readLine(in, buffer.data(), limit)) {
    lines.emplace_back(buffer.data());
    if (lines.size() > 20) break;  // a reader that never fails
  }
  return lines;
}

TEST(ReadLine, SplitsAtTheLimitAndKeepsGoing) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.input, 4), c.lines) << "input: " << c.input;
}

std::string convert(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::vector<char> buffer(kBufferSize);
  OString line;
  EXPECT_EQ(convertSource(in, out, buffer.data(), line), ConvertResult::done);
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
  OString line;
  EXPECT_EQ(convertSource(in, out, buffer.data(), line), ConvertResult::readFailed);
  EXPECT_EQ(out.str(), "a&colon.\n");
}

// A target that takes nothing, as a full disk does.
class FullTarget : public std::streambuf {
protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(ConvertSource, WriteErrorStopsTheFile) {
  std::istringstream in("one\ntwo\n");
  FullTarget full;
  std::ostream out(&full);
  std::vector<char> buffer(kBufferSize);
  OString line;
  EXPECT_EQ(convertSource(in, out, buffer.data(), line), ConvertResult::writeFailed);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "two");
}

std::string fileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One pair of streams serves file after file, also after a failure.
TEST(ConvertFile, EachFileOpensBothFilesAndLeavesTheStreamsClean) {
  std::string scratch = (std::filesystem::temp_directory_path() / "quillet_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string dir = scratch + "/";
  std::ofstream(dir + "a.c") << "a::b\n";

  std::ifstream source;
  std::ofstream target;
  std::vector<char> buffer(kBufferSize);
  OString line;
  const auto convert = [&](const std::string& from, const std::string& to) {
    return convertFile(from.c_str(), to.c_str(), source, target, buffer.data(), line);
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
  EXPECT_FALSE(source.is_open() || target.is_open());

  std::filesystem::remove_all(scratch);
}

TEST(IncludeFileName, TargetSeparatorSourceNameAndExtension) {
  EXPECT_STREQ(includeFileName("/vmk", "/src/HELLO.cpp").text(), "/vmk/HELLO.cpp.vmk");
  EXPECT_STREQ(includeFileName("out/vmk", "/a.b.c").text(), "out/vmk/a.b.c.vmk");
  EXPECT_STREQ(includeFileName("/vmk/", "/src/x.c").text(), "/vmk//x.c.vmk");
}

}  // namespace
}  // namespace quillet
