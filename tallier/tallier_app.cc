#include "tallier/tallier_app.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

int failWith(const char* message, const OString& name, int code) {
  sayName(message, name.text(), "\n");
  return code;
}

// The same, with the system's reason on standard error for the file that
// was tried, which may be named otherwise than the message names it.
int failWhy(const char* message, const OString& name, const char* tried, int error, int code) {
  sayName(message, name.text(), "\n");
  foundation::reportReason("tallier", tried, error);
  return code;
}

}  // namespace

long exportLine(const char* line, long length, char* out) {
  const void* nul = std::memchr(line, '\0', static_cast<size_t>(length));
  const char* end = nul != nullptr ? static_cast<const char*>(nul) : line + length;
  const char* name = line;
  while (name < end && *name == ' ') ++name;
  const auto rest = static_cast<size_t>(end - name);
  const char* at = static_cast<const char*>(memrchr(name, '@', rest));
  if (at == nullptr) return -1;
  const char* blank = static_cast<const char*>(std::memchr(name, ' ', rest));
  const char* nameEnd = blank != nullptr ? blank : at;
  char* to = out;
  *to++ = '\'';
  std::memcpy(to, name, static_cast<size_t>(nameEnd - name));
  to += nameEnd - name;
  *to++ = '\'';
  *to++ = '.';
  std::memcpy(to, at + 1, static_cast<size_t>(end - (at + 1)));
  to += end - (at + 1);
  *to++ = ' ';
  *to++ = ',';
  return to - out;
}

bool exportLine(const char* line, std::string& result) {
  const long length = static_cast<long>(std::strlen(line));
  std::vector<char> out(static_cast<size_t>(2 * length + 5));
  const long size = exportLine(line, length, out.data());
  if (size < 0) return false;
  result.assign(out.data(), static_cast<size_t>(size));
  return true;
}

ExportResult convertExports(Source& def, Sink& exp, char* buffer, ExportRun& run) {
  char* const out = buffer + kBlockSize;
  LineReader reader(buffer, kBlockSize, kLineLimit);
  reader.start(def);
  const char* text;
  long length;
  while (reader.next(text, length)) {
    // A carriage return before the line feed (or the end of the file)
    // belongs to the line end, not to the name or the ordinal. A read cut
    // at the limit has its line feed still ahead.
    if (length > 0 && text[length - 1] == '\r' &&
        (length < kLineLimit || reader.lineEndFollows()))
      --length;
    // The line is text up to a NUL byte, for the export line and the
    // message alike.
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(length));
    if (nul != nullptr) length = static_cast<const char*>(nul) - text;
    const long size = exportLine(text, length, out);
    if (size < 0) {
      run.invalid = text;
      run.invalidLength = length;
      return ExportResult::invalidLine;
    }
    out[size] = '\n';
    if (!exp.write(out, size + 1)) return ExportResult::writeFailed;
    ++run.written;
  }
  return reader.failed() ? ExportResult::readFailed : ExportResult::done;
}

void upperCaseFileName(char* path) {
  char* slash = std::strrchr(path, '/');
  char* p = slash != nullptr ? slash + 1 : path;
  char* const end = p + std::strlen(p);
  std::mbstate_t state{};
  while (p < end) {
    // A character of several bytes (a double-byte one under a Shift-JIS
    // locale) is stepped over whole: its second byte may look like a
    // letter, and upper-casing it would make another character.
    const size_t length = std::mbrlen(p, static_cast<size_t>(end - p), &state);
    if (length != 1 && length <= static_cast<size_t>(end - p) && length != 0) {
      p += length;
      continue;
    }
    if (length == static_cast<size_t>(-1)) state = std::mbstate_t{};
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    ++p;
  }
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

int TallierApp::convert() {
  OString* argument = arguments.elementAt(1);
  // The DEF file is opened under the name the user typed; the upper-cased
  // form is what the ".DEF" test, the EXP name and the messages use.
  const OString given(argument);
  // Single-byte letters are upper-cased as the user's locale has them, and
  // its double-byte characters are known as such.
  std::setlocale(LC_CTYPE, "");
  upperCaseFileName(argument->text());
  const OString defName(argument);
  if (std::strstr(defName.text(), ".DEF") == nullptr) {
    usage();
    return 1;
  }
  const OString expName = exportFileName(defName);
  if (!defFile.open(given.text()))
    return failWhy("Cannot open DEF-File: ", defName, given.text(), errno, 2);
  // The EXP name is followed to the file it leads to before anything is
  // created: such a name as X.DEF.EXP, or a link, may lead to the file
  // about to be read.
  if (!expFile.resolve(expName.text()))
    return failWhy("Cannot open EXP-File: ", expName, expName.text(), errno, 3);
  if (foundation::sameFile(foundation::fileIdOf(defFile.fd), expFile.targetId()))
    return failWith("EXP-File and DEF-File are the same file: ", expName, 3);
  if (!expFile.open()) return failWhy("Cannot open EXP-File: ", expName, expName.text(), errno, 3);
  std::vector<char> buffer(kBlockSize + kExportSize);
  ExportRun run;
  switch (convertExports(defFile, expFile, buffer.data(), run)) {
    case ExportResult::done:
      break;
    case ExportResult::invalidLine:
      std::fputs("Invalid directive: ", stdout);
      std::fwrite(run.invalid, 1, static_cast<size_t>(run.invalidLength), stdout);
      say("\n");
      say("Missing ordinal @?\n");
      return 4;
    case ExportResult::readFailed:
      // A read error is not the end of the file: the EXP file would
      // silently miss the rest of the exports.
      return failWhy("Cannot read DEF-File: ", defName, given.text(), errno, 2);
    case ExportResult::writeFailed:
      return failWhy("Cannot write EXP-File: ", expName, expName.text(), errno, 3);
  }
  // An error the system reports only at the close loses the same.
  if (!defFile.close()) return failWhy("Cannot read DEF-File: ", defName, given.text(), errno, 2);
  if (!expFile.commit())
    return failWhy("Cannot write EXP-File: ", expName, expName.text(), errno, 3);
  say("\n");
  std::printf("Completed. - %ld export lines written.\n", run.written);
  sayName("Please remove the comma from last line in ", expName.text(), " !\n");
  say("Had no time to implement this :-)\n");
  return 0;
}

}  // namespace tallier
