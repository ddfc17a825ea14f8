#include "driver/options.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/messages.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// How an option is written and what it takes.
enum Spelling : unsigned {
  kDashOnly = 0,       // "-X" only, in the case shown
  kSlashAndCase = 1,   // also "/X", and either case of the letter
};
enum class Operand {
  kNone,         // the whole argument is the option
  kGluedOrNext,  // "-XVALUE", or "-X" and the value as the next argument
  kEqualsOrNext,  // "--long=VALUE", or "--long" and the value as the next argument
  kCount,         // as kEqualsOrNext, the value a decimal number of at most 64 bits
};

struct OptionForm {
  const char* name;  // after the "-" or "/"
  unsigned spelling;
  Operand operand;
  // Applies the option; `value` is its operand (nullptr for none), `argv`
  // and `next` the arguments after it, for a definition that runs on.
  // Gives the index of the next argument to read, or -1 after a message.
  int (*apply)(Engine& run, CommandLine& line, const char* value, int argc, const char* const* argv,
               int next);
};

int SetFlag(int16_t& flag, int16_t value, int next) {
  flag = value;
  return next;
}

// A decimal number: digits only, no sign, no more than 64 bits.
bool ReadCount(const char* text, uint64_t& count) {
  if (!*text) return false;
  count = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    if (count > (UINT64_MAX - digit) / 10) return false;
    count = count * 10 + digit;
  }
  return true;
}

int SetCount(uint64_t& setting, const char* value, int next) {
  ReadCount(value, setting);  // checked as the option was read
  return next;
}

// Enters the definition `definition`; the arguments from argv[next] on are
// there for a quoted value that runs on. Gives the index of the argument
// after the last one it took.
//
// A quoted value (NAME='...) may run over several arguments, joined by one
// blank each, up to the first argument that holds a quote. The last
// character of the joined value is dropped as the closing quote; anything
// written after the quote inside that argument is kept but for its own last
// character, just as the quoted text of ".nameit" behaves.
//
// The "=" and the quotes are found as the text routines find them: a trail
// byte of a double-byte character is never one of them.
int Define(Engine& run, const char* definition, int argc, const char* const* argv, int next) {
  const char* equals = scrivel::strstr(run, definition, "=");
  if (!equals) {
    PutSymbolInTable(run, definition, "", run.symbols.plain, nullptr, 0);
    return next;
  }
  const std::string name(definition, static_cast<size_t>(equals - definition));
  const char* candidate = equals + 1;
  if (*candidate != '\'') {
    PutSymbolInTable(run, name, candidate, run.symbols.plain, nullptr, 0);
    return next;
  }
  std::string value;
  const char* piece = candidate + 1;
  for (;;) {
    value += piece;
    if (scrivel::strstr(run, piece, "'")) break;
    value += ' ';
    if (next >= argc) {
      Say(run, Msg::DefineNoEndingQuote);
      return -1;
    }
    piece = argv[next++];
  }
  value.pop_back();
  PutSymbolInTable(run, name, value, run.symbols.plain, nullptr, 0);
  return next;
}

