// Every message scrivel prints, as data: one table of what each says and of
// what kind it is, and the one writer that shows a message by its id.
//
// The kind decides all that is decided about a message: whether it carries
// the "<file:line>" prefix, whether it is shown (warnings only under -W, the
// echo only under -V) and whether it counts as an error for -E. The text is
// never searched for any of that.
#ifndef SCRIVEL_ENGINE_MESSAGES_H
#define SCRIVEL_ENGINE_MESSAGES_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/state.h"
#include "velmark_version.h"

namespace scrivel {

enum class DiagKind : uint8_t {
  // About a place in the input: after the "<file:line>" prefix.
  Error,    // holds "*** ERROR ***"; always shown; counts for -E
  Warning,  // shown only under -W
  Notice,   // always shown, not an error (imbeds, a misplaced #else or #endif)
  Echo,     // a line as read; shown only under -V
  // About no place: the text alone.
  PlainError,  // holds "*** ERROR ***"; always shown; counts for -E
  Plain,       // the banner and the usage
};

constexpr bool IsPlaced(DiagKind kind) { return kind <= DiagKind::Echo; }
constexpr bool IsError(DiagKind kind) {
  return kind == DiagKind::Error || kind == DiagKind::PlainError;
}

// The messages, in the order of the table below.
enum class Msg : int {
  // Reading files and imbeds.
  EchoLine,
  NulByte,
  Imbedding,
  ImbedNotFound,
  CircularImbed,
  ImbedsTooDeep,
  TooManyFiles,
  ReadingOutput,
  CannotOpenInput,
  CannotReadInput,
  CannotSearch,
  // Artwork.
  ArtworkNoQuote,
  ArtworkNotFound,
  // C define files.
  ImbeddingDefineFile,
  DefineFileNotFound,
  CannotOpenDefineFile,
  CircularDefineFile,
  DefineFilesTooDeep,
  ElseBeforeIf,
  EndifBeforeIf,
  BadExpression,
  // Conditional sections.
  WhenNoCondition,
  WhenNoQuote,
  WhenBadAction,
  ConfigNoNameOrAction,
  ConfigTooDeep,
  ConfigOffOutOfOrder,
  ConfigBadAction,
  // Symbols.
  NameitNoSymbol,
  NameitNoText,
  SymbolNoPeriod,
  SymbolNotDefined,
  RecursiveSymbol,
  SymbolTooDeep,
  SymbolTooLong,
  NoMemoryRedefining,
  NoMemorySymbol,
  NoMemoryRedefiningCommandLine,
  NoMemoryCommandLineSymbol,
  // The line scanner.
  NoClosingDoubleQuote,
  NoClosingSingleQuote,
  NoEndingPeriod,
  // Macros.
  DmBadAction,
  MacroToRenameNotFound,
  NoMemoryFor,
  RecursiveMacro,
  MacrosTooDeep,
  ExpansionTooLong,
  MacroSymbolNoQuote,
  MacroTagNoPeriod,
  MacroTagSymbolNotDefined,
  // The run.
  Banner,
  Usage,
  InvalidParameter,
  DefineNoEndingQuote,
  NotForMakeRule,
  OutputIsInput,
  DependencyIsInput,
  DependencyIsOutput,
  OutputCannotOpen,
  OutputCannotWrite,
  DependencyCannotOpen,
  DependencyCannotWrite,
  LineMapIsInput,
  LineMapIsOutput,
  LineMapIsDependency,
  LineMapIsStandardOutput,
  LineMapCannotOpen,
  LineMapCannotWrite,
  LineMapCannotRead,
  NotALineMap,
  StandardInputCannotRead,
  StandardOutputCannotWrite,
  OutOfMemory,
  AmplificationBound,
  kCount
};

// One message: its kind and its text, a printf format. For a placed kind
// the text is what follows the "<file:line>" prefix. The only conversions a
// text may hold are "%s" (a const char*) and "%.*s" (an int, then a const
// char*); every call is checked against them when it is compiled.
struct MessageSpec {
  Msg id;
  DiagKind kind;
  const char* text;
  // The length of the text before a lone "%s\n" at its end, for a text
  // that is only that ("  Imbedding =>%s\n", the echo); -1 for any other.
  // Such a message is put together in one buffer without a format to
  // read: an imbed on every line, or -V, prints one per line.
  int nameAt;

