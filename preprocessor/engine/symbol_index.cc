#include "engine/symbol_index.h"

#include <cstring>

#include "engine/state.h"

namespace scrivel {

uint64_t HashName(std::string_view name) {
  // Eight bytes at a time: names are short, and a reference is hashed once
  // per lookup. The final mixing carries the differences of the last bytes
  // (names such as s00017 and s00018) into the low bits the table uses.
  constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
  const char* p = name.data();
  size_t left = name.size();
  uint64_t h = 0xcbf29ce484222325ull ^ left;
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
  for (size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& slot = slots_[i];
    if (!slot.entry) return nullptr;
    if (slot.hash == hash && slot.entry->name == name) return slot.entry;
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
  while (slots_[i].entry) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{entry->hash, entry};
  ++count_;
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
  // The array goes too: a run after a large one starts small again.
  std::vector<Slot, TableAllocator<Slot>>().swap(slots_);
  count_ = 0;
}

}  // namespace scrivel
