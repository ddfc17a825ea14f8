#include "foundation/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace foundation {
namespace {

// A scratch directory of the test's own, removed with what is in it.
class OutputFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/output_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  static void put(const std::string& name, const std::string& text, mode_t mode = 0644) {
    std::ofstream(name, std::ios::binary) << text;
    chmod(name.c_str(), mode);
  }
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : "(missing)";
  }
  // Every entry of a directory but . and .., sorted.
  static std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t modeOf(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 ? st.st_mode : 0;
  }

  std::string dir;
};

using Names = std::vector<std::string>;

// The name the system gives the file open on fd.
std::string writtenAt(int fd) {
  char link[64], name[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, name, sizeof name - 1);
  return got < 0 ? std::string() : std::string(name, static_cast<size_t>(got));
}

// Runs body in a child process and gives its wait status.
template <typename Body>
int inChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(OutputFileTest, CommitReplacesTheTargetAndKeepsItsModeBits) {
  put(path("out.txt"), "old text\n", 0640);
  const FileId old = fileIdOf(path("out.txt").c_str());
  OutputFile out;
  ASSERT_TRUE(out.create(path("out.txt").c_str()));
  EXPECT_FALSE(out.direct());
  EXPECT_TRUE(sameFile(out.targetId(), old));
  ASSERT_TRUE(out.write("new ", 4));
  ASSERT_TRUE(out.write("text\n", 5));
  // Until the commit the old file is all a reader sees, and the new text
  // waits beside it in a file without a name.
  EXPECT_EQ(get(path("out.txt")), "old text\n");
  EXPECT_EQ(entries(dir), Names{"out.txt"});
  EXPECT_EQ(writtenAt(out.fd()).rfind(dir + "/", 0), 0u) << writtenAt(out.fd());
  struct stat during;
  ASSERT_EQ(fstat(out.fd(), &during), 0);
  EXPECT_EQ(during.st_mode & 07777, 0640u);

  ASSERT_TRUE(out.commit());
  EXPECT_EQ(out.fd(), -1);
  EXPECT_EQ(get(path("out.txt")), "new text\n");
  EXPECT_EQ(modeOf(path("out.txt")) & 07777, 0640u);
  EXPECT_EQ(entries(dir), Names{"out.txt"});
}

TEST_F(OutputFileTest, NewTargetAppearsWholeAtCommitWithTheUmaskMode) {
  const mode_t mask = umask(022);
  umask(mask);
  OutputFile out;
  ASSERT_TRUE(out.create(path("new.txt").c_str()));
  EXPECT_FALSE(out.targetId().valid);
  ASSERT_TRUE(out.write("x\n", 2));
  for (const std::string& name : entries(dir))  // a hidden file at most
    EXPECT_EQ(name.rfind(".new.txt.", 0), 0u) << name;
  EXPECT_FALSE(std::ifstream(path("new.txt")).good());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(get(path("new.txt")), "x\n");
  EXPECT_EQ(modeOf(path("new.txt")) & 07777, 0666u & ~mask);
  EXPECT_EQ(entries(dir), Names{"new.txt"});

  // A file made under that name in the meantime is replaced, as an old
  // target would be.
  ASSERT_TRUE(out.create(path("raced.txt").c_str()));
  ASSERT_TRUE(out.write("ours\n", 5));
  put(path("raced.txt"), "theirs\n");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(get(path("raced.txt")), "ours\n");
  EXPECT_EQ(entries(dir), (Names{"new.txt", "raced.txt"}));
}

TEST_F(OutputFileTest, AbandonLeavesTheOldFileAndNoDebris) {
  put(path("out.txt"), "old\n");
  {
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.txt").c_str()));
    ASSERT_TRUE(out.write("half", 4));
    out.abandon();
    EXPECT_EQ(out.fd(), -1);
    EXPECT_FALSE(out.commit());  // nothing left to commit
  }
  {
    OutputFile out;  // dropped without a commit
    ASSERT_TRUE(out.create(path("out.txt").c_str()));
    ASSERT_TRUE(out.write("half", 4));
  }
  {
    OutputFile out;  // a file never there stays away
    ASSERT_TRUE(out.create(path("never.txt").c_str()));
    ASSERT_TRUE(out.write("half", 4));
    out.abandon();
  }
  EXPECT_EQ(get(path("out.txt")), "old\n");
  EXPECT_EQ(entries(dir), Names{"out.txt"});
}