  constexpr MessageSpec(Msg id_, DiagKind kind_, const char* text_)
      : id(id_), kind(kind_), text(text_), nameAt(NameAt(text_)) {}

 private:
  static constexpr int NameAt(const char* text) {
    int length = 0;
    while (text[length]) ++length;
    for (int i = 0; i < length - 3; ++i) {
      if (text[i] == '%') return -1;
    }
    if (length < 3 || text[length - 3] != '%' || text[length - 2] != 's' || text[length - 1] != '\n') {
      return -1;
    }
    return length - 3;
  }
};

inline constexpr MessageSpec kMessages[] = {
    {Msg::EchoLine, DiagKind::Echo, "%s\n"},
    {Msg::NulByte, DiagKind::Error, " *** ERROR *** NUL byte in line. Rest of line ignored.\n"},
    {Msg::Imbedding, DiagKind::Notice, "  Imbedding =>%s\n"},
    {Msg::ImbedNotFound, DiagKind::Error, "  *** ERROR *** Imbed file not found =>%s \n"},
    {Msg::CircularImbed, DiagKind::Error, " *** ERROR *** Circular imbed =>%s. Imbed ignored.\n"},
    {Msg::ImbedsTooDeep, DiagKind::Error,
     " *** ERROR *** Imbeds nested too deeply =>%s. Imbed ignored.\n"},
    {Msg::TooManyFiles, DiagKind::Error,
     " *** ERROR *** Too many files read =>%s. This and further imbeds ignored.\n"},
    {Msg::ReadingOutput, DiagKind::Error, " *** ERROR *** File is an output of this run =>%s\n"},
    {Msg::CannotOpenInput, DiagKind::PlainError, "*** ERROR *** Cannot open input file =>%s\n"},
    {Msg::CannotReadInput, DiagKind::PlainError, "*** ERROR *** Cannot read input file =>%s\n"},
    {Msg::CannotSearch, DiagKind::PlainError, "*** ERROR *** Cannot search for file =>%s\n"},

    {Msg::ArtworkNoQuote, DiagKind::Error,
     " *** ERROR *** Missing closing quote. ':artwork' ignored\n"},
    {Msg::ArtworkNotFound, DiagKind::Error, " *** ERROR *** Artwork file not found =>%s\n"},

    {Msg::ImbeddingDefineFile, DiagKind::Notice, "  Imbedding C define file =>%s\n"},
    {Msg::DefineFileNotFound, DiagKind::Error, " *** ERROR *** C define file not found =>%s\n"},
    {Msg::CannotOpenDefineFile, DiagKind::Error, " *** ERROR *** Cannot open C define file =>%s\n"},
    {Msg::CircularDefineFile, DiagKind::Error,
     " *** ERROR *** Circular C define file include =>%s. File ignored.\n"},
    {Msg::DefineFilesTooDeep, DiagKind::Error,
     " *** ERROR *** C define files nested too deeply =>%s. File ignored.\n"},
    {Msg::ElseBeforeIf, DiagKind::Notice, "  #else found before #if, #else ignored.\n"},
    {Msg::EndifBeforeIf, DiagKind::Notice, "  #endif found before #if, #endif ignored.\n"},
    {Msg::BadExpression, DiagKind::Warning, "  Bad expression for symbol %s, symbol ignored.\n"},

    {Msg::WhenNoCondition, DiagKind::Error,
     " *** ERROR *** Condition not specified or not in quotes. '.when' ignored\n"},
    {Msg::WhenNoQuote, DiagKind::Error, " *** ERROR *** Missing closing quote. '.when' ignored\n"},
    {Msg::WhenBadAction, DiagKind::Error,
     " *** ERROR *** Action not INSERT or DELETE. '.when' ignored\n"},
    {Msg::ConfigNoNameOrAction, DiagKind::Error,
     " *** ERROR *** Name or Action not specified.  '.config' ignored\n"},
    {Msg::ConfigTooDeep, DiagKind::Error,
     " *** ERROR *** Too many nested configs.  '.config' ignored\n"},
    {Msg::ConfigOffOutOfOrder, DiagKind::Error,
     " *** ERROR *** Missing '.config %s off' before '.config %s off'. '.config' ignored\n"},
    {Msg::ConfigBadAction, DiagKind::Error,
     " *** ERROR *** Action not 'ON' or 'OFF'.  '.config' ignored\n"},

    {Msg::NameitNoSymbol, DiagKind::Error,
     " *** ERROR *** Missing 'symbol=' parameter.  '.nameit' ignored\n"},
    {Msg::NameitNoText, DiagKind::Error,
     " *** ERROR *** Missing 'text=' parameter.  '.nameit' ignored\n"},
    {Msg::SymbolNoPeriod, DiagKind::Warning, "  Missing ending period on symbol. Symbol ignored.\n"},
    {Msg::SymbolNotDefined, DiagKind::Warning, "  Symbol =>%s<= not defined. Symbol ignored.\n"},
    {Msg::RecursiveSymbol, DiagKind::Error,
     " *** ERROR *** Recursive symbol =>%s<=. Symbol ignored.\n"},
    {Msg::SymbolTooDeep, DiagKind::Error,
     " *** ERROR *** Symbol nested too deeply =>%s<=. Symbol ignored.\n"},
    {Msg::SymbolTooLong, DiagKind::Error,
     " *** ERROR *** Symbol value too long =>%s<=. Symbol ignored.\n"},
    {Msg::NoMemoryRedefining, DiagKind::Error,
     " *** ERROR *** Out of memory for redefining symbol =>%.*s<=.\n"},
    {Msg::NoMemorySymbol, DiagKind::Error, " *** ERROR *** Out of memory for symbol =>%.*s<=.\n"},
    // A symbol from the command line has no place to show.
    {Msg::NoMemoryRedefiningCommandLine, DiagKind::PlainError,
     "*** ERROR *** Out of memory for redefining symbol =>%.*s<=.\n"},
    {Msg::NoMemoryCommandLineSymbol, DiagKind::PlainError,
     "*** ERROR *** Out of memory for command line symbol =>%.*s<=.\n"},

    {Msg::NoClosingDoubleQuote, DiagKind::Warning,
     "  Missing closing double quote in symbol. Symbol ignored.\n"},
    {Msg::NoClosingSingleQuote, DiagKind::Warning,
     "  Missing closing single quote in symbol. Symbol ignored.\n"},
    {Msg::NoEndingPeriod, DiagKind::Warning,
     "  Missing ending period on symbol or macro. Symbol or macro ignored.\n"},

    {Msg::DmBadAction, DiagKind::Error, " *** ERROR *** Action not 'ON' or 'OFF'.  '.dm' ignored\n"},
    {Msg::MacroToRenameNotFound, DiagKind::Error,
     " *** ERROR *** Cannot find macro %s to change name\n"},
    {Msg::NoMemoryFor, DiagKind::Error, " *** ERROR *** Out of memory for %s.\n"},
    {Msg::RecursiveMacro, DiagKind::Error, " *** ERROR *** Recursive macro =>%s<=. Macro ignored.\n"},
    {Msg::MacrosTooDeep, DiagKind::Error,
     " *** ERROR *** Macros nested too deeply =>%s<=. Macro ignored.\n"},
    {Msg::ExpansionTooLong, DiagKind::Error,
     " *** ERROR *** Macro expansion too long =>%s<=. Expansion cut short.\n"},
    {Msg::MacroSymbolNoQuote, DiagKind::Error,
     " *** ERROR *** Missing end quote on macro symbol. Symbol ignored.\n"},
    {Msg::MacroTagNoPeriod, DiagKind::Warning,
     "  Missing ending period on macro tag symbol. Symbol ignored.\n"},
    {Msg::MacroTagSymbolNotDefined, DiagKind::Warning,
     "  Symbol =>%s<= on macro tag not defined. Symbol ignored.\n"},

    {Msg::Banner, DiagKind::Plain,
     "\nVELCOMP Preprocessor\nVersion " VELMARK_VERSION " (POSIX port)\n"
     "Line preprocessor for Velmark help source.\n"},
    {Msg::Usage, DiagKind::Plain,
     "\n"
     "\n"
     "Syntax: scrivel filein fileout [-V] [-W] [-N] [-D <define>]\n"
     "\n"
     "    /D  <define> can be just a symbol name or \n"
     "                 symbol='value' (No Spaces!)\n"
     "       (/D could be -D, /d, or -d also)\n\n"
     "    /W, -W, /w, or -w  Turn on warning messages\n\n"
     "    /V, -V, /v, or -v  Print out lines as read in\n\n"
     "    /N, -N, /n, or -n  No resolving of artwork files\n\n"
     "    /S, -S, /s, or -s  Ignore system '<>' include files\n\n"
     "    /E, -E, /e, or -e  Exit with code 4 when errors were reported\n\n"
     "    -I <dir>           Search <dir> for files, before the INCLUDE directories\n\n"
     "    -MF <file>         Write a make rule of the files read to <file>\n\n"
     "    -MT <target>       The make rule's target instead of fileout\n\n"
     "    -MP                Add an empty rule for every file read but filein\n\n"
     "    -L <file>          Write where each line of fileout came from to <file>\n"
     "       (-L could be --line-map <file> or --line-map=<file> also)\n\n"
     "    scrivel --where <file>  Rewrite references to lines of fileout in\n"
     "       standard input to the source lines that <file> names for them\n"
     "       (--where <file> could be --where=<file> also)\n\n"
     "    --max-amplification=N\n"
     "                       Stop a run that produces more than N times what it read\n"
     "                       (default 100; 0: no bound)\n\n"
     "    --amplification-threshold=BYTES\n"
     "                       Only once it has produced more than BYTES (default 8388608)\n"
     "       (N and BYTES could be the next argument also)\n\n"
     "    -  as filein reads standard input; as fileout writes standard output\n\n"},
    {Msg::InvalidParameter, DiagKind::PlainError, "*** ERROR *** Invalid parameter =>%s\n"},
    {Msg::DefineNoEndingQuote, DiagKind::PlainError,
     "*** ERROR *** Missing ending quote on command line define symbol\n"},
    {Msg::NotForMakeRule, DiagKind::PlainError,
     "*** ERROR *** File name cannot be written in a make rule =>%s\n"},
    {Msg::OutputIsInput, DiagKind::PlainError, "*** ERROR *** Output file is the input file =>%s\n"},
    {Msg::DependencyIsInput, DiagKind::PlainError,
     "*** ERROR *** Dependency file is the input file =>%s\n"},
    {Msg::DependencyIsOutput, DiagKind::PlainError,
     "*** ERROR *** Dependency file is the output file =>%s\n"},
    {Msg::OutputCannotOpen, DiagKind::PlainError, "*** ERROR *** Output file could not be opened\n"},
    {Msg::OutputCannotWrite, DiagKind::PlainError, "*** ERROR *** Output file could not be written\n"},
    {Msg::DependencyCannotOpen, DiagKind::PlainError,
     "*** ERROR *** Dependency file could not be opened\n"},
    {Msg::DependencyCannotWrite, DiagKind::PlainError,
     "*** ERROR *** Dependency file could not be written\n"},
    {Msg::LineMapIsInput, DiagKind::PlainError, "*** ERROR *** Line map file is the input file =>%s\n"},
    {Msg::LineMapIsOutput, DiagKind::PlainError, "*** ERROR *** Line map file is the output file =>%s\n"},
    {Msg::LineMapIsDependency, DiagKind::PlainError,
     "*** ERROR *** Line map file is the dependency file =>%s\n"},
    {Msg::LineMapIsStandardOutput, DiagKind::PlainError,
     "*** ERROR *** Line map file is standard output =>%s\n"},
    {Msg::LineMapCannotOpen, DiagKind::PlainError, "*** ERROR *** Line map file could not be opened\n"},
    {Msg::LineMapCannotWrite, DiagKind::PlainError, "*** ERROR *** Line map file could not be written\n"},
    {Msg::LineMapCannotRead, DiagKind::PlainError, "*** ERROR *** Line map could not be read =>%s\n"},
    {Msg::NotALineMap, DiagKind::PlainError, "*** ERROR *** Not a line map =>%s\n"},
    {Msg::StandardInputCannotRead, DiagKind::PlainError,
     "*** ERROR *** Standard input could not be read\n"},
    {Msg::StandardOutputCannotWrite, DiagKind::PlainError,
     "*** ERROR *** Standard output could not be written\n"},
    {Msg::OutOfMemory, DiagKind::PlainError, "*** ERROR *** Out of memory\n"},
    // Produced bytes, bytes read, the maximum amplification.
    {Msg::AmplificationBound, DiagKind::Error,
     " *** ERROR *** Amplification bound: %s bytes produced from %s bytes read, more than %s times as"
     " much. Run stopped; --max-amplification=0 lifts the bound\n"},
};

// The table is read by id: an entry out of its place would print another
// message than the one called for.
constexpr bool TableInStep() {
  if (std::size(kMessages) != static_cast<size_t>(Msg::kCount)) return false;
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    if (kMessages[i].id != static_cast<Msg>(i)) return false;
  }
  return true;
}
static_assert(TableInStep(), "kMessages must hold every Msg once, in the order of the enum");

