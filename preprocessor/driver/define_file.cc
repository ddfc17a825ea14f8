#include "driver/define_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/file_search.h"
#include "driver/input_files.h"
#include "driver/process_file.h"
#include "engine/amplification.h"
#include "engine/messages.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// One read of a define file holds at most this many characters; a longer
// line arrives in pieces, each counted and handled as a line.
constexpr int kDefineLineLimit = 255;

// States of a conditional level.
constexpr int16_t kIgnoring = 0;
constexpr int16_t kTaking = 1;
constexpr int16_t kTakingUnevaluated = 2;  // "#if"/"#elif": never evaluated

// ---- Expressions -------------------------------------------------------------

// Applies `op` to the running value in 32-bit two's-complement arithmetic,
// wrapping on overflow. False for a division by zero.
bool Apply(char op, uint32_t& value, int32_t number) {
  const uint32_t n = static_cast<uint32_t>(number);
  switch (op) {
    case '+':
      value += n;
      return true;
    case '-':
      value -= n;
      return true;
    case '*':
      value *= n;
      return true;
    default: {
      if (number == 0) return false;
      const int32_t left = static_cast<int32_t>(value);
      // The one quotient that overflows, INT32_MIN / -1, wraps to INT32_MIN.
      value = number == -1 ? 0u - value : static_cast<uint32_t>(left / number);
      return true;
    }
  }
}

// One level of evaluation (the whole value, or a parenthesised part of it).
// `plain_text` receives the text of each number that sets the value without
// an operator, which is what a plain number keeps.
int Evaluate(Engine& run, uint32_t& value, std::string& token, const char* file, long line,
             std::string& plain_text) {
  value = 0;
  char pending = 0;
  bool plain = true;
  std::string written;
  auto finish = [&]() {
    if (pending) return static_cast<int>(kExprBad);
    return plain ? static_cast<int>(kExprPlainNumber) : static_cast<int>(kExprComputed);
  };
  // Uses a number met in the value: under the pending operator, or in place
  // of the value when none is pending.
  auto use = [&](int32_t number) {
    if (pending) {
      if (!Apply(pending, value, number)) return false;
      plain = false;
      pending = 0;
    } else {
      value = static_cast<uint32_t>(number);
    }
    return true;
  };

  while (!token.empty()) {
    const char c = token[0];
    if (c == '+' || c == '-' || c == '*' || c == '/') {
      if ((c == '*' || c == '/') && pending == '/') {
        // "/*" or "//": a comment ends the value.
        pending = 0;
        return finish();
      }
      pending = c;
    } else if (c == '(') {
      if (GetNextToken(run, nullptr, token) == kNoToken) return kExprBad;
      uint32_t inner = 0;
      const int outcome = Evaluate(run, inner, token, file, line, plain_text);
      if (outcome == kExprText || outcome == kExprBad) return outcome;
      if (outcome == kExprComputed) plain = false;
      if (!use(static_cast<int32_t>(inner))) return kExprBad;
    } else if (c == ')') {
      return finish();
    } else {
      // A plain number keeps its text as written, before the lookup: the
      // define passes it through the lookup once more, and only once.
      written.assign(token);
      GetSymbolValue(run, token, file, line);
      int32_t number = 0;
      if (str2long(run, &number, token.c_str())) {
        if (!pending) plain_text.swap(written);
        if (!use(number)) return kExprBad;
      } else {
        if (pending || value != 0) return kExprBad;
        // A single word is text, also with a comment behind it; the word
        // stays in `token`.
        std::string next;
        if (GetNextToken(run, nullptr, next) == kNoToken) return kExprText;
        if (next == "/" && GetNextToken(run, nullptr, next) != kNoToken &&
            (next[0] == '/' || next[0] == '*')) {
          return kExprText;
        }
        return kExprBad;
      }
    }
    GetNextToken(run, nullptr, token);
  }
  return finish();
}

