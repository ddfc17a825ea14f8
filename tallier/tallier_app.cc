#include "tallier/tallier_app.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>

namespace tallier {

namespace {

// Every message is flushed at once, so that what was said before an exit
// is never lost.
void say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void sayName(const char* message, const char* name, const char* tail) {
  std::fputs(message, stdout);
  std::fputs(name, stdout);
  say(tail);
}

[[noreturn]] void failWith(const char* message, const OString& name, int code) {
  sayName(message, name.text(), "\n");
  std::exit(code);
}

// True when both names lead to the same existing file, whatever their
// spelling (links, a file system that ignores case).
bool sameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

long readLine(std::istream& in, char* buffer, long limit) {
  // get() stops before the line feed or at the limit and, unlike getline,
  // does not mark the stream failed when the limit is reached.
  in.get(buffer, limit + 1, '\n');
  const std::streamsize got = in.gcount();
  if (got == 0) {
    // get() also marks an empty line as failed; only the end of the input
    // and a stream error really are.
    if (in.eof() || in.bad()) return -1;
    in.clear();
    in.ignore(1);  // the line feed of the empty line
    return in.bad() ? -1 : 0;
  }
  if (got < limit && !in.eof() && !in.bad()) in.ignore(1);  // the line feed
  return static_cast<long>(got);
}

bool exportLine(const char* line, std::string& result) {
  const char* name = line;
  while (*name == ' ') ++name;
  const char* at = std::strrchr(name, '@');
  if (at == nullptr) return false;
  const char* blank = std::strchr(name, ' ');
  const char* nameEnd = blank != nullptr ? blank : at;
  result.assign("'");
  result.append(name, nameEnd);
  result.append("'.");
  result.append(at + 1);
  result.append(" ,");
  return true;
}

void upperCaseFileName(char* path) {
  char* slash = std::strrchr(path, '/');
  for (char* p = slash != nullptr ? slash + 1 : path; *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

OString exportFileName(const OString& defName) {
  OString expName(defName);
  const char* text = expName.text();
  const char* dot = std::strrchr(text, '.');
  const char* slash = std::strrchr(text, '/');
  if (dot != nullptr && (slash == nullptr || dot > slash)) expName.keepBeforeLast('.');
  expName += ".EXP";
  return expName;
}

TallierApp::TallierApp(int argc, const char* const argv[]) : OVioApp(argc, argv) {}

void TallierApp::usage() {
  say("Usage: TALLIER DEF-File\n"
      "e. g.: TALLIER MYDLL.DEF\n"
      "The output-file MYDLL.EXP will be created in the same directory.\n");
}

void TallierApp::convert() {
  OString* argument = arguments.elementAt(1);
  // The DEF file is opened under the name the user typed; the upper-cased
  // form is what the ".DEF" test, the EXP name and the messages use.
  const OString given(argument);
  upperCaseFileName(argument->text());
  const OString defName(argument);

  if (std::strstr(defName.text(), ".DEF") == nullptr) {
    usage();
    std::exit(1);
  }
  const OString expName = exportFileName(defName);

  defFile.open(given.text());
  if (!defFile.is_open()) failWith("Cannot open DEF-File: ", defName, 2);
  // Such a name as X.DEF.EXP gives itself as the EXP name: opening it for
  // writing would empty the file about to be read.
  if (sameFile(given.text(), expName.text()))
    failWith("EXP-File and DEF-File are the same file: ", expName, 3);
  expFile.open(expName.text(), std::ios::out | std::ios::trunc);
  if (!expFile.is_open()) failWith("Cannot open EXP-File: ", expName, 3);

  char line[kBufferSize];
  std::string exported;
  long written = 0;
  for (long n; (n = readLine(defFile, line, kLineLimit)) >= 0;) {
    // A carriage return before the line feed (or the end of the file)
    // belongs to the line end, not to the name or the ordinal. A read cut
    // at the limit has its line feed still ahead.
    if (n > 0 && line[n - 1] == '\r') {
      if (n < kLineLimit || defFile.peek() == '\n' || defFile.eof()) line[n - 1] = '\0';
    }
    if (!exportLine(line, exported)) {
      sayName("Invalid directive: ", line, "\n");
      say("Missing ordinal @?\n");
      std::exit(4);
    }
    expFile << exported << '\n';
    expFile.flush();
    if (!expFile) failWith("Cannot write EXP-File: ", expName, 3);
    ++written;
  }
  // A stream error is not the end of the file: the EXP file would silently
  // miss the rest of the exports.
  if (defFile.bad()) failWith("Cannot read DEF-File: ", defName, 2);
  defFile.close();
  expFile.close();
  if (expFile.fail()) failWith("Cannot write EXP-File: ", expName, 3);

  say("\n");
  std::printf("Completed. - %ld export lines written.\n", written);
  sayName("Please remove the comma from last line in ", expName.text(), " !\n");
  say("Had no time to implement this :-)\n");
}

}  // namespace tallier