// In the order they are tried.
constexpr OptionForm kOptions[] = {
    {"W", kSlashAndCase, Operand::kNone,
     [](Engine& run, CommandLine&, const char*, int, const char* const*, int next) {
       return SetFlag(run.settings.allow_warnings, 1, next);
     }},
    {"V", kSlashAndCase, Operand::kNone,
     [](Engine& run, CommandLine&, const char*, int, const char* const*, int next) {
       return SetFlag(run.settings.verbose, 1, next);
     }},
    {"N", kSlashAndCase, Operand::kNone,
     [](Engine& run, CommandLine&, const char*, int, const char* const*, int next) {
       return SetFlag(run.settings.resolve_artwork, 0, next);
     }},
    {"S", kSlashAndCase, Operand::kNone,
     [](Engine& run, CommandLine&, const char*, int, const char* const*, int next) {
       return SetFlag(run.settings.ignore_sys_fls, 1, next);
     }},
    {"E", kSlashAndCase, Operand::kNone,
     [](Engine& run, CommandLine&, const char*, int, const char* const*, int next) {
       return SetFlag(run.settings.errors_fail, 1, next);
     }},
    {"D", kSlashAndCase, Operand::kGluedOrNext,
     [](Engine& run, CommandLine&, const char* value, int argc, const char* const* argv, int next) {
       return Define(run, value, argc, argv, next);
     }},
    {"I", kDashOnly, Operand::kGluedOrNext,
     [](Engine& run, CommandLine&, const char* value, int, const char* const*, int next) {
       run.settings.includeDirs.emplace_back(value);
       return next;
     }},
    {"MF", kDashOnly, Operand::kGluedOrNext,
     [](Engine&, CommandLine& line, const char* value, int, const char* const*, int next) {
       line.depFile = value;
       return next;
     }},
    {"MT", kDashOnly, Operand::kGluedOrNext,
     [](Engine&, CommandLine& line, const char* value, int, const char* const*, int next) {
       line.depTargets.emplace_back(value);
       return next;
     }},
    {"MP", kDashOnly, Operand::kNone,
     [](Engine&, CommandLine& line, const char*, int, const char* const*, int next) {
       line.depPhony = true;
       return next;
     }},
    {"-max-amplification", kDashOnly, Operand::kCount,
     [](Engine& run, CommandLine&, const char* value, int, const char* const*, int next) {
       return SetCount(run.settings.maxAmplification, value, next);
     }},
    {"-amplification-threshold", kDashOnly, Operand::kCount,
     [](Engine& run, CommandLine&, const char* value, int, const char* const*, int next) {
       return SetCount(run.settings.amplificationThreshold, value, next);
     }},
    {"L", kDashOnly, Operand::kGluedOrNext,
     [](Engine&, CommandLine& line, const char* value, int, const char* const*, int next) {
       line.lineMap = value;
       line.withLineMap = true;
       return next;
     }},
    {"-line-map", kDashOnly, Operand::kEqualsOrNext,
     [](Engine&, CommandLine& line, const char* value, int, const char* const*, int next) {
       line.lineMap = value;
       line.withLineMap = true;
       return next;
     }},
};

// Whether `arg` is the option `form`; `rest` is then what follows its name
// in the same argument (a glued operand, or nothing).
bool Matches(const OptionForm& form, const char* arg, const char** rest) {
  const bool slash = form.spelling & kSlashAndCase;
  if (arg[0] != '-' && !(slash && arg[0] == '/')) return false;
  const size_t length = strlen(form.name);
  const bool same = slash ? strncasecmp(arg + 1, form.name, length) == 0
                          : strncmp(arg + 1, form.name, length) == 0;
  if (!same) return false;
  *rest = arg + 1 + length;
  switch (form.operand) {
    case Operand::kNone:
      return **rest == '\0';
    case Operand::kGluedOrNext:
      return true;
    case Operand::kEqualsOrNext:
    case Operand::kCount:
      return **rest == '\0' || **rest == '=';
  }
  return false;
}

}  // namespace

void PrintUsage(Engine& run) { Say(run, Msg::Usage); }

ParseResult ParseCommandLine(Engine& run, int argc, const char* const* argv, CommandLine& line) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) return ParseResult::kHelp;
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return ParseResult::kVersion;
  if (argc < 3) return ParseResult::kUsage;
  line.input = argv[1];
  line.output = argv[2];

  for (int i = 3; i < argc;) {
    const char* arg = argv[i];
    const OptionForm* found = nullptr;
    const char* rest = nullptr;
    for (const OptionForm& form : kOptions) {
      if (Matches(form, arg, &rest)) {
        found = &form;
        break;
      }
    }
    int next = i + 1;
    const char* value = nullptr;
    if (found && found->operand != Operand::kNone) {
      if (*rest) {
        const bool equals = found->operand == Operand::kEqualsOrNext || found->operand == Operand::kCount;
        value = equals ? rest + 1 : rest;  // after the "="
      } else if (next < argc) {
        value = argv[next++];
      } else {
        found = nullptr;  // an option in last place without its operand
      }
    }
    if (!found) {
      Say(run, Msg::InvalidParameter, arg);
      return ParseResult::kFailed;
    }
    if (uint64_t count; found->operand == Operand::kCount && !ReadCount(value, count)) {
      // The argument that holds the number that is not one.
      Say(run, Msg::InvalidParameter, *rest ? arg : value);
      return ParseResult::kFailed;
    }
    i = found->apply(run, line, value, argc, argv, next);
    if (i < 0) return ParseResult::kFailed;
  }
  return ParseResult::kRun;
}

}  // namespace scrivel
