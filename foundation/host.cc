// The POSIX host.
#include "foundation/host.h"

#include <dirent.h>
#include <fnmatch.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

int hostModuleName(std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return errno;
    // readlink neither ends the text with a NUL nor reports a cut, so a result that fills the
    // buffer exactly counts as possibly cut. A 256-byte path in the first 256-byte buffer gives n
    // == 256 and is read again with 512.
    if (std::size_t(n) < buffer.size()) {
      path.assign(buffer.data(), std::size_t(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);  // the path may have been cut short
  }
}

int hostShutdown() {
  sync();
  return 0;
}

int hostSystemShutdown() { return hostNotSupported; }

int hostReboot() { return hostNotSupported; }

void hostTrimHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

bool hostCurrentDirectory(std::string& directory) {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    // ERANGE alone means the buffer was too small; with any other error a larger one would not
    // help, so the search for a size ends there.
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  directory = buffer.data();
  return true;
}

// A search reads its whole directory at the start, so the entries can be
// handed out in name order, batch by batch.
struct HostFind {
  struct Entry {
    std::string name;
    std::uint32_t attributes;
  };
  std::vector<Entry> entries;
  // Index of the first entry not yet handed out. It moves only past entries that were stored, so
  // the next batch resumes exactly there.
  std::size_t nextEntry = 0;
};

namespace {

// Sizes count from here rather than from sizeof, which would add the padding after name[1].
const std::size_t entryHeader = offsetof(HostFindEntry, name);

// Looks at the name itself first, then, for a link, at its target: a link to a directory gets both
// the link and the directory bit. A name that cannot be examined gets hostAttrOther alone, without
// the hidden bit.
std::uint32_t attributesOf(const std::string& directory, const char* name) {
  std::string path = directory + '/' + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return hostAttrOther;
  std::uint32_t attributes = name[0] == '.' ? hostAttrHidden : 0;
  if (S_ISLNK(st.st_mode)) {
    attributes |= hostAttrLink;
    if (stat(path.c_str(), &st) != 0) return attributes | hostAttrOther;
  }
  if (S_ISDIR(st.st_mode)) return attributes | hostAttrDirectory;
  if (!S_ISREG(st.st_mode)) return attributes | hostAttrOther;
  return attributes;
}

// With 0x1010 both masks are 0x10: a plain directory (0x10) passes, while a hidden one (0x12)
// fails because 0x02 is not allowed.
bool passes(std::uint32_t attributes, std::uint32_t filter) {
  std::uint32_t allowed = filter & 0xFF;
  std::uint32_t required = (filter >> 8) & 0xFF;
  return (attributes & ~allowed) == 0 && (attributes & required) == required;
}

// *count is the number wanted on entry and the number stored on return. A buffer too small for
// even the next entry gives hostNoMoreFiles too, although entries remain.
int fill(HostFind* find, void* buffer, std::uint32_t bufferSize, std::uint32_t* count) {
  std::uint32_t wanted = *count;
  std::uint32_t stored = 0;
  char* out = static_cast<char*>(buffer);
  std::size_t used = 0;
  HostFindEntry* previous = nullptr;
  while (stored < wanted && find->nextEntry < find->entries.size()) {
    const HostFind::Entry& e = find->entries[find->nextEntry];
    std::size_t size = entryHeader + e.name.size() + 1;
    // Rounded up so that the next entry starts aligned: "a.txt" needs 8 + 5 + 1 = 14 bytes and
    // takes 16.
    size = (size + alignof(HostFindEntry) - 1) / alignof(HostFindEntry) * alignof(HostFindEntry);
    if (used + size > bufferSize) break;
    HostFindEntry* entry = reinterpret_cast<HostFindEntry*>(out + used);
    entry->nextOffset = 0;
    entry->attributes = e.attributes;
    std::memcpy(entry->name, e.name.c_str(), e.name.size() + 1);
    // Set only once a successor exists, which leaves 0 in the last entry of the batch.
    if (previous) previous->nextOffset = std::uint32_t(reinterpret_cast<char*>(entry) - reinterpret_cast<char*>(previous));
    previous = entry;
    used += size;
    ++stored;
    ++find->nextEntry;
  }
  *count = stored;
  return stored ? 0 : hostNoMoreFiles;
}

}  // namespace

int hostFindFirst(const char* spec, std::uint32_t filter, void* buffer,
                  std::uint32_t bufferSize, std::uint32_t* count, HostFind** handle) {
  *handle = nullptr;
  const char* slash = std::strrchr(spec, '/');
  // A bare pattern without a directory part is not searched in the current directory; it finds
  // nothing.
  if (!slash || !buffer) {
    *count = 0;
    return hostNoMoreFiles;
  }
  std::string directory(spec, std::size_t(slash - spec));
  const char* pattern = slash + 1;
  DIR* dir = opendir(directory.empty() ? "/" : directory.c_str());
  if (!dir) {
    *count = 0;
    return errno ? errno : hostNoMoreFiles;
  }
  HostFind* find = new HostFind;
  while (dirent* d = readdir(dir)) {
    if (fnmatch(pattern, d->d_name, 0) != 0) continue;
    std::uint32_t attributes = attributesOf(directory, d->d_name);
    if (passes(attributes, filter)) find->entries.push_back({d->d_name, attributes});
  }
  closedir(dir);
  std::sort(find->entries.begin(), find->entries.end(),
            [](const HostFind::Entry& a, const HostFind::Entry& b) {
              return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
            });
  *handle = find;
  // The handle is already set here, so the caller has to close it even when no entry matched.
  return fill(find, buffer, bufferSize, count);
}

// The previous call overwrote *count with what it stored, so the caller sets the wanted number
// again before each call.
int hostFindNext(HostFind* handle, void* buffer, std::uint32_t bufferSize, std::uint32_t* count) {
  if (!handle || !buffer) {
    *count = 0;
    return hostNoMoreFiles;
  }
  return fill(handle, buffer, bufferSize, count);
}

int hostFindClose(HostFind* handle) {
  delete handle;
  return 0;
}
