#include "driver/reference_prefetch.h"

#include <algorithm>

#include "engine/symbol_index.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// Names longer than this are not read ahead; they are rare, and the search
// for their end would cost more than it could save.
constexpr size_t kMaxName = 64;

}  // namespace

void ReferencePrefetcher::Restart(const char* at, uint64_t block) {
  head_ = tail_ = 0;
  scanned_ = at;
  block_ = block;
}

void ReferencePrefetcher::Advance(std::string_view ahead, uint64_t block) {
  const SymbolIndex& index = run.symbols.index;
  if (index.size() < kMinSymbols) return;
  const char* now = ahead.data();
  const char* end = now + ahead.size();
  if (block != block_ || scanned_ < now || scanned_ > end) Restart(now, block);

  // Step 1: the slots of the references that have just come into reach.
  const char* reach = now + std::min(ahead.size(), kSlotDistance);
  while (scanned_ < reach && tail_ - head_ < kRing) {
    const char* amp = FindAny<'&'>(scanned_, reach);
    if (amp == reach) {
      scanned_ = reach;
      break;
    }
    const char* name = amp + 1;
    const char* limit = name + std::min(static_cast<size_t>(end - name), kMaxName);
    const char* stop = FindAny<'.', '&', ':', ' ', '\n'>(name, limit);
    scanned_ = stop;
    if (stop == limit || *stop != '.' || stop == name) continue;
    const uint64_t hash = HashName({name, static_cast<size_t>(stop - name)});
    index.PrefetchSlot(hash);
    ring_[tail_++ % kRing] = Pending{amp, hash, nullptr, 1};
  }

  // Steps 2 and 3, oldest (nearest) first; a reference the reader has
  // passed is done.
  for (size_t i = head_; i != tail_; ++i) {
    Pending& p = ring_[i % kRing];
    const size_t distance = p.at < now ? 0 : static_cast<size_t>(p.at - now);
    if (distance > kRecordDistance) break;
    if (p.step == 1) {
      p.entry = index.Candidate(p.hash);
      if (p.entry) {
        PrefetchLine(p.entry);
        PrefetchLine(reinterpret_cast<const char*>(p.entry) + 64);
      }
      p.step = 2;
    } else if (p.step == 2 && distance <= kValueDistance) {
      if (p.entry) PrefetchLine(p.entry->value.data());
      p.step = 3;
    }
  }
  while (head_ != tail_ && ring_[head_ % kRing].step == 3) ++head_;
}

}  // namespace scrivel
