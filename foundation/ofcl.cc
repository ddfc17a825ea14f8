#include "foundation/ofcl.h"

#include <cstdlib>

OFcl::OFcl()
    : findBuffer(nullptr), batchSize(200), bufferSize(200 * 286), recurse(0), attributes(0x27),
      cancelFlag(0) {
  findBuffer = std::malloc(bufferSize);
}

OFcl::~OFcl() {
  cancelFlag = 1;
  std::free(findBuffer);
}

const char* OFcl::className() const { return "OFcl"; }

void OFcl::expand(const char*, int recurse, int) { this->recurse = recurse; }

void OFcl::cancel() { cancelFlag = 1; }

int OFcl::cancelled() const { return cancelFlag; }

void OFcl::clearResults() {
  directories.clearAndDestroy();
  files.clearAndDestroy();
  attributes = 0x27;
  batchSize = 200;
  cancelFlag = 0;
}

void OFcl::searchFrom(OListNode*) {}
void OFcl::searchFiles(const char*) {}
void OFcl::addSubdirectories(OListNode*) {}
