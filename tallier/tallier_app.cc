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

// "'" name "'." ordinal field into out; its length.
long namedExport(const char* name, const char* nameEnd, const char* ordinal, const char* end,
                 char* out) {
  char* to = out;
  *to++ = '\'';
  std::memcpy(to, name, static_cast<size_t>(nameEnd - name));
  to += nameEnd - name;
  *to++ = '\'';
  *to++ = '.';
  std::memcpy(to, ordinal, static_cast<size_t>(end - ordinal));
  to += end - ordinal;
  return to - out;
}

// The export line without its " ,": "'" name "'." ordinal field.
long exportBody(const char* line, long length, char* out) {
  const void* nul = std::memchr(line, '\0', static_cast<size_t>(length));
  const char* end = nul != nullptr ? static_cast<const char*>(nul) : line + length;
  const char* name = line;
  while (name < end && *name == ' ') ++name;
  const auto rest = static_cast<size_t>(end - name);
  const char* at = static_cast<const char*>(memrchr(name, '@', rest));
  if (at == nullptr) return -1;
  const char* blank = static_cast<const char*>(std::memchr(name, ' ', rest));
  return namedExport(name, blank != nullptr ? blank : at, at + 1, end, out);
}

// Blanks of the whole module-definition language; the old form knows only
// the space.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The statements of the module-definition language, as the first word of
// a line. VIRTUAL and PHYSICAL begin VIRTUAL DEVICE and PHYSICAL DEVICE.
bool isStatement(const char* word, long length) {
  static const char* const kStatements[] = {
      "APPLOADER", "BASE",     "CODE",      "DATA",     "DESCRIPTION", "EXETYPE",
      "EXPORTS",   "FUNCTIONS", "HEAPSIZE", "IMPORTS",  "INCLUDE",     "LIBRARY",
      "NAME",      "NEWFILES", "OBJECTS",   "OLD",      "PHYSICAL",    "PROTMODE",
      "REALMODE",  "SECTIONS", "SEGMENTS",  "STACKSIZE", "STUB",       "VERSION",
      "VIRTUAL"};
  for (const char* statement : kStatements)
    if (static_cast<long>(std::strlen(statement)) == length &&
        std::memcmp(statement, word, static_cast<size_t>(length)) == 0)
      return true;
  return false;
}

}  // namespace

bool FullDefinition::entry(const char* text, long length, bool cut, const char*& entry,
                           long& entryLength) {
  const bool continues = continues_;
  continues_ = cut;
  if (continues && restSkipped_) return false;
  restSkipped_ = false;
  // The comment: from the first ';' outside a quoted text.
  const char* end = text + length;
  char quote = 0;
  for (const char* p = text; p < end; ++p) {
    if (quote != 0) {
      if (*p == quote) quote = 0;
    } else if (*p == '\'' || *p == '"') {
      quote = *p;
    } else if (*p == ';') {
      end = p;
      restSkipped_ = true;
      break;
    }
  }
  while (end > text && isBlank(end[-1])) --end;
  const char* p = text;
  while (p < end && isBlank(*p)) ++p;
  if (p == end) return false;
  if (!continues) {
    const char* wordEnd = p;
    while (wordEnd < end && !isBlank(*wordEnd)) ++wordEnd;
    if (isStatement(p, wordEnd - p)) {
      inExports_ = wordEnd - p == 7 && std::memcmp(p, "EXPORTS", 7) == 0;
      p = wordEnd;
      while (p < end && isBlank(*p)) ++p;
      if (p == end) return false;
    }
  }
  if (!inExports_) {
    restSkipped_ = true;
    return false;
  }
  entry = p;
  entryLength = end - p;
  return true;
}

long fullExportBody(const char* entry, long length, char* out) {
  const char* const end = entry + length;
  const char* name = entry;
  const char* nameEnd;
  const char* rest;
  if (name < end && (*name == '"' || *name == '\'')) {
    const char quote = *name++;
    const void* close = std::memchr(name, quote, static_cast<size_t>(end - name));
    nameEnd = close != nullptr ? static_cast<const char*>(close) : end;
    rest = nameEnd < end ? nameEnd + 1 : end;
  } else {
    nameEnd = name;
    while (nameEnd < end && !isBlank(*nameEnd) && *nameEnd != '=') ++nameEnd;
    rest = nameEnd;
  }
  // An '@' inside a word belongs to a name (_DoIt@8), not to the ordinal.
  for (const char* at = rest; at < end; ++at) {
    if (*at != '@' || (at > rest && !isBlank(at[-1]))) continue;
    const char* digit = at + 1;
    while (digit < end && isBlank(*digit)) ++digit;
    if (digit < end && std::isdigit(static_cast<unsigned char>(*digit)))
      return namedExport(name, nameEnd, at + 1, end, out);
  }
  return -1;
}

