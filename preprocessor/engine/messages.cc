#include "engine/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/amplification.h"

namespace scrivel {

namespace {

// "<%s:%7ld>" put together by hand, made again only when the place
// changes. A run that imbeds a file on every line prints a message for
// each, and fprintf took as long to format it as the imbed itself took.
const std::string& PrefixOf(Diagnostics& diag, const char* file, long line) {
  const char* const name = file ? file : "";
  if (diag.prefixKnown && diag.prefixLine == line && diag.prefixFile == name) return diag.prefix;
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
  diag.prefixFile = name;
  diag.prefixLine = line;
  diag.prefixKnown = true;
  std::string& prefix = diag.prefix;
  prefix.assign(1, '<');
  prefix += name;
  prefix += ':';
  prefix.append(digits, static_cast<size_t>(numberEnd - digits));
  prefix += '>';
  return prefix;
}

// Writes the place, `text`, and `name` and a line end when a name is given;
// gives the number of bytes written.
size_t WritePlaced(Diagnostics& diag, const char* file, long line, std::string_view text, const char* name) {
  FILE* const out = diag.msgout;
  const std::string& prefix = PrefixOf(diag, file, line);
  const size_t nameLength = name ? strlen(name) : 0;
  const size_t length = prefix.size() + text.size() + (name ? nameLength + 1 : 0);
  char buffer[512];
  // The run is one thread: the stream's lock would only cost time, and a
  // resolution said again can say a great many messages.
  if (length > sizeof buffer) {
    fwrite_unlocked(prefix.data(), 1, prefix.size(), out);
    fwrite_unlocked(text.data(), 1, text.size(), out);
    if (name) {
      fwrite_unlocked(name, 1, nameLength, out);
      fputc_unlocked('\n', out);
    }
    return length;
  }
  char* p = buffer;
  memcpy(p, prefix.data(), prefix.size());
  p += prefix.size();
  if (!text.empty()) memcpy(p, text.data(), text.size());
  p += text.size();
  if (name) {
    if (nameLength) memcpy(p, name, nameLength);
    p += nameLength;
    *p++ = '\n';
  }
  fwrite_unlocked(buffer, 1, length, out);
  return length;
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
  if (IsPlaced(spec.kind)) bytes = WritePlaced(run.diag, file, line, {}, nullptr);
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
  Count(run, WritePlaced(run.diag, file, line,
                         std::string_view(spec.text, static_cast<size_t>(spec.nameAt)), name));
}

void TellText(Engine& run, Msg id, const char* file, long line, std::string_view text) {
  const MessageSpec& spec = SpecOf(id);
  if (!Admit(run, spec.kind)) return;
  if (IsPlaced(spec.kind)) {
    Count(run, WritePlaced(run.diag, file, line, text, nullptr));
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
