#include "engine/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/amplification.h"

namespace scrivel {

namespace {

// "<%s:%7ld>" put together by hand, then `text`, then `name` and a line end
// when a name is given: all into `buffer` when it has room (the length),
// else written to `out` piece by piece (0). A run that imbeds a file on
// every line prints a message for each, and fprintf took as long to format
// it as the imbed itself took.
size_t FormatDiag(char (&buffer)[512], FILE* out, const char* file, long line, std::string_view text,
                  const char* name) {
  char number[24];
  char* const numberEnd = number + sizeof number;
  char* digits = numberEnd;
  unsigned long magnitude = line < 0 ? 0ul - static_cast<unsigned long>(line)
                                     : static_cast<unsigned long>(line);
  do {
    *--digits = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (line < 0) *--digits = '-';
  while (numberEnd - digits < 7) *--digits = ' ';
  const size_t numberLength = static_cast<size_t>(numberEnd - digits);
  const size_t fileLength = file ? strlen(file) : 0;
  const size_t nameLength = name ? strlen(name) : 0;
  const size_t tail = name ? nameLength + 1 : 0;
  if (fileLength + numberLength + 3 + text.size() + tail > sizeof buffer) {
    fputc('<', out);
    fwrite(file, 1, fileLength, out);
    fputc(':', out);
    fwrite(digits, 1, numberLength, out);
    fputc('>', out);
    fwrite(text.data(), 1, text.size(), out);
    if (name) {
      fwrite(name, 1, nameLength, out);
      fputc('\n', out);
    }
    return 0;
  }
  char* p = buffer;
  auto put = [&p](const char* from, size_t length) {
    if (length) memcpy(p, from, length);
    p += length;
  };
  *p++ = '<';
  put(file, fileLength);
  *p++ = ':';
  put(digits, numberLength);
  *p++ = '>';
  put(text.data(), text.size());
  if (name) {
    put(name, nameLength);
    *p++ = '\n';
  }
  return static_cast<size_t>(p - buffer);
}

// Gives the number of bytes written.
size_t WritePlaced(FILE* out, const char* file, long line, std::string_view text, const char* name) {
  char buffer[512];
  if (const size_t length = FormatDiag(buffer, out, file, line, text, name)) {
    fwrite(buffer, 1, length, out);
    return length;
  }
  // Written piece by piece: the same bytes.
  char number[24];
  const int digits = snprintf(number, sizeof number, "%7ld", line);
  return (file ? strlen(file) : 0) + static_cast<size_t>(digits > 0 ? digits : 0) + 3 + text.size() +
         (name ? strlen(name) + 1 : 0);
}

// Counts what a message shown while a file is read came to, for the bound
// on what a run produces.
void Count(Engine& run, size_t bytes) {
  if (run.diag.places.empty()) return;
  run.diag.bytes += bytes;
  CheckAmplification(run);
}

// Whether the message is shown; an error shown is counted for -E.
bool Admit(Engine& run, DiagKind kind) {
  if (!Shown(run, kind)) return false;
  if (IsError(kind)) ++run.diag.errors;
  return true;
}

}  // namespace

void Tell(Engine& run, Msg id, const char* file, long line, ...) {
  const MessageSpec& spec = SpecOf(id);
  if (!Admit(run, spec.kind)) return;
  FILE* const out = run.diag.msgout;
  va_list args;
  va_start(args, line);
  size_t bytes = 0;
  if (IsPlaced(spec.kind)) bytes = WritePlaced(out, file, line, {}, nullptr);
  const int n = vfprintf(out, spec.text, args);
  va_end(args);
  Count(run, bytes + static_cast<size_t>(n > 0 ? n : 0));
}

void TellName(Engine& run, Msg id, const char* file, long line, const char* name) {
  const MessageSpec& spec = SpecOf(id);
  // A null name is left to printf, which says so.
  if (spec.nameAt < 0 || !IsPlaced(spec.kind) || !name) {
    Tell(run, id, file, line, name);
    return;
  }
  if (!Admit(run, spec.kind)) return;
  Count(run, WritePlaced(run.diag.msgout, file, line,
                         std::string_view(spec.text, static_cast<size_t>(spec.nameAt)), name));
}

void TellText(Engine& run, Msg id, const char* file, long line, std::string_view text) {
  const MessageSpec& spec = SpecOf(id);
  if (!Admit(run, spec.kind)) return;
  if (IsPlaced(spec.kind)) {
    Count(run, WritePlaced(run.diag.msgout, file, line, text, nullptr));
  } else {
    fwrite(text.data(), 1, text.size(), run.diag.msgout);
    Count(run, text.size());
  }
}

std::string FormatMessage(Msg id, ...) {
  const char* const format = SpecOf(id).text;
  va_list args;
  va_start(args, id);
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    text.resize(static_cast<size_t>(n));
    vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace scrivel