int EvaluateValue(Engine& run, int32_t* value, std::string& token, const char* file, long line,
                  std::string& plain_text) {
  uint32_t result = 0;
  plain_text.clear();
  const int outcome = Evaluate(run, result, token, file, line, plain_text);
  *value = static_cast<int32_t>(result);
  return outcome;
}

// ---- Reading a define file ---------------------------------------------------

// One define file being read: its name for messages and its conditional
// levels, which never reach into an including or included file.
struct DefineReader {
  explicit DefineReader(Engine& engine) : run(engine) {}

  Engine& run;
  std::string name;
  long line = 0;
  std::vector<int16_t> ifdefs;

  // Tokens of the current line, kept here so that a large header causes no
  // allocation per line.
  std::string directive;
  std::string symbol;
  std::string value;
  std::string plain_text;

  // A level's enclosing context is taking when no level encloses it or the
  // enclosing level is in the plain taking state; `levels` is the number of
  // levels outside it.
  bool EnclosingTaking(size_t levels) const {
    return levels == 0 || ifdefs[levels - 1] == kTaking;
  }
  bool Obeying() const { return ifdefs.empty() || ifdefs.back() != kIgnoring; }

  void Handle(char* text);
  void Define();
  void Include(const char* rest);
  void Conditional();
};

void DefineReader::Handle(char* text) {
  RemoveWhiteSpace(run, text);
  GetNextToken(run, text, directive);
  if (Obeying()) {
    if (EqualsNoCase(directive, "#DEFINE")) {
      Define();
      return;
    }
    if (EqualsNoCase(directive, "#INCLUDE")) {
      Include(text + directive.size());
      return;
    }
  }
  Conditional();
}

void DefineReader::Define() {
  GetNextToken(run, nullptr, symbol);
  const int kind = GetNextToken(run, nullptr, value);

  if (kind == kQuotedToken) {
    // A quoted value is taken whole, without its first and last character;
    // the rest of the line is not read.
    value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  } else if (value == ")") {
    // A value that begins with ")" holds no number for the ")" to end: it
    // is the text as written, not an empty number.
  } else if (kind != kNoToken) {
    int32_t number = 0;
    switch (EvaluateValue(run, &number, value, name.c_str(), line, plain_text)) {
      case kExprComputed:
        value = std::to_string(number);
        break;
      case kExprPlainNumber:
        // The number keeps its text as written (0x1F stays 0x1F). A value
        // that is only a comment, or "()", has no number and stays empty.
        value = plain_text;
        break;
      case kExprText:
        break;  // the word the evaluator left
      default:
        Diag(run, Msg::BadExpression, name.c_str(), line, symbol.c_str());
        return;
    }
  }
  // A name without a value is defined with the empty text.
  if (!value.empty()) GetSymbolValue(run, value, name.c_str(), line);
  PutSymbolInTable(run, symbol, value, run.symbols.plain, name.c_str(), line);
}

void DefineReader::Include(const char* rest) {
  std::string file_name;
  GetNextToken(run, nullptr, file_name);
  if (file_name.empty() || file_name[0] != '<') {
    ReadInDefineFile(run, file_name, name.c_str(), line);
    return;
  }
  if (run.settings.ignore_sys_fls) return;
  // A name in angle brackets runs to its ">": a path such as <sys/types.h>
  // holds characters that would end a token.
  std::string bracketed(rest);
  RemoveWhiteSpace(run, bracketed);
  if (const char* close = strstr(run, bracketed.c_str(), ">")) {
    bracketed.resize(static_cast<size_t>(close - bracketed.c_str()) + 1);
    file_name = bracketed;
  }
  ReadInDefineFile(run, file_name, name.c_str(), line);
}