long exportLine(const char* line, long length, char* out) {
  const long size = exportBody(line, length, out);
  if (size < 0) return -1;
  out[size] = ' ';
  out[size + 1] = ',';
  return size + 2;
}

bool exportLine(const char* line, std::string& result) {
  const long length = static_cast<long>(std::strlen(line));
  std::vector<char> out(static_cast<size_t>(2 * length + 5));
  const long size = exportLine(line, length, out.data());
  if (size < 0) return false;
  result.assign(out.data(), static_cast<size_t>(size));
  return true;
}

ExportResult convertExports(Source& def, Sink& exp, char* buffer, ExportRun& run,
                            const ExportOptions& options) {
  // The line is built after room for the end of the line before it.
  char* const out = buffer + kBlockSize;
  char* const body = out + 3;
  LineReader reader(buffer, kBlockSize, kLineLimit);
  reader.start(def);
  FullDefinition definition;
  long lineNumber = 1;
  const char* text;
  long length;
  while (reader.next(text, length)) {
    // A read of the limit leaves the rest of its line, line feed included,
    // to the next read.
    const bool cut = length == kLineLimit;
    const long line = lineNumber;
    if (!cut) ++lineNumber;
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
    const char* entry = text;
    long entryLength = length;
    long size;
    if (options.full) {
      if (!definition.entry(text, length, cut, entry, entryLength)) continue;
      size = fullExportBody(entry, entryLength, body);
    } else {
      size = exportBody(text, length, body);
    }
    if (size < 0) {
      run.invalid = entry;
      run.invalidLength = entryLength;
      run.invalidLine = line;
      return ExportResult::invalidLine;
    }
    const char* from = body;
    if (!options.noFinalComma) {
      std::memcpy(body + size, " ,\n", 3);
      size += 3;
    } else if (run.written > 0) {
      // The line before this one was not the last.
      std::memcpy(out, " ,\n", 3);
      from = out;
      size += 3;
    }
    if (!exp.write(from, size)) return ExportResult::writeFailed;
    ++run.written;
  }
  if (reader.failed()) return ExportResult::readFailed;
  if (options.noFinalComma && run.written > 0 && !exp.write("\n", 1))
    return ExportResult::writeFailed;
  return ExportResult::done;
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

void TallierApp::takeOptions() {
  for (OString* argument = arguments.first(); argument != nullptr;) {
    const char* text = argument->text();
    bool full = false, noFinalComma = false;
    if (std::strcmp(text, "--full") == 0) {
      full = true;
    } else if (std::strcmp(text, "--no-final-comma") == 0) {
      noFinalComma = true;
    } else if (text[0] == '-' && text[1] != '\0' && text[1] != '-' &&
               std::strspn(text + 1, "fn") == std::strlen(text + 1)) {
      full = std::strchr(text, 'f') != nullptr;
      noFinalComma = std::strchr(text, 'n') != nullptr;
    } else if (std::strcmp(text, "--") != 0) {
      argument = arguments.next();
      continue;
    }
    options.full = options.full || full;
    options.noFinalComma = options.noFinalComma || noFinalComma;
    const bool last = std::strcmp(text, "--") == 0;
    OString* taken = argument;
    argument = arguments.next();
    arguments.removeAndDestroy(taken);
    if (last) break;
  }
}

void TallierApp::usage() {
  say("Usage: TALLIER [-f] [-n] DEF-File\n"
      "e. g.: TALLIER MYDLL.DEF\n"
      "The output-file MYDLL.EXP will be created in the same directory.\n");
}

void TallierApp::help() {
  usage();
  say("  -f, --full            read a whole module-definition file: statements,\n"
      "                        comments and blank lines are passed over, the\n"
      "                        entries of its EXPORTS section taken\n"
      "  -n, --no-final-comma  no comma after the last export line\n");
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
  // An EXP file written directly (a FIFO, a terminal) gets every line at
  // once; a temporary file, which nobody reads before the rename, a block
  // at a time.
  std::vector<char> buffer(kBufferSize + kOutputBlockSize);
  foundation::BlockSink block(expFile, buffer.data() + kBufferSize, kOutputBlockSize);
  Sink& exp = expFile.direct() ? static_cast<Sink&>(expFile) : block;
  ExportRun run;
  switch (convertExports(defFile, exp, buffer.data(), run, options)) {
    case ExportResult::done:
      break;
    case ExportResult::invalidLine:
      if (options.full)
        std::printf("Invalid export in line %ld: ", run.invalidLine);
      else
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
  if (!block.flush() || !expFile.commit())
    return failWhy("Cannot write EXP-File: ", expName, expName.text(), errno, 3);
  say("\n");
  std::printf("Completed. - %ld export lines written.\n", run.written);
  if (!options.noFinalComma) {
    sayName("Please remove the comma from last line in ", expName.text(), " !\n");
    say("Had no time to implement this :-)\n");
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace tallier