constexpr const MessageSpec& SpecOf(Msg id) { return kMessages[static_cast<size_t>(id)]; }

namespace message_check {

// What a call passes, one letter per argument: 's' a text, 'i' an int.
template <typename T>
constexpr char ArgCode() {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return 's';
  if constexpr (std::is_same_v<U, int>) return 'i';
  return '?';
}

// Whether `text`, read as a format, takes just the arguments `codes`.
constexpr bool Takes(const char* text, const char* codes) {
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (p[0] == '.' && p[1] == '*' && p[2] == 's') {
      if (*codes++ != 'i' || *codes++ != 's') return false;
      p += 2;
    } else if (*p == 's') {
      if (*codes++ != 's') return false;
    } else {
      return false;  // a conversion the messages do not use
    }
  }
  return *codes == '\0';
}

// A message id checked, where the call is compiled, against the arguments
// the call passes and against whether the call gives a place.
template <bool placed, typename... Args>
struct Checked {
  Msg id;
  consteval Checked(Msg id_) : id(id_) {
    constexpr char codes[] = {ArgCode<Args>()..., '\0'};
    if (IsPlaced(SpecOf(id).kind) != placed) {
      throw "a message about a place is written with Diag, any other with Say";
    }
    if (!Takes(SpecOf(id).text, codes)) {
      throw "the arguments do not fit the message's text";
    }
  }
};

}  // namespace message_check

