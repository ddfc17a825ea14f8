#include "engine/symbol_index.h"

#include <algorithm>
#include <cstring>

#include "engine/state.h"

namespace scrivel {

uint64_t HashName(std::string_view name, uint64_t seed) {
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
  // register, not through memory.
  uint64_t word = 0;
  if (name.size() >= 8) {
    if (left) memcpy(&word, name.data() + name.size() - 8, 8);
  } else {
    for (size_t i = 0; i < left; ++i) word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  h = (h ^ word) * kMul;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}

SymbolEntry* SymbolIndex::Find(std::string_view name, uint64_t hash) const {
  if (slots_.empty()) return nullptr;
  // Counted once per lookup, the name's hashing included.
  size_t steps = name.size();
  for (size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
    ++steps;
    const Slot& slot = slots_[i];
    if (!slot.entry) {
      work_ += steps;
      return nullptr;
    }
    if (slot.hash == hash && slot.entry->name == name) {
      work_ += steps;
      return slot.entry;
    }
  }
}

const SymbolEntry* SymbolIndex::Candidate(uint64_t hash) const {
  if (slots_.empty()) return nullptr;
  for (size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& slot = slots_[i];
    if (!slot.entry || slot.hash == hash) return slot.entry;
  }
}

void SymbolIndex::Insert(SymbolEntry* entry) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  size_t i = Home(entry->hash);
  while (slots_[i].entry) {
    ++work_;
    i = (i + 1) & (slots_.size() - 1);
  }
  slots_[i] = Slot{entry->hash, entry};
  ++count_;
}

void SymbolIndex::Erase(const SymbolEntry* entry) {
  const size_t mask = slots_.size() - 1;
  size_t hole = Home(entry->hash);
  while (slots_[hole].entry != entry) {
    ++work_;
    hole = (hole + 1) & mask;
  }
  // Linear probing: every later slot of the run whose home does not lie
  // after the hole moves back into it, so no lookup meets a gap too early.
  for (size_t i = (hole + 1) & mask; slots_[i].entry; i = (i + 1) & mask) {
    ++work_;
    const size_t home = Home(slots_[i].hash);
    const bool between = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (between) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = Slot{0, nullptr};
  --count_;
}

void SymbolIndex::Grow() {
  std::vector<Slot, TableAllocator<Slot>> old(slots_.empty() ? 64 : 2 * slots_.size(),
                                              Slot{0, nullptr});
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (!slot.entry) continue;
    size_t i = Home(slot.hash);
    while (slots_[i].entry) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
}

void SymbolIndex::Clear() {
  if (count_ == 0) return;
  if (slots_.size() <= 64) {
    std::fill(slots_.begin(), slots_.end(), Slot{0, nullptr});
  } else {
    std::vector<Slot, TableAllocator<Slot>>().swap(slots_);
  }
  count_ = 0;
}

}  // namespace scrivel