TEST_F(OutputFileTest, SymlinkedTargetStaysALinkAndItsFileIsReplaced) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("links").c_str(), 0755), 0);
  put(path("real/file.txt"), "old\n", 0600);
  // A chain of two links, the first relative to its own directory.
  ASSERT_EQ(symlink("../real/file.txt", path("links/one").c_str()), 0);
  ASSERT_EQ(symlink(path("links/one").c_str(), path("two").c_str()), 0);
  const FileId real = fileIdOf(path("real/file.txt").c_str());

  OutputFile out;
  ASSERT_TRUE(out.create(path("two").c_str()));
  EXPECT_TRUE(sameFile(out.targetId(), real));
  // The temporary file is beside the file the links lead to.
  EXPECT_EQ(writtenAt(out.fd()).rfind(path("real/"), 0), 0u) << writtenAt(out.fd());
  ASSERT_TRUE(out.write("new\n", 4));
  ASSERT_TRUE(out.commit());

  EXPECT_TRUE(S_ISLNK(modeOf(path("two"))));
  EXPECT_TRUE(S_ISLNK(modeOf(path("links/one"))));
  EXPECT_EQ(get(path("real/file.txt")), "new\n");
  EXPECT_EQ(modeOf(path("real/file.txt")) & 07777, 0600u);
  EXPECT_EQ(entries(path("real")), Names{"file.txt"});
  EXPECT_EQ(entries(path("links")), Names{"one"});

  // A link to a file not there yet makes that file.
  ASSERT_EQ(symlink("real/later.txt", path("dangling").c_str()), 0);
  ASSERT_TRUE(out.create(path("dangling").c_str()));
  EXPECT_FALSE(out.targetId().valid);
  ASSERT_TRUE(out.write("later\n", 6));
  ASSERT_TRUE(out.commit());
  EXPECT_TRUE(S_ISLNK(modeOf(path("dangling"))));
  EXPECT_EQ(get(path("real/later.txt")), "later\n");
}

TEST_F(OutputFileTest, WhatIsNoRegularFileIsWrittenDirectly) {
  OutputFile out;
  ASSERT_TRUE(out.create("/dev/null"));
  EXPECT_TRUE(out.direct());
  EXPECT_TRUE(sameFile(out.targetId(), fileIdOf("/dev/null")));
  EXPECT_TRUE(out.write("gone\n", 5));
  EXPECT_TRUE(out.commit());
  // A write that fails there fails the commit as well.
  ASSERT_TRUE(out.create("/dev/full"));
  EXPECT_TRUE(out.direct());
  EXPECT_FALSE(out.write("x\n", 2));
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(errno, ENOSPC);
  // A directory cannot be written at all.
  errno = 0;
  EXPECT_FALSE(out.create(dir.c_str()));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(out.fd(), -1);
}

TEST_F(OutputFileTest, StandardOutputByNameIsWrittenWhereverItLeads) {
  // /dev/stdout on a pipe, and on a regular file the caller opened: both
  // written as they are, the file not replaced behind the caller's back.
  put(path("out.txt"), "");
  const std::string name = path("out.txt");
  const int status = inChild([&] {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], 1) != 1) return 10;
    OutputFile out;
    if (!out.create("/dev/stdout") || !out.direct()) return 11;
    if (!out.write("p", 1) || !out.commit()) return 12;
    char byte = 0;
    if (read(ends[0], &byte, 1) != 1 || byte != 'p') return 13;
    const int file = open(name.c_str(), O_WRONLY | O_APPEND);
    if (file < 0 || dup2(file, 1) != 1) return 14;
    if (!out.create("/dev/stdout") || !out.direct()) return 15;
    if (!out.write("f\n", 2) || !out.commit()) return 16;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(get(name), "f\n");
  EXPECT_EQ(entries(dir), Names{"out.txt"});
}

