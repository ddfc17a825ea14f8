// The POSIX host's path search. The directory separator is '/', and a
// backslash is an ordinary file-name character.
#include "driver/host_path.h"

#include <sys/stat.h>

#include <cstdlib>

namespace scrivel {

namespace {

// Only a regular file (a symlink is followed) counts as found: a directory
// of the wanted name would fail later when it is opened for reading.
bool IsRegularFile(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the directory [dir, end) holds `name`; `candidate` is the full
// name looked at.
bool FoundIn(const char* dir, const char* end, const std::string& name, std::string& candidate) {
  candidate.assign(dir, end);
  if (candidate.empty()) return false;
  if (candidate.back() != '/') candidate += '/';
  candidate += name;
  return IsRegularFile(candidate);
}

}  // namespace

int SearchPath(const std::string& name, bool current_first, const std::vector<std::string>& dirs,
               const char* env_var, std::string& result) {
  if (name.empty()) return 0;

  // An absolute name is looked at where it stands, never joined to a
  // directory of the list.
  if (name[0] == '/') {
    if (!IsRegularFile(name)) return 0;
    result = name;
    return 1;
  }

  // Found in the current directory: the name as given, so output files do
  // not depend on where the project is checked out.
  if (current_first && IsRegularFile(name)) {
    result = name;
    return 1;
  }

  std::string candidate;
  for (const std::string& dir : dirs) {
    if (FoundIn(dir.data(), dir.data() + dir.size(), name, candidate)) {
      result = candidate;
      return 1;
    }
  }

  const char* list = env_var ? getenv(env_var) : nullptr;
  if (!list) return 0;

  // Directories are separated by ':' or ';'; empty entries are skipped.
  const char* p = list;
  while (*p) {
    const char* end = p;
    while (*end && *end != ':' && *end != ';') ++end;
    if (end > p && FoundIn(p, end, name, candidate)) {
      result = candidate;
      return 1;
    }
    p = *end ? end + 1 : end;
  }
  return 0;
}

}  // namespace scrivel
