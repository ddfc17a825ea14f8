/*
 * Builds program objects from hand-made argument vectors and checks what the constructors store,
 * which virtual versions run and what the shutdown calls answer. The texts helper turns an
 * argument list into plain strings, so one expectation compares a whole list. Ending the process
 * is checked in a death test, whose child process takes the exit while the test program goes on.
 */
#include "foundation/oapp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Walks with the list's own cursor, so the list comes in non-const and its cursor ends on the last
// node.
std::vector<std::string> texts(List<OString>& list) {
  std::vector<std::string> all;
  for (OString* s = list.first(); s; s = list.next()) all.push_back(s->text());
  return all;
}

TEST(OVioApp, KeepsTheArgumentsExactlyAsDelivered) {
  const char* argv[] = {"prog", "*.cpp", "\"quoted\"", "-x", "/W", "two words", "", "c:\\src\\*.c", nullptr};
  // The 8 counts the program name but not the closing nullptr, so seven arguments are stored.
  OVioApp app(8, argv);
  EXPECT_EQ(texts(app.arguments),
            (std::vector<std::string>{"*.cpp", "\"quoted\"", "-x", "/W", "two words", "", "c:\\src\\*.c"}));
  EXPECT_STREQ(app.arguments.elementAt(1)->text(), "*.cpp");
  EXPECT_NE(app.arguments.elementAt(1)->text(), argv[1]) << "each argument is its own copy";
  EXPECT_EQ(app.moduleName, std::filesystem::read_symlink("/proc/self/exe").c_str());
}

TEST(OVioApp, WithoutArgumentsTheListIsEmpty) {
  const char* argv[] = {"prog", nullptr};
  for (int argc : {1, 0}) {
    OVioApp app(argc, argv);
    EXPECT_TRUE(app.arguments.isEmpty());
    EXPECT_EQ(app.arguments.elementAt(1), nullptr);
    EXPECT_NE(app.moduleName.text(), nullptr);
  }
  OVioApp plain;
  EXPECT_EQ(plain.moduleName.text(), nullptr) << "no text, not the empty text";
  EXPECT_TRUE(plain.arguments.isEmpty());
}

// A program class that keeps the library's name and counts the calls of its
// own processArgument: the base makes them while it is being built, so the
// base's version runs and this one is never reached.
class CountingApp : public OVioApp {
public:
  CountingApp(int argc, const char* const argv[]) : OVioApp(argc, argv) {}
  void processArgument(const char*) override { ++calls; }
  int calls = 0;
};

TEST(OVioApp, ClassNamesAndProcessArgument) {
  const char* argv[] = {"prog", "a", "b", nullptr};
  CountingApp app(3, argv);
  EXPECT_EQ(app.calls, 0);
  EXPECT_EQ(app.arguments.count(), 2);
  EXPECT_STREQ(app.className(), "OVioApp");
  EXPECT_STREQ(app.OAppBase::className(), "OAppBase");
  EXPECT_STREQ(app.arguments.className(), "List<OString>");
}

TEST(OVioApp, SystemLevelOperationsNeverAct) {
  OVioApp app;
  EXPECT_EQ(app.systemShutdown(), 1);
  EXPECT_EQ(app.reboot(), 1);
  EXPECT_EQ(app.shutdown(), 0);
}

void sayGoodbye() { std::fputs("exit handlers ran", stderr); }

TEST(OVioAppDeathTest, TerminateEndsThroughExitWithCodeZero) {
  const char* argv[] = {"prog", "x", nullptr};
  // The anchored pattern must match all of the child's error output: the handler's text shows that
  // exit ran the handlers, and "still running" would break the match if terminate came back.
  EXPECT_EXIT(
      {
        std::atexit(sayGoodbye);
        OVioApp app(2, argv);
        app.terminate();
        std::fputs("still running", stderr);
        std::abort();
      },
      ::testing::ExitedWithCode(0), "^exit handlers ran$");
}

}  // namespace
