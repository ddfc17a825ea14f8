// The name index of the plain symbols: open addressing over one array of
// {hash, record} slots.
//
// A help build can define tens of thousands of symbols (a C header loaded
// with ".imd") and reference them on every other line. A node-based hash
// map costs several dependent cache misses per lookup (bucket, node, key);
// here a lookup touches one slot, whose stored hash rules out nearly every
// other name before the record itself is read.
#ifndef SCRIVEL_ENGINE_SYMBOL_INDEX_H
#define SCRIVEL_ENGINE_SYMBOL_INDEX_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace scrivel {

struct SymbolEntry;

// Asks the memory for the cache line holding `p` without waiting for it.
// A prefetch never faults, so `p` need not be readable. In assembler on
// x86: g++ 12 drops some __builtin_prefetch calls as dead code.
inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// The hash every lookup of a symbol name uses, under the run's seed
// (run.symbols.hashSeed), so that no fixed set of names collides in every run.
inline uint64_t HashName(std::string_view name, uint64_t seed) {
  // Eight bytes at a time: names are short, and a reference is hashed once
  // per lookup. The final mixing carries the differences of the last bytes
  // (names such as s00017 and s00018) into the low bits the table uses.
  constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
  const char* p = name.data();
  size_t left = name.size();
  uint64_t h = (0xcbf29ce484222325ull ^ seed) ^ left;
  while (left >= 8) {
    uint64_t word;
    memcpy(&word, p, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 32;
    p += 8;
    left -= 8;
  }
  // The last bytes: a name of eight bytes or more takes its last eight
  // (overlapping bytes already mixed in); a shorter one is gathered in a
  // register from two loads that may overlap, not byte by byte. The length
  // is mixed in already, so overlapping bytes cannot make two names alike.
  uint64_t word = 0;
  if (name.size() >= 8) {
    if (left) memcpy(&word, name.data() + name.size() - 8, 8);
  } else if (left >= 4) {
    uint32_t low;
    uint32_t high;
    memcpy(&low, p, 4);
    memcpy(&high, p + left - 4, 4);
    word = low | uint64_t{high} << 32;
  } else if (left > 0) {
    const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    word = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
  }
  h = (h ^ word) * kMul;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}


// From engine/host.h (which cannot be included here: it needs the state).
void* HostAllocateTable(size_t bytes);
void HostFreeTable(void* table, size_t bytes);

// Gives the index's slot array its memory through the host (large pages).
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) {}
  T* allocate(size_t n) {
    void* table = HostAllocateTable(n * sizeof(T));
    if (!table) throw std::bad_alloc();
    return static_cast<T*>(table);
  }
  void deallocate(T* p, size_t n) { HostFreeTable(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TableAllocator<U>&) const { return true; }
};

class SymbolIndex {
 public:
  // `seed` is the run's seed of the name hash; `work` the count of steps
  // the run has taken, which the index adds its own to.
  SymbolIndex(uint64_t& work, const uint64_t& seed) : work_(work), seed_(seed) {}
  SymbolIndex(const SymbolIndex&) = delete;
  SymbolIndex& operator=(const SymbolIndex&) = delete;

  uint64_t Hash(std::string_view name) const { return HashName(name, seed_); }

  // The record named `name` (`hash` is Hash(name)), or nullptr.
  SymbolEntry* Find(std::string_view name, uint64_t hash) const;
  SymbolEntry* Find(std::string_view name) const { return Find(name, Hash(name)); }

  // For reading ahead (see driver/reference_prefetch.h): asks the memory
  // for the slot where a lookup of `hash` begins, and later for the record
  // a first glance at the slots suggests, without reading the record.
  void PrefetchSlot(uint64_t hash) const {
    if (!slots_.empty()) PrefetchLine(&slots_[Home(hash)]);
  }
  const SymbolEntry* Candidate(uint64_t hash) const;

  // Adds a record whose name is not in the index yet; its `hash` member
  // must already be set.
  void Insert(SymbolEntry* entry);
  // Takes out a record that is in the index.
  void Erase(const SymbolEntry* entry);

  // Empties the index. A large array goes (a run after a large one starts
  // small again); the smallest stays, since the macro symbols are emptied
  // after every expansion.
  void Clear();
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash;
    SymbolEntry* entry;  // nullptr: the slot is free
  };

  size_t Home(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }
  void Grow();

  std::vector<Slot, TableAllocator<Slot>> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
  uint64_t& work_;
  const uint64_t& seed_;
};

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_SYMBOL_INDEX_H
