#include "driver/input_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/process_file.h"
#include "driver/scratch_dir.h"
#include "engine/state.h"
#include "engine/test_support.h"

namespace scrivel {
namespace {

// Counts the occurrences of `what` in `text`.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A tree of imbeds that doubles at every level asks for 2^depth files; the
// bound on the files of a run ends it after the bound, with one message.
TEST(InputFiles, ATreeOfImbedsStopsAtTheBoundWithOneMessage) {
  ScratchDir dir;
  const int depth = 12;  // 8191 files unbounded
  for (int i = 0; i < depth; ++i) {
    const std::string next = "t" + std::to_string(i + 1) + ".scr";
    dir.Write("t" + std::to_string(i) + ".scr", "L" + std::to_string(i) + "\n.im " + next + "\n.im " + next + "\n");
  }
  dir.Write("t" + std::to_string(depth) + ".scr", "leaf\n");
  CapturedRun run;
  run.files.limit = 100;
  ProcessFile(run, "t0.scr");
  FlushOut(run);

  EXPECT_EQ(run.files.opened, 100u);
  const std::string messages = run.Messages();
  EXPECT_EQ(Count(messages, "Too many files read"), 1u);
  EXPECT_NE(messages.find("> *** ERROR *** Too many files read =>"), std::string::npos);
  // Every file opened before the bound was processed whole.
  EXPECT_EQ(Count(run.Output(), "\n"), 100u);
  EXPECT_EQ(Count(messages, "Imbedding =>"), 99u);
  EXPECT_TRUE(run.files.open.empty());
}

// Files are known by device and inode: a link to a file being read is a
// cycle, and each file is recorded once, under the name it was first
// opened by, in the order first opened.
TEST(InputFiles, FilesAreKnownByIdentityAndRecordedOnce) {
  ScratchDir dir;
  dir.Write("main.scr", ".im a.scr\n.im link.scr\n.im a.scr\n.imd ids.h\n");
  dir.Write("a.scr", "A\n.im alias.scr\n");
  dir.Write("ids.h", "#define X 1\n");
  ASSERT_EQ(symlink("a.scr", "link.scr"), 0);
  ASSERT_EQ(symlink("a.scr", "alias.scr"), 0);
  CapturedRun run;
  ProcessFile(run, "main.scr");

  EXPECT_EQ(Count(run.Messages(), "*** ERROR *** Circular imbed =>alias.scr"), 3u);
  EXPECT_EQ(run.files.read, (std::vector<std::string>{"main.scr", "a.scr", "ids.h"}));
  EXPECT_EQ(run.files.opened, 5u);
}

// No file the run writes may be read, under any name.
TEST(InputFiles, AFileTheRunWritesIsRefused) {
  ScratchDir dir;
  dir.Write("out.vel", "old\n");
  ASSERT_EQ(symlink("out.vel", "out-link"), 0);
  struct stat info;
  ASSERT_EQ(stat("out.vel", &info), 0);
  CapturedRun run;
  AddWriteTarget(run, info.st_dev, info.st_ino);

  InputFile input(run);
  EXPECT_EQ(input.Open("out-link"), InputOutcome::kIsOutput);
  EXPECT_FALSE(input.IsOpen());
  EXPECT_TRUE(run.files.open.empty());
  dir.MakeDir("sub");
  EXPECT_EQ(input.Open("sub"), InputOutcome::kCannotOpen);
  EXPECT_EQ(input.Open("missing"), InputOutcome::kCannotOpen);
}

// Everything an open hands out, read to the end, and the file closed.
std::string ReadAll(Engine& run, const std::string& name, InputOutcome* outcome = nullptr) {
  InputFile input(run);
  const InputOutcome opened = input.Open(name);
  if (outcome) *outcome = opened;
  if (opened != InputOutcome::kOpened) return "<not opened>";
  std::string text;
  char block[7];  // several reads for most files
  for (long got; (got = input.Read(block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
  input.Close();
  return text;
}

// A run reads a small file from the disk once: opened again, it is read
// from memory as it was, even if it changed since. One larger than a read
// block, or one not read to its end, is read from the disk each time, and
// the next run reads the file afresh.
TEST(InputFiles, ASmallFileIsReadFromTheDiskOnceARun) {
  ScratchDir dir;
  dir.Write("small.scr", "first\n");
  dir.Write("large.scr", std::string(70000, 'a'));
  dir.Write("partly.scr", "first\n");
  {
    CapturedRun run;
    EXPECT_EQ(ReadAll(run, "small.scr"), "first\n");
    EXPECT_EQ(ReadAll(run, "large.scr").size(), 70000u);
    {
      InputFile input(run);
      ASSERT_EQ(input.Open("partly.scr"), InputOutcome::kOpened);
      char two[2];
      EXPECT_EQ(input.Read(two, sizeof two), 2);
    }
    dir.Write("small.scr", "second, longer\n");
    dir.Write("large.scr", std::string(70001, 'b'));
    dir.Write("partly.scr", "second\n");
    EXPECT_EQ(ReadAll(run, "small.scr"), "first\n");
    EXPECT_EQ(ReadAll(run, "large.scr"), std::string(70001, 'b'));
    EXPECT_EQ(ReadAll(run, "partly.scr"), "second\n");
    EXPECT_EQ(run.files.opened, 6u);
    EXPECT_EQ(run.files.read, (std::vector<std::string>{"small.scr", "large.scr", "partly.scr"}));
  }
  CapturedRun next;
  EXPECT_EQ(ReadAll(next, "small.scr"), "second, longer\n");
}

// A file read from memory is held to the same bounds as one read from the
// disk: it is a cycle while it is being read, it counts towards the files
// of the run, and it may not be a file the run writes.
TEST(InputFiles, AFileReadFromMemoryKeepsTheBounds) {
  ScratchDir dir;
  dir.Write("a.scr", "A\n");
  CapturedRun run;
  ASSERT_EQ(ReadAll(run, "a.scr"), "A\n");
  {
    InputFile outer(run);
    ASSERT_EQ(outer.Open("a.scr"), InputOutcome::kOpened);
    InputFile inner(run);
    EXPECT_EQ(inner.Open("a.scr"), InputOutcome::kCircular);
  }
  EXPECT_TRUE(run.files.open.empty());

  InputOutcome outcome;
  run.files.limit = run.files.opened;
  ReadAll(run, "a.scr", &outcome);
  EXPECT_EQ(outcome, InputOutcome::kTooMany);
  run.files.limit = kMaxFilesPerRun;

  struct stat info;
  ASSERT_EQ(stat("a.scr", &info), 0);
  AddWriteTarget(run, info.st_dev, info.st_ino);
  ReadAll(run, "a.scr", &outcome);
  EXPECT_EQ(outcome, InputOutcome::kIsOutput);
  EXPECT_TRUE(run.files.open.empty());
}

}  // namespace
}  // namespace scrivel
