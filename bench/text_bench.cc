// Micro-benchmarks of scrivel's hot routines, the ones whose cost per byte or
// per reference shows in the whole-program figures of `make bench`: the
// unit-stepping search, the tokenizer, symbol resolution among few and many
// symbols, and the line scanner over prose lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/macros.h"
#include "engine/scanner.h"
#include "engine/state.h"
#include "engine/symbols.h"
#include "engine/text.h"

namespace {

using namespace scrivel;

// A typical prose line of a help document, 61 bytes like the average line
// of the generated documents.
const char kProse[] =
    "select a file from the list and press &s00042. to save changes\n";
const char kPlain[] = "select a file from the list and press the button to save it\n";

// The lead-byte ranges of a Japanese double-byte code page.
void UseDbcsTable(scrivel::Engine& run) {
  static const unsigned char kRanges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  std::memcpy(run.settings.vectors, kRanges, sizeof kRanges);
}

// A fresh run whose output goes nowhere, so the scanner's own cost is what
// is measured.
struct QuietRun : scrivel::Engine {
  QuietRun() {
    output.file = std::fopen("/dev/null", "w");
    diag.msgout = output.file;
  }
  ~QuietRun() { std::fclose(output.file); }
};

void DefineSymbols(scrivel::Engine& run, long count) {
  char name[32], value[48];
  for (long i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "s%05ld", i);
    std::snprintf(value, sizeof value, "Widget Studio %05ld", i);
    PutSymbolInTable(run, name, value, run.symbols.plain, "bench", 1);
  }
}

// The search for "&" or ":" in a line that holds neither: the scanner's
// whole work on a plain line. Arg 0: single-byte; 1: double-byte table.
void BM_strstr_NoMatch(benchmark::State& state) {
  QuietRun run;
  if (state.range(0)) UseDbcsTable(run);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scrivel::strstr(run, kPlain, "&"));
    benchmark::DoNotOptimize(scrivel::strstr(run, kPlain, ":"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * (sizeof kPlain - 1));
}
BENCHMARK(BM_strstr_NoMatch)->Arg(0)->Arg(1);

// All tokens of a ".nameit" argument text, as SetSymbol takes them.
void BM_GetNextToken_Nameit(benchmark::State& state) {
  QuietRun run;
  if (state.range(0)) UseDbcsTable(run);
  const char text[] = "symbol=s00042 text='Widget Studio 00042'\n";
  std::string token;
  for (auto _ : state) {
    int result = GetNextToken(run, text, token);
    while (result != kNoToken) result = GetNextToken(run, nullptr, token);
    benchmark::DoNotOptimize(token);
  }
}
BENCHMARK(BM_GetNextToken_Nameit)->Arg(0)->Arg(1);

// The attributes of a macro reference with named and positional values.
void BM_GetNextToken_Attributes(benchmark::State& state) {
  QuietRun run;
  const char text[] = "id=120 title='Printing a report' F1 Enter (x+1)*2";
  std::string token;
  for (auto _ : state) {
    int result = GetNextToken(run, text, token);
    while (result != kNoToken) result = GetNextToken(run, nullptr, token);
    benchmark::DoNotOptimize(token);
  }
}
BENCHMARK(BM_GetNextToken_Attributes);

// Resolving a defined name among N symbols: flat in N when the lookup is
// hashed. The name changes every iteration so no cache line stays warm by
// accident.
void BM_GetSymbolValue_Found(benchmark::State& state) {
  QuietRun run;
  const long count = state.range(0);
  DefineSymbols(run, count);
  std::string text;
  char name[32];
  long i = 0;
  for (auto _ : state) {
    std::snprintf(name, sizeof name, "s%05ld", (i++ * 7919) % count);
    text = name;
    benchmark::DoNotOptimize(GetSymbolValue(run, text, "bench", 1));
  }
}
BENCHMARK(BM_GetSymbolValue_Found)->Arg(10)->Arg(1000)->Arg(100000);

// An entity reference that names no symbol («&amp.»): the common case in
// converted source listings.
void BM_GetSymbolValue_Missing(benchmark::State& state) {
  QuietRun run;
  DefineSymbols(run, state.range(0));
  std::string text;
  for (auto _ : state) {
    text = "amp";
    benchmark::DoNotOptimize(GetSymbolValue(run, text, "bench", 1));
  }
}
BENCHMARK(BM_GetSymbolValue_Missing)->Arg(10)->Arg(100000);

// A value built from references: name&n. with n defined.
void BM_GetSymbolValue_Built(benchmark::State& state) {
  QuietRun run;
  DefineSymbols(run, 1000);
  PutSymbolInTable(run, "n", "42", run.symbols.plain, "bench", 1);
  PutSymbolInTable(run, "s000", "&s00042. and &s00043.", run.symbols.plain, "bench", 1);
  std::string text;
  for (auto _ : state) {
    text = "s000";
    benchmark::DoNotOptimize(GetSymbolValue(run, text, "bench", 1));
  }
}
BENCHMARK(BM_GetSymbolValue_Built);

// The line scanner on whole lines.
void ScanLines(scrivel::Engine& run, benchmark::State& state, const char* line) {
  const std::string_view text = line;
  for (auto _ : state) CheckForMacrosAndSymbols(run, text, "bench", 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Scanner_PlainLine(benchmark::State& state) {
  QuietRun run;
  ScanLines(run, state, kPlain);
}
BENCHMARK(BM_Scanner_PlainLine);

void BM_Scanner_SymbolLine(benchmark::State& state) {
  QuietRun run;
  DefineSymbols(run, state.range(0));
  ScanLines(run, state, kProse);
}
BENCHMARK(BM_Scanner_SymbolLine)->Arg(1000)->Arg(100000);

// Ordinary tags that are no macros, a highlight and a link.
void BM_Scanner_TagLine(benchmark::State& state) {
  QuietRun run;
  DefineSymbols(run, 1000);
  ScanLines(run, state,
            ":p.the window opens :hp2.last:ehp2. project :link reftype=hd res=120.see "
            "printing:elink.\n");
}
BENCHMARK(BM_Scanner_TagLine);

// A macro reference with a named attribute, expanded into a one-line body.
void BM_Scanner_MacroLine(benchmark::State& state) {
  QuietRun run;
  int16_t defining = 0;
  ProcessMacro(run, "note on\n", &defining, "bench", 1);
  AddLineToMacro(run, ":p.:hp2.Note&colon.:ehp2. &text.\n", "bench", 2);
  ProcessMacro(run, "off\n", &defining, "bench", 3);
  ScanLines(run, state, ":note text='Keep a copy of every project file.'.\n");
}
BENCHMARK(BM_Scanner_MacroLine);

}  // namespace

BENCHMARK_MAIN();
