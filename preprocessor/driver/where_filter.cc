#include "driver/where_filter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/input_files.h"
#include "engine/line_map.h"
#include "engine/messages.h"

namespace scrivel {

namespace {

constexpr std::string_view kWhere = "--where";

// The fields of a map line, split at runs of blanks and tabs.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool ReadEntry(const std::vector<std::string_view>& fields, MapEntry& entry) {
  if (fields.size() != 4 && fields.size() != 7) return false;
  if (!ReadNumber(fields[0], entry.first) || !ReadNumber(fields[1], entry.last) || entry.last < entry.first) {
    return false;
  }
  if (!UnescapeMapName(fields[2], entry.file) || !ReadNumber(fields[3], entry.line)) return false;
  entry.inMacro = fields.size() == 7;
  if (!entry.inMacro) return true;
  return UnescapeMapName(fields[4], entry.macro) && UnescapeMapName(fields[5], entry.bodyFile) &&
         ReadNumber(fields[6], entry.bodyLine);
}

// A byte that can be part of a file name as compilers print them: a name
// that such a byte comes before is the end of a longer name.
bool NameByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 ||
         strchr("._-/\\~+", c) != nullptr;
}

// The digits at `at` of `line`: their number in `value` and where they end,
// or npos when there are none (or too many to be a line).
size_t Digits(std::string_view line, size_t at, uint64_t& value) {
  size_t end = at;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == at || end - at > 18) return std::string_view::npos;
  value = 0;
  std::from_chars(line.data() + at, line.data() + end, value);
  return end;
}

// The line number written right after the name, which ends at `at`, in one
// of the forms compilers write; where the reference ends, or npos.
size_t LineAfterName(std::string_view line, size_t at, uint64_t& value) {
  auto follows = [&](std::string_view text) { return line.substr(at, text.size()) == text; };
  if (follows(":")) return Digits(line, at + 1, value);
  if (follows("(")) {
    const size_t end = Digits(line, at + 1, value);
    return end != std::string_view::npos && end < line.size() && line[end] == ')' ? end + 1
                                                                                    : std::string_view::npos;
  }
  if (follows(", line ")) return Digits(line, at + 7, value);
  if (follows(" line ")) return Digits(line, at + 6, value);
  return std::string_view::npos;
}

void AppendNumber(std::string& out, uint64_t number) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;
  out.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace

const MapEntry* LoadedMap::Find(uint64_t n) const {
  auto after = std::upper_bound(entries.begin(), entries.end(), n,
                                [](uint64_t value, const MapEntry& entry) { return value < entry.first; });
  if (after == entries.begin()) return nullptr;
  const MapEntry& entry = *(after - 1);
  return n <= entry.last ? &entry : nullptr;
}

bool ParseLineMap(std::string_view text, LoadedMap& map, size_t& badLine) {
  map = LoadedMap();
  bool named = false;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    bool good;
    if (fields[0] == "output") {
      good = !named && fields.size() == 2 && UnescapeMapName(fields[1], map.output) && !map.output.empty();
      named = true;
    } else {
      MapEntry entry;
      good = named && ReadEntry(fields, entry) &&
             (map.entries.empty() || entry.first > map.entries.back().last);
      if (good) map.entries.push_back(std::move(entry));
    }
    if (!good) {
      badLine = number;
      return false;
    }
  }
  badLine = number + 1;
  return named;
}

void RewriteLine(const LoadedMap& map, std::string_view line, std::string& out) {
  const std::string_view name = map.output;
  std::string notes;
  size_t copied = 0;  // line[0, copied) is in `out`
  size_t from = 0;    // where the next search for the name begins
  while (!name.empty()) {
    const size_t at = line.find(name, from);
    if (at == std::string_view::npos) break;
    from = at + 1;
    if (at > 0 && NameByte(static_cast<unsigned char>(line[at - 1]))) continue;
    size_t start = at;
    size_t after = at + name.size();
    // "NAME", line 12: the quotes go with the reference.
    if (at > 0 && line[at - 1] == '"' && after < line.size() && line[after] == '"') {
      start = at - 1;
      ++after;
    }
    // A longer name ("manual.vel.bak:3") has no form right after NAME.
    uint64_t n = 0;
    const size_t end = LineAfterName(line, after, n);
    if (end == std::string_view::npos) continue;
    const MapEntry* entry = map.Find(n);
    if (!entry) continue;
    const uint64_t step = n - entry->first;
    out.append(line.substr(copied, start - copied));
    out += entry->file;
    out += ':';
    AppendNumber(out, static_cast<uint64_t>(entry->line) + (entry->inMacro ? 0 : step));
    if (entry->inMacro) {
      notes += " (in macro ";
      notes += entry->macro;
      notes += " at ";
      notes += entry->bodyFile;
      notes += ':';
      AppendNumber(notes, static_cast<uint64_t>(entry->bodyLine) + step);
      notes += ')';
    }
    copied = from = end;
  }
  // The notes go before the line end, so a message keeps its shape up to
  // there and an editor still finds the file and line at its start.
  size_t body = line.size();
  if (!notes.empty() && body > copied && line[body - 1] == '\n') {
    --body;
    if (body > copied && line[body - 1] == '\r') --body;
  }
  out.append(line.substr(copied, body - copied));
  out += notes;
  out.append(line.substr(body));
}

bool IsWhereOption(const char* arg) {
  const std::string_view text = arg;
  return text == kWhere || (text.substr(0, kWhere.size()) == kWhere && text.size() > kWhere.size() &&
                            text[kWhere.size()] == '=');
}

int RunWhere(Engine& run, int argc, const char* const* argv) {
  run.diag.msgout = stderr;
  const std::string_view option = argv[1];
  const char* mapName = nullptr;
  int next = 2;
  if (option.size() > kWhere.size()) {
    mapName = argv[1] + kWhere.size() + 1;
  } else if (argc > 2) {
    mapName = argv[2];
    next = 3;
  } else {
    Say(run, Msg::Usage);
    return 8;
  }
  if (next < argc) {
    Say(run, Msg::InvalidParameter, argv[next]);
    return 8;
  }

  // The map whole: it is a small fraction of the output it describes.
  std::string text;
  {
    FILE* file = fopen(mapName, "rb");
    if (!file) {
      const int error = errno;
      Say(run, Msg::LineMapCannotRead, mapName);
      ReportReason(run, mapName, error);
      return 8;
    }
    char block[1 << 16];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    const bool failed = ferror(file);
    const int error = errno ? errno : EIO;
    fclose(file);
    if (failed) {
      Say(run, Msg::LineMapCannotRead, mapName);
      ReportReason(run, mapName, error);
      return 8;
    }
  }
  LoadedMap map;
  size_t badLine = 0;
  if (!ParseLineMap(text, map, badLine)) {
    Say(run, Msg::NotALineMap, mapName);
    fprintf(stderr, "scrivel: %s: line %zu is not what a line map holds\n", mapName, badLine);
    return 8;
  }

  char* buffer = nullptr;
  size_t capacity = 0;
  std::string out;
  ssize_t length;
  errno = 0;
  while ((length = getline(&buffer, &capacity, stdin)) > 0) {
    out.clear();
    RewriteLine(map, std::string_view(buffer, static_cast<size_t>(length)), out);
    if (fwrite(out.data(), 1, out.size(), stdout) != out.size()) break;
  }
  free(buffer);
  if (ferror(stdin)) {
    Say(run, Msg::StandardInputCannotRead);
    return 8;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    Say(run, Msg::StandardOutputCannotWrite);
    return 8;
  }
  return 0;
}

}  // namespace scrivel
