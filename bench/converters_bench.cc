// Micro-benchmarks of the converters' per-line work, which with the
// per-line write makes up the whole-program figures of quillet and tallier
// in `make bench`: quillet's escaping and its read-escape-write loop,
// tallier's export line and its conversion loop. The loops run once into
// memory, which shows the program's own work per line, and once into
// /dev/null, which adds the one write(2) per line that each program makes
// and so shows how much of a line's time the system call takes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quillet/convert.h"
#include "tallier/tallier_app.h"

namespace {

const char kCodeLine[] = "    if (value && flags != nullptr) std::cout << \"name: \" << total;";
const char kPlainCode[] = "    for (int i = 0; i < count; ++i) total += width * height;";

// Hands out one text from memory, all at once, again after every rewind.
template <class SourceBase>
class MemorySource : public SourceBase {
public:
  explicit MemorySource(const std::string& text) : text_(text) {}
  long read(char* to, long size) override {
    const long n = std::min(size, static_cast<long>(text_.size()) - at_);
    std::memcpy(to, text_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  void rewind() { at_ = 0; }

private:
  const std::string& text_;
  long at_ = 0;
};

// Takes every line and keeps only the count of bytes.
template <class SinkBase>
class CountingSink : public SinkBase {
public:
  bool write(const char*, long size) override {
    bytes += size;
    return true;
  }
  long bytes = 0;
};

// /dev/null takes the per-line system call and does nothing else.
int devNull() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

std::string sourceText() {
  std::string source;
  for (int i = 0; i < 250; ++i) source += (i % 2 ? kCodeLine : kPlainCode) + std::string("\n");
  return source;
}

// One escaping pass over a line of C++ with all three characters, and over
// one with none.
void BM_EscapeLine(benchmark::State& state) {
  const char* text = state.range(0) ? kCodeLine : kPlainCode;
  const long length = static_cast<long>(std::strlen(text));
  std::vector<char> out(quillet::kEscapedSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillet::escapeLine(text, length, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_EscapeLine)->Arg(1)->Arg(0);

// The whole conversion of a 250-line source: reading, escaping, one write
// per line. Arg 0: into memory; 1: into /dev/null.
void BM_ConvertSource(benchmark::State& state) {
  const std::string source = sourceText();
  std::vector<char> buffer(quillet::kBufferSize);
  MemorySource<quillet::Source> in(source);
  CountingSink<quillet::Sink> memory;
  quillet::FileSink null(devNull());
  quillet::Sink& out = state.range(0) ? static_cast<quillet::Sink&>(null) : memory;
  for (auto _ : state) {
    in.rewind();
    benchmark::DoNotOptimize(quillet::convertSource(in, out, buffer.data()));
  }
  ::close(null.fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 250));  // lines
}
BENCHMARK(BM_ConvertSource)->Arg(0)->Arg(1);

void BM_ExportLine(benchmark::State& state) {
  const char line[] = "  CreateWindow42 = _CreateWindow42@16 @42 NONAME";
  std::vector<char> out(tallier::kExportSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tallier::exportLine(line, sizeof line - 1, out.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExportLine);

// tallier's whole loop over 1 000 export lines of the kinds bench_gen
// makes. Arg 0: into memory; 1: into /dev/null.
void BM_ConvertExports(benchmark::State& state) {
  std::string def;
  for (int i = 1; i <= 1000; ++i) {
    def += (i % 3 ? "  FindWindow" : "    SetTable") + std::to_string(i) + " @" + std::to_string(i) +
           (i % 3 ? "\n" : " RESIDENTNAME\n");
  }
  std::vector<char> buffer(tallier::kBlockSize + tallier::kExportSize);
  MemorySource<tallier::Source> in(def);
  CountingSink<tallier::Sink> memory;
  tallier::FileSink null;
  null.fd = devNull();
  tallier::Sink& out = state.range(0) ? static_cast<tallier::Sink&>(null) : memory;
  for (auto _ : state) {
    in.rewind();
    tallier::ExportRun run;
    benchmark::DoNotOptimize(tallier::convertExports(in, out, buffer.data(), run));
  }
  null.close();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * def.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));  // lines
}
BENCHMARK(BM_ConvertExports)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
