// The host services the foundation library uses. Porting the library to
// another host means rewriting host.cc and nothing else.
#ifndef FOUNDATION_HOST_H
#define FOUNDATION_HOST_H

#include <cstdint>
#include <string>

// Result of the operations this host cannot or will not carry out.
const int hostNotSupported = 1;
// Result of a directory search that found no (further) entry.
const int hostNoMoreFiles = 18;

// The full path of the running executable, whatever its length. Returns 0,
// or errno with path left as it was.
int hostModuleName(std::string& path);

// Flushes the file systems (sync) and returns 0.
int hostShutdown();
// Neither ever acts; both return hostNotSupported.
int hostSystemShutdown();
int hostReboot();

// Asks the C library's heap to give its free memory back to the system.
void hostTrimHeap();

// The current directory as an absolute path; false when it cannot be had.
bool hostCurrentDirectory(std::string& directory);

// Directory search. Entry attributes:
const std::uint32_t hostAttrReadOnly = 0x01;  // never set on this host
const std::uint32_t hostAttrHidden = 0x02;    // the name begins with '.'
const std::uint32_t hostAttrLink = 0x04;      // reached through a symbolic link
const std::uint32_t hostAttrOther = 0x08;     // neither a regular file nor a
                                              // directory (or a dangling link)
const std::uint32_t hostAttrDirectory = 0x10;
const std::uint32_t hostAttrArchive = 0x20;   // never set on this host
// A filter holds the allowed attributes in its low byte and the required
// ones in its second byte: an entry matches when every attribute it has is
// allowed and every required one is present. 0x27 gives regular files
// (hidden and linked ones included); 0x1010 gives plain directories only.
//
// A search specification is a directory path, a '/', and a name pattern matched
// with fnmatch() without FNM_PERIOD.
//
// Each call fills buffer with up to *count entries (entries of at most 286
// bytes, so batches of count * 286 bytes always fit), sets *count to the
// number stored and returns 0, or returns hostNoMoreFiles (or errno) when it
// stored nothing. The entries of a directory come in byte-wise name order.
struct HostFindEntry {
  std::uint32_t nextOffset;  // from this entry to the next; 0 on the last
  std::uint32_t attributes;
  char name[1];              // NUL-terminated, up to 256 bytes
};
struct HostFind;
int hostFindFirst(const char* spec, std::uint32_t filter, void* buffer,
                  std::uint32_t bufferSize, std::uint32_t* count, HostFind** handle);
int hostFindNext(HostFind* handle, void* buffer, std::uint32_t bufferSize,
                 std::uint32_t* count);
// Releases the search; an absent handle is ignored.
int hostFindClose(HostFind* handle);

#endif
