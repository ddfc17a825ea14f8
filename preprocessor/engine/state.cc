#include "engine/state.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>
#include <random>

#include "engine/amplification.h"

namespace scrivel {

namespace {

// Frees a singly linked list of records and empties its anchors.
template <typename List>
void FreeChain(List& list) {
  for (auto* entry = list.first; entry;) {
    auto* next = entry->next;
    delete entry;
    entry = next;
  }
  list.first = list.last = nullptr;
}

}  // namespace

SymbolList::~SymbolList() {
  Clear();
  while (spare_) {
    SymbolEntry* next = spare_->next;
    delete spare_;
    spare_ = next;
  }
}

void SymbolList::Clear() {
  if (!blockMemory) {
    if (last) {
      last->next = spare_;
      spare_ = first;
    }
    first = last = nullptr;
  } else {
    // The records' strings give their memory back to the blocks, which go
    // after them.
    for (SymbolEntry* entry = first; entry;) {
      SymbolEntry* next = entry->next;
      entry->~SymbolEntry();
      entry = next;
    }
    first = last = nullptr;
    memory_.Release();
  }
  index.Clear();
  shadowed.clear();
  nextOrder = 0;
  longestName = 0;
  count = 0;
  held = 0;
  indexed = blockMemory;
}

SymbolEntry* SymbolList::Find(std::string_view name, uint64_t hash) const {
  if (name.size() > longestName) return nullptr;
  if (!indexed) {
    size_t steps = 1;
    for (SymbolEntry* entry = first; entry; entry = entry->next, ++steps) {
      if (entry->name == name) {
        work_ += steps;
        return entry;
      }
    }
    work_ += steps;
    return nullptr;
  }
  return index.Find(name, hash);
}

SymbolEntry* SymbolList::Find(std::string_view name) const {
  if (name.size() > longestName || !first) return nullptr;
  return Find(name, indexed ? Hash(name) : 0);
}

void SymbolList::Enter(SymbolEntry* entry) {
  entry->order = nextOrder++;
  longestName = std::max(longestName, entry->name.size());
  ++count;
  if (!indexed) {
    if (count <= kShortList) return;
    // Grown past a short list: every record so far goes into the index,
    // in list order, and this one after them.
    indexed = true;
    for (SymbolEntry* earlier = first; earlier; earlier = earlier->next) {
      earlier->hash = Hash(earlier->name);
      Index(earlier);
    }
    entry->hash = Hash(entry->name);
  }
  Index(entry);
}

void SymbolList::Index(SymbolEntry* entry) {
  SymbolEntry* earlier = index.Find(entry->name, entry->hash);
  if (!earlier) {
    index.Insert(entry);
  } else {
    // Only a rename makes two records of one name; the earlier stays first.
    shadowed[std::string(entry->name)].emplace(entry->order, entry);
  }
}

void SymbolList::Rename(SymbolEntry* entry, std::string_view name) {
  if (entry->name == name) return;
  held = held - entry->name.size() + name.size();
  if (!indexed) {
    // A short list is searched from its head: the first of equal names is
    // found without any bookkeeping.
    entry->name = name;
    entry->hash = Hash(name);
    longestName = std::max(longestName, entry->name.size());
    return;
  }
  // Off its old name: the next record of that name, if any, comes forward.
  if (index.Find(entry->name, entry->hash) == entry) {
    index.Erase(entry);
    if (auto it = shadowed.find(std::string_view(entry->name)); it != shadowed.end()) {
      SymbolEntry* next = it->second.begin()->second;
      it->second.erase(it->second.begin());
      if (it->second.empty()) shadowed.erase(it);
      index.Insert(next);
    }
  } else if (auto it = shadowed.find(std::string_view(entry->name)); it != shadowed.end()) {
    it->second.erase(entry->order);
    if (it->second.empty()) shadowed.erase(it);
  }
  // Onto the new one, in list order with any record already there.
  entry->name = name;
  entry->hash = Hash(name);
  longestName = std::max(longestName, entry->name.size());
  SymbolEntry* there = index.Find(entry->name, entry->hash);
  if (!there) {
    index.Insert(entry);
  } else if (there->order < entry->order) {
    shadowed[std::string(name)].emplace(entry->order, entry);
  } else {
    index.Erase(there);
    index.Insert(entry);
    shadowed[std::string(name)].emplace(there->order, there);
  }
}

void SymbolList::BlockMemory::Release() {
  for (const Block& block : blocks_) HostFreeTable(block.bytes, block.size);
  blocks_.clear();
  used_ = 0;
}

void* SymbolList::BlockMemory::do_allocate(size_t bytes, size_t alignment) {
  auto fits = [&](const Block& block, uintptr_t* at) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(block.bytes);
    *at = (base + used_ + alignment - 1) & ~uintptr_t{alignment - 1};
    return *at - base <= block.size && bytes <= block.size - (*at - base);
  };
  uintptr_t at = 0;
  if (blocks_.empty() || !fits(blocks_.back(), &at)) {
    size_t size = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().size, kLargestBlock);
    // A piece larger than a block (a very long value) gets a block that
    // holds it.
    if (bytes > size - alignment) size = bytes + alignment;
    blocks_.reserve(blocks_.size() + 1);
    void* block = HostAllocateTable(size);
    if (!block) throw std::bad_alloc();
    blocks_.push_back(Block{static_cast<char*>(block), size});
    used_ = 0;
    fits(blocks_.back(), &at);
  }
  used_ = at - reinterpret_cast<uintptr_t>(blocks_.back().bytes) + bytes;
  return reinterpret_cast<void*>(at);
}

