#include "driver/file_search.h"

#include <cerrno>
#include <cstring>

#include "driver/host_path.h"
#include "driver/input_files.h"
#include "engine/messages.h"
#include "engine/state.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// What the search made of a name before is what it makes of it again,
// whether it found a file or not: neither the folders searched nor the
// files in them change during a run. What is kept takes at most this much
// (names, cleaned names and full names, and their keeping); past that, new
// names are searched for each time.
constexpr size_t kKeptSearchBytes = size_t{32} << 20;
constexpr size_t kSearchEntryCost = 64;

// What the search made of the name `written` before, found or not; nullptr
// when this run has not searched for it.
const FoundFile* SearchedBefore(Engine& run, std::string_view written) {
  if (!run.settings.memo || run.files.searches.empty()) return nullptr;
  auto it = run.files.searches.find(written);
  return it == run.files.searches.end() ? nullptr : &it->second;
}

}  // namespace

const FoundFile* FoundBefore(Engine& run, std::string_view written) {
  const FoundFile* before = SearchedBefore(run, written);
  return before && before->found ? before : nullptr;
}

int GetImbedFileFullName(Engine& run, std::string& name, std::string& result) {
  // A name is a C string to the rest of the preprocessor: nothing after a
  // NUL byte is part of it.
  name.resize(strlen(name.c_str()));
  if (const FoundFile* before = SearchedBefore(run, name)) {
    name = before->name;
    if (!before->found) return 0;
    result = before->path;
    return 1;
  }
  const std::string given = name;

  RemoveWhiteSpace(run, name);

  // One word only: whatever follows the name (a comment, say) is ignored.
  // This happens before quotes are looked at, so a quoted name cannot hold
  // a blank.
  if (const char* white = FindNextWhiteSpace(run, name.c_str())) {
    name.resize(static_cast<size_t>(white - name.c_str()));
  }

  // "<name>" is a system file: the current directory is not searched first.
  const bool current_first = name.empty() || name[0] != '<';

  // Drop the opening quote or bracket and the last character, whatever it
  // is (the closing one is expected there).
  if (!name.empty() && (name[0] == '"' || name[0] == '<')) {
    name.erase(0, 1);
    if (!name.empty()) name.pop_back();
  }

  result.clear();
  ++run.files.searched;
  const int found = SearchPath(name, current_first, run.settings.includeDirs, "INCLUDE", result);
  if (found < 0) {
    const int error = errno;
    Say(run, Msg::CannotSearch, name.c_str());
    EndRunOnFault(run, result, error);
  }
  const size_t cost = given.size() + name.size() + (found > 0 ? result.size() : 0) + kSearchEntryCost;
  if (run.settings.memo && run.files.searchBytes + cost <= kKeptSearchBytes) {
    run.files.searchBytes += cost;
    run.files.searches.emplace(given, found > 0 ? FoundFile{name, result, true} : FoundFile{name, {}, false});
  }
  return found;
}

void ResolvePath(Engine& run, std::string& line, const char* file, long line_number) {
  std::string work(line.c_str());  // the line as a C string
  const char* tag = strstr(run, work.c_str(), ":artwork");
  if (!tag) return;

  std::string name;
  std::string full;
  bool qualified = false;
  size_t i = static_cast<size_t>(tag - work.c_str());
  // Only the first tag of the line is handled; its end is the first "."
  // outside a quoted name, or the end of the line.
  while (i < work.size() && work[i] != '.') {
    if (work[i] != '\'') {
      i += (IsDBCSChar(run, static_cast<unsigned char>(work[i])) && i + 1 < work.size()) ? 2 : 1;
      continue;
    }
    const char* close = strstr(run, work.c_str() + i + 1, "'");
    if (!close) {
      Diag(run, Msg::ArtworkNoQuote, file, line_number);
      return;
    }
    const size_t end = static_cast<size_t>(close - work.c_str());
    name.assign(work, i + 1, end - i - 1);
    if (!GetImbedFileFullName(run, name, full)) {
      Diag(run, Msg::ArtworkNotFound, file, line_number, name.c_str());
      return;
    }
    // The whole quoted text becomes the full name in quotes; the scan goes
    // on after it, so a "." inside a file name never ends the tag.
    work.replace(i + 1, end - i - 1, full);
    i += full.size() + 2;
    qualified = true;
  }
  // Every name was found: the qualified copy replaces the line.
  if (qualified) line = std::move(work);
}

}  // namespace scrivel
