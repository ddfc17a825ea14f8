// The POSIX host's path search. The directory separator is '/', and a
// backslash is an ordinary file-name character.
#include "driver/host_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "driver/input_files.h"

namespace scrivel {

namespace {

// Only a regular file (a symlink is followed) counts as found: a directory
// of the wanted name would fail later when it is opened for reading. 1
// found, 0 not there, -1 the system failed.
int IsRegularFile(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return IsSystemFault(errno) ? -1 : 0;
  return S_ISREG(info.st_mode) ? 1 : 0;
}

// Whether the directory [dir, end) holds `name`, as IsRegularFile tells;
// `candidate` is the full name looked at.
int FoundIn(const char* dir, const char* end, const std::string& name, std::string& candidate) {
  candidate.assign(dir, end);
  if (candidate.empty()) return 0;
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
    const int found = IsRegularFile(name);
    if (found != 0) result = name;
    return found;
  }

  // Found in the current directory: the name as given, so output files do
  // not depend on where the project is checked out.
  if (current_first) {
    if (const int found = IsRegularFile(name)) {
      result = name;
      return found;
    }
  }

  std::string candidate;
  for (const std::string& dir : dirs) {
    if (const int found = FoundIn(dir.data(), dir.data() + dir.size(), name, candidate)) {
      result = candidate;
      return found;
    }
  }

  const char* list = env_var ? getenv(env_var) : nullptr;
  if (!list) return 0;

  // Directories are separated by ':' or ';'; empty entries are skipped.
  const char* p = list;
  while (*p) {
    const char* end = p;
    while (*end && *end != ':' && *end != ';') ++end;
    if (end > p) {
      if (const int found = FoundIn(p, end, name, candidate)) {
        result = candidate;
        return found;
      }
    }
    p = *end ? end + 1 : end;
  }
  return 0;
}

}  // namespace scrivel
