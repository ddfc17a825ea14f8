// Reading ahead for symbol lookups.
//
// With tens of thousands of symbols defined (a large C header loaded with
// ".imd", say) the records a document refers to are spread over more memory
// than the processor caches hold, and each reference waits for main memory
// twice in a row: for the index slot, then for the record (whose name and
// value lie right after it).
// While one line is processed, this looks at the references in the text
// read ahead of it and asks for those pieces of memory in the same order,
// some lines early, so that the lookups find them at hand.
//
// Only a hint to the processor: nothing here changes what a lookup finds,
// and a reference it misreads (a trail byte taken for "&", a name built
// from nested references) merely goes without.
#ifndef SCRIVEL_DRIVER_REFERENCE_PREFETCH_H
#define SCRIVEL_DRIVER_REFERENCE_PREFETCH_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/state.h"

namespace scrivel {

class ReferencePrefetcher {
 public:
  // `ahead`: the text read but not processed yet, from the start of the
  // next line on. `block` changes whenever the reader refills its buffer,
  // which makes every position noted before meaningless.
  // Called for every line: the test that makes it a no-op for a document
  // with few symbols costs no call.
  void Advance(const SymbolIndex& index, std::string_view ahead, uint64_t block) {
    if (index.size() >= kMinSymbols) Step(index, ahead, block);
  }

  // Below this many symbols the records stay in the caches anyway, and
  // reading ahead would only cost time.
  static constexpr size_t kMinSymbols = 8192;

 private:
  // How far ahead of the current line each step happens, in bytes: the
  // slot is asked for first, the record it leads to once the slot has had
  // time to arrive.
  static constexpr size_t kSlotDistance = 4096;
  static constexpr size_t kRecordDistance = 2048;

  struct Pending {
    const char* at;  // the "&" of the reference
    uint64_t hash;
  };
  static constexpr size_t kRing = 512;  // a power of two

  void Step(const SymbolIndex& index, std::string_view ahead, uint64_t block);
  void Restart(const char* at, uint64_t block);

  // References are met in the order of the text and each step reaches
  // them in that order, so a cursor per step says how far it has come:
  // [record_, slot_) have had only their slot asked for. Each reference
  // is handled once per step, however many lines it waits.
  Pending ring_[kRing];
  size_t record_ = 0;  // the oldest reference whose record is not asked for
  size_t slot_ = 0;    // one past the newest reference
  const char* scanned_ = nullptr;  // how far the text has been looked at
  uint64_t block_ = ~uint64_t{0};
};

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_REFERENCE_PREFETCH_H