void DefineReader::Conditional() {
  const size_t depth = ifdefs.size();
  const bool ifdef = EqualsNoCase(directive, "#IFDEF");
  if (ifdef || EqualsNoCase(directive, "#IFNDEF")) {
    if (!EnclosingTaking(depth)) {
      // Inside an ignored level the name is not even read.
      ifdefs.push_back(ifdefs[depth - 1]);
      return;
    }
    GetNextToken(run, nullptr, symbol);
    const bool defined = GetSymbolValue(run, symbol, name.c_str(), line) != 0;
    ifdefs.push_back(defined == ifdef ? kTaking : kIgnoring);
  } else if (EqualsNoCase(directive, "#IF")) {
    ifdefs.push_back(EnclosingTaking(depth) ? kTakingUnevaluated : ifdefs[depth - 1]);
  } else if (EqualsNoCase(directive, "#ELIF")) {
    if (depth == 0) {
      ifdefs.push_back(kTakingUnevaluated);
    } else {
      ifdefs[depth - 1] = EnclosingTaking(depth - 1) ? kTakingUnevaluated : ifdefs[depth - 2];
    }
  } else if (EqualsNoCase(directive, "#ELSE")) {
    if (depth == 0) {
      Diag(run, Msg::ElseBeforeIf, name.c_str(), line);
    } else if (ifdefs[depth - 1] != kTakingUnevaluated && EnclosingTaking(depth - 1)) {
      ifdefs[depth - 1] = ifdefs[depth - 1] == kTaking ? kIgnoring : kTaking;
    }
  } else if (EqualsNoCase(directive, "#ENDIF")) {
    if (depth == 0) {
      Diag(run, Msg::EndifBeforeIf, name.c_str(), line);
    } else {
      ifdefs.pop_back();
    }
  }
}

}  // namespace

int ReadInDefineFile(Engine& run, std::string& name, const char* file, long line) {
  std::string full;
  if (!GetImbedFileFullName(run, name, full)) {
    Diag(run, Msg::DefineFileNotFound, file, line, name.c_str());
    return 0;
  }

  // A file that includes itself, directly or through others, or nesting
  // without end, is refused; the directive counts as handled.
  InputFile input(run);
  switch (input.Open(full)) {
    case InputOutcome::kOpened:
      break;
    case InputOutcome::kCannotOpen:
    case InputOutcome::kFault:
      Diag(run, Msg::CannotOpenDefineFile, file, line, name.c_str());
      if (IsSystemFault(input.Error())) EndRunOnFault(run, full, input.Error());
      ReportReason(run, full, input.Error());
      return 0;
    case InputOutcome::kCircular:
      Diag(run, Msg::CircularDefineFile, file, line, name.c_str());
      return 1;
    case InputOutcome::kTooDeep:
      Diag(run, Msg::DefineFilesTooDeep, file, line, name.c_str());
      return 1;
    case InputOutcome::kTooMany:
      ReportTooManyFiles(run, file, line, name.c_str());
      return 1;
    case InputOutcome::kIsOutput:
      ReportReadingOutput(run, file, line, name.c_str());
  }
  Diag(run, Msg::ImbeddingDefineFile, file, line, name.c_str());

  DefineReader reader{run};
  reader.name = name;
  char text[kDefineLineLimit + 1];
  {
    const ReadingPlace place(run, reader.name.c_str(), &reader.line);
    PieceReader lines(run, input, kDefineLineLimit);
    while (lines.Read(text).read) {
      ++reader.line;
      Diag(run, Msg::EchoLine, reader.name.c_str(), reader.line, text);
      reader.Handle(text);
    }
    if (!input.Close() || lines.failed()) {
      Say(run, Msg::CannotReadInput, full.c_str());
      EndRunOnFault(run, full, input.Error());
    }
  }
  // Levels still open end with the file.
  return 1;
}

int EvaluateExpression(Engine& run, int32_t* value, std::string& token, const char* file, long line) {
  std::string plain_text;
  return EvaluateValue(run, value, token, file, line, plain_text);
}

int str2long(const Engine& run, int32_t* value, const char* text) {
  uint32_t result = 0;
  uint32_t base = 10;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // Hexadecimal after "0x"; leading zeros do not mean octal, and there is
  // no sign and no suffix.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  for (; *p; ++p) {
    const unsigned char c = *p;
    if (IsDBCSChar(run, c)) return 0;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return 0;
    }
    result = result * base + digit;
  }
  *value = static_cast<int32_t>(result);
  return 1;
}

}  // namespace scrivel
