// Host services of the engine: the double-byte lead-byte table of the
// current locale and the locale's upper-casing. Porting scrivel to another
// host touches this file pair only.
#ifndef SCRIVEL_ENGINE_HOST_H
#define SCRIVEL_ENGINE_HOST_H

#include <string>

#include "engine/state.h"

namespace scrivel {

// Fills `vectors` (length bytes) with the lead-byte ranges of the country and
// code page (0, 0: the current locale). Returns 0 on success. On failure the
// table is left as it was.
int QueryDbcsVectors(const CountryCode& code, unsigned char* vectors, int length);

// Memory for a large table that is read at random (the symbol index):
// `bytes` bytes, aligned for any object, in large pages where the host has
// them, so that a lookup does not also miss the address translation.
// nullptr when there is no memory. HostFreeTable takes back what
// HostAllocateTable gave, with the same size.
void* HostAllocateTable(size_t bytes);
void HostFreeTable(void* table, size_t bytes);

// Upper-cases `text` in place with the case mapping of the country and code
// page in run.settings.ctry_code, on single-byte units; double-byte units
// are left alone. The length never changes. This host maps for the current
// country and code page (0, 0) only, with the locale's mapping; for any
// other the text is left as it is, as the lead-byte query above fails.
void HostUpperCase(const Engine& run, std::string& text);

// The first byte of `text` as HostUpperCase would leave it (the terminator
// for an empty text).
unsigned char HostUpperCaseFirst(const Engine& run, const char* text);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_HOST_H
