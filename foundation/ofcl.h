// OFcl: expands a wildcard file pattern into the full names of the files
// that match it.
#ifndef FOUNDATION_OFCL_H
#define FOUNDATION_OFCL_H

#include <atomic>
#include <cstdint>

#include "foundation/obase.h"
#include "foundation/olist.h"
#include "foundation/ostring.h"

// A pattern is a path whose last component may hold the wildcards of
// fnmatch() (dot-files match too). A pattern without '/' lies in the current
// directory; a relative pattern is taken against the current directory, so
// `files` always holds absolute names. Only regular files (and symbolic
// links to regular files) are collected, never directories. The entries of
// one directory come in byte-wise name order.
//
// With recurse, the subdirectories are searched breadth-first: first the
// pattern's own directory, then each subdirectory in the order found, then
// theirs. Subdirectories whose names begin with '.' and symbolically linked
// directories are not entered.
//
// Results accumulate over calls of expand; they are never sorted and
// duplicates stay. Nothing is reported: a missing directory or a pattern
// that matches nothing leaves `files` as it was.
//
// cancel may be called from another thread while expand runs; the search
// checks the flag before every entry and before every further host call.
class OFcl : public OBase {
public:
  OFcl();
  ~OFcl() override;

  const char* className() const override;  // "OFcl"

  // Adds the full names of the files matching pattern to `files`.
  // allFixedDrives: this host has one file tree, so the pattern is searched
  // once, from its first '/' on (nothing when it holds no '/').
  void expand(const char* pattern, int recurse, int allFixedDrives);
  void cancel();              // stays in force until clearResults
  int cancelled() const;      // nonzero once cancel was called
  // Empties both lists and restores attributes, batchSize, the cancel
  // flag and searchError to their construction settings.
  void clearResults();

  void* findBuffer;           // receives the batches of the directory search
  OString currentSpec;        // the search specification being searched
  OString namePattern;        // the pattern's last component with its '/'
  std::uint32_t batchSize;    // most entries per directory-search call: 200
  std::uint32_t bufferSize;   // batchSize * 286
  int recurse;                // search subdirectories too
  List<OString> directories;  // search specifications, searched in order
  List<OString> files;        // the result: full names, in the order found
  std::uint32_t attributes;   // the attribute filter of file searches: 0x27
  // The host's error when the last expand could not search the pattern's
  // own directory for a reason other than its absence (a path longer than
  // the host takes, no permission), or could not learn the current
  // directory for a relative pattern; 0 otherwise. Without it a caller
  // would take that for "nothing matched".
  int searchError;

private:
  void searchFrom(OListNode* node);
  int searchFiles(const char* spec);  // the host's answer to the first search
  void addSubdirectories(OListNode* node);

  std::atomic<int> cancelFlag;
};

#endif
