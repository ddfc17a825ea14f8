#include "engine/line_map.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/state.h"
#include "foundation/line_io.h"

namespace scrivel {

namespace {

// The text goes to the sink in pieces of about this size.
constexpr size_t kMapChunk = size_t{1} << 16;

void HandOn(LineMap& map) {
  if (!map.sink || map.text.empty()) return;
  if (!map.failed && !map.sink->write(map.text.data(), static_cast<long>(map.text.size()))) {
    map.failed = true;
    map.error = errno ? errno : EIO;
  }
  map.text.clear();
}

void AppendNumber(std::string& text, uint64_t number) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;  // 24 places hold any 64-bit number
  text.append(digits, static_cast<size_t>(end - digits));
}

void CloseEntry(LineMap& map) {
  if (!map.open) return;
  map.open = false;
  std::string& text = map.text;
  AppendNumber(text, map.first);
  text += ' ';
  AppendNumber(text, map.last);
  text += ' ';
  text += map.files[map.from.source.file];
  text += ' ';
  AppendNumber(text, static_cast<uint64_t>(map.from.source.line));
  if (map.from.macro) {
    text += ' ';
    text += map.macroName;
    text += ' ';
    text += map.files[map.from.body.file];
    text += ' ';
    AppendNumber(text, static_cast<uint64_t>(map.from.body.line));
  }
  text += '\n';
  if (text.size() >= kMapChunk) HandOn(map);
}

// Whether output line `n`, begun at the current place, continues the open
// entry: the next source line of the same file, or inside one expansion
// of one macro the next body line.
bool Continues(const LineMap& map, uint64_t n) {
  const MapPlace& a = map.from;
  const MapPlace& b = map.place;
  const long step = static_cast<long>(n - map.first);
  if (a.macro != b.macro || a.source.file != b.source.file) return false;
  if (!a.macro) return b.source.line == a.source.line + step;
  return b.source.line == a.source.line && b.body.file == a.body.file &&
         b.body.line == a.body.line + step;
}

// `count` output lines begin at the current place.
void BeginLines(LineMap& map, size_t count) {
  for (; count; --count) {
    const uint64_t n = ++map.lines;
    if (map.open && Continues(map, n)) {
      map.last = n;
      continue;
    }
    CloseEntry(map);
    map.open = true;
    map.first = map.last = n;
    map.from = map.place;
    // An expansion of the macro of the entry before keeps its name, which
    // is escaped again only when ".aa" has changed it.
    if (map.place.macro && (map.place.macro != map.namedMacro || map.place.macro->name != map.macroRaw)) {
      map.namedMacro = map.place.macro;
      map.macroRaw = map.place.macro->name;
      map.macroName = EscapeMapName(map.macroRaw);
    }
  }
}

bool Escaped(unsigned char c) { return c <= ' ' || c == 0x7F || c == '\\'; }

}  // namespace

std::string EscapeMapName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!Escaped(c)) {
      out += ch;
      continue;
    }
    const char escape[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
    out.append(escape, 4);
  }
  // An empty name would leave its field out; it is written as nothing
  // escaped, "\000" being no byte of a file name.
  if (out.empty()) out = "\\000";
  return out;
}

bool UnescapeMapName(std::string_view text, std::string& name) {
  name.clear();
  if (text == "\\000") return true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (i + 3 >= text.size()) return false;  // fewer than three digits follow
    int value = 0;
    for (size_t k = 1; k <= 3; ++k) {
      const char d = text[i + k];
      if (d < '0' || d > '7') return false;
      value = value * 8 + (d - '0');
    }
    if (value > 0xFF) return false;
    name += static_cast<char>(value);
    i += 3;
  }
  return true;
}

void StartLineMap(Engine& run, std::string_view outputName) {
  LineMap& map = run.lineMap;
  map.on = true;
  map.outputName = outputName;
  map.text = "# scrivel line map\noutput ";
  map.text += EscapeMapName(outputName);
  map.text += '\n';
}

uint32_t LineMapFile(Engine& run, const char* name) {
  LineMap& map = run.lineMap;
  const auto [it, added] = map.fileIds.try_emplace(name, static_cast<uint32_t>(map.files.size()));
  if (added) map.files.push_back(EscapeMapName(name));
  return it->second;
}

void LineMapMove(Engine& run, const MapPlace& place) {
  LineMap& map = run.lineMap;
  const Output& out = run.output;
  if (out.used > map.counted) LineMapCount(run, out.pending.get() + map.counted, out.used - map.counted);
  map.counted = out.used;
  map.place = place;
}

void LineMapSourceLine(Engine& run, uint32_t file, long line) {
  LineMap& map = run.lineMap;
  const Output& out = run.output;
  if (out.used > map.counted) LineMapCount(run, out.pending.get() + map.counted, out.used - map.counted);
  map.counted = out.used;
  map.reading = SourceLine{file, line};
  map.place.source = map.reading;
  map.place.macro = nullptr;
}

void LineMapCount(Engine& run, const char* text, size_t length) {
  if (length == 0) return;
  LineMap& map = run.lineMap;
  run.meter.work += length;
  size_t begun = map.atLineStart ? 1 : 0;
  // A line end before the last byte begins a line here; one at the last
  // byte begins a line whose first byte is still to come, and perhaps
  // from another place.
  const char* p = text;
  const char* const last = text + length - 1;
  while (p < last) {
    const char* end = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(last - p)));
    if (!end) break;
    ++begun;
    p = end + 1;
  }
  map.atLineStart = *last == '\n';
  BeginLines(map, begun);
}

bool FinishLineMap(Engine& run) {
  LineMap& map = run.lineMap;
  CloseEntry(map);
  HandOn(map);
  return !map.failed;
}

}  // namespace scrivel
