// Micro-benchmarks of the converters' per-line work, which with the
// per-line flush makes up the whole-program figures of quillet and tallier
// in `make bench`: quillet's escaping and its read-escape-write-flush loop,
// tallier's export line.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "foundation/ostring.h"
#include "quillet/convert.h"
#include "tallier/tallier_app.h"

namespace {

const char kCodeLine[] = "    if (value && flags != nullptr) std::cout << \"name: \" << total;";
const char kPlainCode[] = "    for (int i = 0; i < count; ++i) total += width * height;";

// The three escaping passes over one line of C++ with all three characters,
// and over one with none.
void BM_EscapeLine(benchmark::State& state) {
  const char* text = state.range(0) ? kCodeLine : kPlainCode;
  OString line;
  for (auto _ : state) {
    line = text;
    quillet::escapeLine(line);
    benchmark::DoNotOptimize(line.text());
  }
}
BENCHMARK(BM_EscapeLine)->Arg(1)->Arg(0);

// The whole conversion of a 250-line source held in memory, flushes
// included (into a string stream, so no system call is counted).
void BM_ConvertSource(benchmark::State& state) {
  std::string source;
  for (int i = 0; i < 250; ++i) source += (i % 2 ? kCodeLine : kPlainCode) + std::string("\n");
  char buffer[quillet::kBufferSize];
  OString line;
  for (auto _ : state) {
    std::istringstream in(source);
    std::ostringstream out;
    quillet::convertSource(in, out, buffer, line);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_ConvertSource);

void BM_ExportLine(benchmark::State& state) {
  std::string result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tallier::exportLine("  CreateWindow42 = _CreateWindow42@16 @42 NONAME", result));
  }
}
BENCHMARK(BM_ExportLine);

}  // namespace

BENCHMARK_MAIN();
