#include "address_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Addresses as a document meets them: runs of neighbours (one stretch fills one block of the
// table, so probe runs get long and wrap around the end) and a few far apart.
std::vector<void const*> Addresses(std::mt19937& random, size_t n) {
  std::vector<void const*> out;
  std::uniform_int_distribution<uint64_t> far(1, (uint64_t{1} << 44) - 1);
  std::uniform_int_distribution<int> step(1, 6);
  uintptr_t next = 0x7f0000000000;
  for (size_t i = 0; i < n; ++i) {
    if (i % 997 == 0) next = static_cast<uintptr_t>(far(random)) << 4;
    next += 16 * static_cast<uintptr_t>(step(random));
    out.push_back(reinterpret_cast<void const*>(next));
  }
  return out;
}

// Inserts, marks and erases in random order against a map of what the table should hold;
// every key is looked up after each round, so an erase that lost a key of a later probe run
// shows.
TEST(AddressTable, HoldsWhatAMapHolds) {
  std::mt19937 random(20261218);
  const std::vector<void const*> keys = Addresses(random, 20000);
  CVORNAddressTable table;
  std::map<void const*, uintptr_t> model;
  std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
  std::uniform_int_distribution<int> action(0, 9), marks(0, 7);
  for (int round = 0; round < 8; ++round) {
    for (int k = 0; k < 30000; ++k) {
      void const* key = keys[pick(random)];
      const int a = action(random);
      if (a < 5) {
        const uintptr_t m = static_cast<uintptr_t>(marks(random));
        uintptr_t& slot = table.Insert(key);
        slot = (slot & ~CVORNAddressTable::kMarks) | m;
        model[key] = m;
      } else {
        EXPECT_EQ(table.Erase(key), model.erase(key) == 1);
      }
    }
    ASSERT_EQ(table.Size(), model.size());
    for (void const* key : keys) {
      const auto it = model.find(key);
      const uintptr_t slot = table.Find(key);
      if (it == model.end()) {
        ASSERT_EQ(slot, 0u);
      } else {
        ASSERT_EQ(slot & ~CVORNAddressTable::kMarks, reinterpret_cast<uintptr_t>(key));
        ASSERT_EQ(slot & CVORNAddressTable::kMarks, it->second);
      }
    }
  }
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_FALSE(table.Contains(keys[0]));
  EXPECT_FALSE(table.Erase(keys[0]));
}

}  // namespace
