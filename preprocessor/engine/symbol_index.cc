#include "engine/symbol_index.h"

#include <algorithm>
#include <cstring>

#include "engine/state.h"

namespace scrivel {

namespace {

// The first and the last sizeof(Word) bytes of a and b (n bytes each, at
// least sizeof(Word) and at most twice that) are the same.
template <typename Word>
bool SameEnds(const char* a, const char* b, size_t n) {
  Word x[2];
  Word y[2];
  memcpy(&x[0], a, sizeof(Word));
  memcpy(&x[1], a + n - sizeof(Word), sizeof(Word));
  memcpy(&y[0], b, sizeof(Word));
  memcpy(&y[1], b + n - sizeof(Word), sizeof(Word));
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// Names are short: compared in a few loads, without a library call, when
// they are.
bool SameName(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4 || n > 16) return a == b;
  return n < 8 ? SameEnds<uint32_t>(a.data(), b.data(), n) : SameEnds<uint64_t>(a.data(), b.data(), n);
}

}  // namespace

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
    if (slot.hash == hash && SameName(slot.entry->name, name)) {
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