SymbolEntry* SymbolList::NewEntry() {
  if (!blockMemory) {
    if (!spare_) return new SymbolEntry;
    SymbolEntry* entry = spare_;
    spare_ = entry->next;
    entry->next = nullptr;
    entry->hash = 0;
    entry->inUse = 0;
    entry->order = 0;
    return entry;
  }
  return new (memory_.allocate(sizeof(SymbolEntry), alignof(SymbolEntry))) SymbolEntry(&memory_);
}

void SymbolList::DropEntry(SymbolEntry* entry) {
  if (!blockMemory) {
    entry->next = spare_;
    spare_ = entry;
  } else {
    entry->~SymbolEntry();  // its place stays unused until the list is cleared
  }
}

void MacroList::Clear() {
  FreeChain(*this);
  held = 0;
  index.clear();
  later.clear();
  nextOrder = 0;
  longestName = 0;
  firstBytes.reset();
  firstNoted.reset();
}

size_t NameHash::operator()(std::string_view name) const {
  *work += name.size();
  return static_cast<size_t>(HashName(name, *seed));
}

SymbolTable::SymbolTable(uint64_t& work)
    : hashSeed((uint64_t{std::random_device{}()} << 32) ^ std::random_device{}()),
      plain(work, hashSeed),
      macro(work, hashSeed, false) {}

Engine::Engine()
    : symbols(meter.work),
      memo(NameHash{&symbols.hashSeed, &meter.work}),
      files(NameHash{&symbols.hashSeed, &meter.work}) {}

void EndRun(int code) { throw RunEnded{code}; }

namespace {

// Hands text to the output: the sink of a real run, or the stream of a
// test. A failed write is remembered, and nothing more is written.
void Emit(Output& out, const char* text, size_t length) {
  if (out.sink) {
    if (!out.failed && !out.sink->write(text, static_cast<long>(length))) {
      out.failed = true;
      out.error = errno ? errno : EIO;
    }
  } else if (out.file) {
    fwrite_unlocked(text, 1, length, out.file);
  }
}

}  // namespace

void FlushOut(Engine& run) {
  // What is gathered counts as produced already: a run past its bound
  // stops before it goes out.
  CheckAmplification(run);
  Output& out = run.output;
  if (run.lineMap.on) {
    LineMapCount(run, out.pending.get() + run.lineMap.counted, out.used - run.lineMap.counted);
    run.lineMap.counted = 0;
  }
  if (out.used) Emit(out, out.pending.get(), out.used);
  out.written += out.used;
  out.used = 0;
}

void WriteOutLong(Engine& run, const char* text, size_t length) {
  FlushOut(run);
  Output& out = run.output;
  if (length >= Output::kPending) {
    if (run.lineMap.on) LineMapCount(run, text, length);
    Emit(out, text, length);
    out.written += length;
    CheckAmplification(run);
    return;
  }
  memcpy(out.pending.get(), text, length);
  out.used = length;
}

}  // namespace scrivel
