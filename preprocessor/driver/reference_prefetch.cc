#include "driver/reference_prefetch.h"

#include <algorithm>

#include "engine/reference_ends.h"
#include "engine/symbol_index.h"
#include "engine/text.h"

namespace scrivel {

namespace {

// Names longer than this are not read ahead; they are rare, and the search
// for their end would cost more than it could save.
constexpr size_t kMaxName = 64;

}  // namespace

void ReferencePrefetcher::Restart(const char* at, uint64_t block) {
  record_ = slot_ = 0;
  scanned_ = at;
  block_ = block;
}

void ReferencePrefetcher::Step(const SymbolIndex& index, std::string_view ahead, uint64_t block) {
  const char* now = ahead.data();
  const char* end = now + ahead.size();
  if (block != block_ || scanned_ < now || scanned_ > end) Restart(now, block);

  // Step 1: the slots of the references that have just come into reach.
  const char* reach = now + std::min(ahead.size(), kSlotDistance);
  while (scanned_ < reach && slot_ - record_ < kRing) {
    const char* amp = FindAny<'&'>(scanned_, reach);
    if (amp == reach) {
      scanned_ = reach;
      break;
    }
    const char* name = amp + 1;
    const std::string_view line(amp, static_cast<size_t>(end - amp));
    const size_t period = PlainNameEnd(kLineReference, line, 1, kMaxName);
    if (period == std::string::npos) {
      scanned_ = name;
      continue;
    }
    scanned_ = amp + period;
    const uint64_t hash = index.Hash(line.substr(1, period - 1));
    index.PrefetchSlot(hash);
    ring_[slot_++ % kRing] = Pending{amp, hash};
  }

  // Step 2, from where it stopped; a reference the reader has passed
  // already is at distance 0. A record's name and value follow it in
  // memory (see SymbolList), so its first three cache lines hold them all
  // but for long ones.
  for (; record_ != slot_; ++record_) {
    const Pending& p = ring_[record_ % kRing];
    if (p.at > now && static_cast<size_t>(p.at - now) > kRecordDistance) break;
    if (const SymbolEntry* entry = index.Candidate(p.hash)) {
      const char* bytes = reinterpret_cast<const char*>(entry);
      PrefetchLine(bytes);
      PrefetchLine(bytes + 64);
      PrefetchLine(bytes + 128);
    }
  }
}

}  // namespace scrivel
