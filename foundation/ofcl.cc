#include "foundation/ofcl.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/host.h"

namespace {

const std::uint32_t defaultBatchSize = 200;
const std::uint32_t defaultAttributes = 0x27;     // files: read-only, hidden, linked, archived
const std::uint32_t directoryAttributes = 0x1010;  // plain directories only

}  // namespace

OFcl::OFcl()
    : findBuffer(nullptr), batchSize(defaultBatchSize), bufferSize(defaultBatchSize * 286),
      recurse(0), attributes(defaultAttributes), searchError(0), cancelFlag(0) {
  // Without the buffer every search finds nothing; nothing is reported.
  findBuffer = std::malloc(bufferSize);
}

OFcl::~OFcl() {
  cancelFlag = 1;
  std::free(findBuffer);
  findBuffer = nullptr;
}

const char* OFcl::className() const { return "OFcl"; }

void OFcl::cancel() { cancelFlag = 1; }

int OFcl::cancelled() const { return cancelFlag; }

void OFcl::clearResults() {
  directories.clearAndDestroy();
  files.clearAndDestroy();
  attributes = defaultAttributes;
  batchSize = defaultBatchSize;
  searchError = 0;
  cancelFlag = 0;
}

void OFcl::expand(const char* pattern, int recurse, int allFixedDrives) {
  if (!pattern) return;
  this->recurse = recurse;
  searchError = 0;

  if (allFixedDrives) {
    // One file tree: the sweep searches the pattern once, from its root on.
    const char* root = std::strchr(pattern, '/');
    if (root) expand(root, recurse, 0);
    return;
  }

  // Every search specification is absolute, so the found names are too.
  std::string spec;
  if (pattern[0] != '/') {
    if (!hostCurrentDirectory(spec)) {
      searchError = errno != 0 ? errno : hostNotSupported;
      return;
    }
    if (spec.empty() || spec.back() != '/') spec += '/';
  }
  spec += pattern;
  directories += spec.c_str();

  OListNode* start = directories.lastNode();
  namePattern = std::strrchr(static_cast<OString*>(start->element)->text(), '/');
  searchFrom(start);
}

// Breadth-first: subdirectories found on the way are appended to
// `directories` and reached by walking on.
void OFcl::searchFrom(OListNode* node) {
  OListNode* const start = node;
  for (; node && !cancelled(); node = node->next) {
    currentSpec = static_cast<OString*>(node->element);
    const int rc = searchFiles(currentSpec.text());
    // Only a directory that is not there matches nothing in silence.
    if (node == start && rc != 0 && rc != hostNoMoreFiles && rc != ENOENT && rc != ENOTDIR)
      searchError = rc;
    if (!recurse || cancelled()) return;
    addSubdirectories(node);
  }
}

int OFcl::searchFiles(const char* spec) {
  if (!findBuffer || cancelled()) return hostNoMoreFiles;
  // The directory part stays; each found name replaces the pattern.
  std::string name(spec, std::size_t(std::strrchr(spec, '/') + 1 - spec));
  const std::size_t directoryLength = name.size();

  HostFind* search = nullptr;
  batchSize = defaultBatchSize;
  int rc = hostFindFirst(spec, attributes, findBuffer, bufferSize, &batchSize, &search);
  const int first = rc;
  while (rc == 0 && !cancelled()) {
    const char* entry = static_cast<const char*>(findBuffer);
    for (std::uint32_t i = 0; i < batchSize && !cancelled(); ++i) {
      const HostFindEntry* e = reinterpret_cast<const HostFindEntry*>(entry);
      name.resize(directoryLength);
      name += e->name;
      files += name.c_str();
      entry += e->nextOffset;
    }
    batchSize = defaultBatchSize;
    if (cancelled()) break;
    rc = hostFindNext(search, findBuffer, bufferSize, &batchSize);
  }
  hostFindClose(search);
  return first;
}

void OFcl::addSubdirectories(OListNode* node) {
  if (!findBuffer || cancelled()) return;
  OString& spec = *static_cast<OString*>(node->element);
  // The node now names every entry of its directory: /src/*.c becomes /src/*.
  const std::size_t directoryLength = std::size_t(std::strrchr(spec.text(), '/') + 1 - spec.text());
  std::string path(spec.text(), directoryLength);
  spec.assign((path + '*').c_str());

  HostFind* search = nullptr;
  batchSize = defaultBatchSize;
  int rc = hostFindFirst(spec.text(), directoryAttributes, findBuffer, bufferSize, &batchSize, &search);
  while (rc == 0 && !cancelled()) {
    const char* entry = static_cast<const char*>(findBuffer);
    for (std::uint32_t i = 0; i < batchSize && !cancelled(); ++i) {
      const HostFindEntry* e = reinterpret_cast<const HostFindEntry*>(entry);
      if ((e->attributes & hostAttrDirectory) && e->name[0] != '.') {
        path.resize(directoryLength);
        path += e->name;
        path += namePattern.text();
        directories += path.c_str();
      }
      entry += e->nextOffset;
    }
    batchSize = defaultBatchSize;
    if (cancelled()) break;
    rc = hostFindNext(search, findBuffer, bufferSize, &batchSize);
  }
  hostFindClose(search);
}
