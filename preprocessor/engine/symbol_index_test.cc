#include "engine/symbol_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/state.h"

namespace scrivel {
namespace {

std::unique_ptr<SymbolEntry> Entry(const std::string& name) {
  auto entry = std::make_unique<SymbolEntry>();
  entry->name = name;
  entry->hash = HashName(name, 0);
  return entry;
}

// Enough names to make the table grow many times over, with names that
// differ only in their last characters, as generated headers' names do.
TEST(SymbolIndex, FindsEveryNameAcrossGrowthAndNothingElse) {
  uint64_t work = 0;
  const uint64_t seed = 0;
  SymbolIndex index(work, seed);
  std::vector<std::unique_ptr<SymbolEntry>> entries;
  for (int i = 0; i < 20000; ++i) {
    entries.push_back(Entry("IDH_" + std::to_string(i)));
    index.Insert(entries.back().get());
  }
  entries.push_back(Entry(""));  // the empty name is a name like any other
  index.Insert(entries.back().get());
  EXPECT_EQ(index.size(), entries.size());

  for (const auto& entry : entries) EXPECT_EQ(index.Find(entry->name), entry.get()) << entry->name;
  for (const char* absent : {"IDH_20000", "IDH_", "idh_1", "IDH_1 ", "IDH_01"}) {
    EXPECT_EQ(index.Find(absent), nullptr) << absent;
  }

  index.Clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.Find("IDH_1"), nullptr);
  index.Insert(entries[1].get());  // usable again after a clear
  EXPECT_EQ(index.Find("IDH_1"), entries[1].get());
}

// Names are compared in full: equal hashes alone never make a match.
TEST(SymbolIndex, ComparesNamesNotJustHashes) {
  uint64_t work = 0;
  const uint64_t seed = 0;
  SymbolIndex index(work, seed);
  auto a = Entry("alpha");
  auto b = Entry("beta");
  b->hash = a->hash;  // as if the two names collided
  index.Insert(a.get());
  index.Insert(b.get());
  EXPECT_EQ(index.Find("alpha", a->hash), a.get());
  EXPECT_EQ(index.Find("beta", a->hash), b.get());
  EXPECT_EQ(index.Find("gamma", a->hash), nullptr);
}

}  // namespace
}  // namespace scrivel