template <typename... Args>
using PlacedMsg = message_check::Checked<true, std::type_identity_t<Args>...>;
template <typename... Args>
using PlainMsg = message_check::Checked<false, std::type_identity_t<Args>...>;

// Whether a message of this kind is shown in this run.
inline bool Shown(const Engine& run, DiagKind kind) {
  switch (kind) {
    case DiagKind::Warning:
      return run.settings.allow_warnings;
    case DiagKind::Echo:
      return run.settings.verbose;
    default:
      return true;
  }
}

// The writer, which Diag and Say call: shows message `id` on
// run.diag.msgout if its kind is shown in this run, after the prefix for
// `file` and `line` when its kind is about a place, and counts it for -E
// when its kind is an error. The arguments are those of its text.
// TellName and TellText below go through the same showing, counting and
// prefix.
void Tell(Engine& run, Msg id, const char* file, long line, ...);

// Tell for a message whose one argument is a text: the one-buffer way
// when the message is "...%s\n", without a format or an argument list.
void TellName(Engine& run, Msg id, const char* file, long line, const char* name);

// The same for a text already made from the message's arguments (see
// MessageText), as a remembered resolution says its messages again.
void TellText(Engine& run, Msg id, const char* file, long line, std::string_view text);

// The text of message `id` with its arguments, without the prefix.
std::string FormatMessage(Msg id, ...);

// A message about a place in the input, e.g.
// Diag(run, Msg::SymbolNotDefined, file, line, name).
template <typename... Args>
inline void Diag(Engine& run, PlacedMsg<Args...> id, const char* file, long line, Args... args) {
  if (!Shown(run, SpecOf(id.id).kind)) return;
  if constexpr (sizeof...(Args) == 1 && ((message_check::ArgCode<Args>() == 's') && ...)) {
    TellName(run, id.id, file, line, args...);
  } else {
    Tell(run, id.id, file, line, args...);
  }
}

// A message about no place in the input.
template <typename... Args>
inline void Say(Engine& run, PlainMsg<Args...> id, Args... args) {
  Tell(run, id.id, nullptr, 0, args...);
}

// The text of a message about a place, without the prefix.
template <typename... Args>
inline std::string MessageText(PlacedMsg<Args...> id, Args... args) {
  return FormatMessage(id.id, args...);
}

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_MESSAGES_H