TEST_F(OutputFileTest, CreateFailsCleanlyWhereNoFileCanBeMade) {
  OutputFile out;
  errno = 0;
  EXPECT_FALSE(out.create(path("missing/out.txt").c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(out.fd(), -1);
  EXPECT_FALSE(out.write("x", 1));
  EXPECT_EQ(entries(dir), Names{});
  // A name at the longest a directory holds still gets its temporary file,
  // new or replaced.
  const std::string longest(255, 'n');
  ASSERT_TRUE(out.create(path(longest).c_str()));
  ASSERT_TRUE(out.commit());
  ASSERT_TRUE(out.create(path(longest).c_str()));
  ASSERT_TRUE(out.write("again\n", 6));
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(get(path(longest)), "again\n");
  EXPECT_EQ(entries(dir), Names{longest});
}

TEST_F(OutputFileTest, TextLostOnTheWayFailsTheCommitAndKeepsTheOldFile) {
  put(path("out.txt"), "old\n");
  // The file size limit makes the temporary file's writes fail (EFBIG).
  const int status = inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    OutputFile out;
    if (!out.create(path("out.txt").c_str())) return 10;
    if (!out.write("1234", 4)) return 11;
    if (out.write("more than the limit\n", 20)) return 12;
    if (out.commit()) return 13;
    return errno == EFBIG ? 0 : 14;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(get(path("out.txt")), "old\n");
  EXPECT_EQ(entries(dir), Names{"out.txt"});
}

TEST_F(OutputFileTest, SignalMidWriteLeavesTheOldTargetAndNoTemporaryFile) {
  put(path("out.txt"), "old\n");
  // Those a user, a shell or a limit sends, and SIGKILL and SIGABRT, which
  // no handler sees: a file without a name leaves nothing behind either.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2,
                  SIGVTALRM, SIGPROF, SIGKILL, SIGABRT}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      signal(sig, SIG_DFL);  // whatever the test runner left
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      installAbandonOnSignals();
      OutputFile out, second;
      if (!out.create(path("out.txt").c_str()) || !out.write("half", 4)) _exit(10);
      if (!second.create(path("other.txt").c_str())) _exit(11);
      if (write(ready[1], "r", 1) != 1) _exit(12);
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(get(path("out.txt")), "old\n");
    EXPECT_EQ(entries(dir), Names{"out.txt"}) << "signal " << sig;
  }
}

TEST_F(OutputFileTest, SignalIgnoredAtStartStaysIgnored) {
  // A caller that ignores SIGPIPE wants write errors instead of a death.
  const int status = inChild([] {
    signal(SIGPIPE, SIG_IGN);
    installAbandonOnSignals();
    int ends[2];
    if (pipe(ends) != 0) return 10;
    close(ends[0]);
    return write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 11;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(OutputFileTest, ClosedStandardStreamsAreHeldSoNoFileTakesTheirPlace) {
  const std::string name = path("out.txt");
  const int status = inChild([&] {
    close(0);
    close(1);
    if (!reopenClosedStandardStreams()) return 10;
    OutputFile out;
    if (!out.create(name.c_str())) return 11;
    if (out.fd() <= 2) return 12;
    // What goes to the closed standard output goes nowhere, as the caller
    // asked by closing it, and standard input reads as empty.
    std::fputs("banner\n", stdout);
    if (standardOutputFailed()) return 13;
    char byte;
    if (read(0, &byte, 1) != 0) return 14;
    return out.commit() ? 0 : 15;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(get(name), "");
  // An open standard output is left as it is.
  const int open = inChild([] {
    if (!reopenClosedStandardStreams()) return 10;
    std::fputs("", stdout);
    return standardOutputFailed() ? 11 : 0;
  });
  EXPECT_EQ(WEXITSTATUS(open), 0);
}

TEST_F(OutputFileTest, StandardOutputOnAFullDeviceShowsAsFailed) {
  const int status = inChild([] {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, 1) != 1) return 10;
    std::fputs("message\n", stdout);
    return standardOutputFailed() ? 0 : 11;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(OutputFileTest, FileIdentityFollowsLinks) {
  put(path("a"), "a");
  put(path("b"), "b");
  ASSERT_EQ(link(path("a").c_str(), path("hard").c_str()), 0);
  ASSERT_EQ(symlink("a", path("soft").c_str()), 0);
  const FileId a = fileIdOf(path("a").c_str());
  EXPECT_TRUE(sameFile(a, fileIdOf(path("hard").c_str())));
  EXPECT_TRUE(sameFile(a, fileIdOf(path("soft").c_str())));
  EXPECT_FALSE(sameFile(a, fileIdOf(path("b").c_str())));
  EXPECT_FALSE(sameFile(fileIdOf(path("none").c_str()), fileIdOf(path("none").c_str())));
  const int fd = open(path("soft").c_str(), O_RDONLY);
  EXPECT_TRUE(sameFile(a, fileIdOf(fd)));
  close(fd);
  EXPECT_FALSE(fileIdOf(-1).valid);
}

}  // namespace
}  // namespace foundation
