#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "scripting/ReferenceTable.h"

namespace scripting {
namespace {

using Table = ReferenceTable<int>;

TEST(ReferenceTableTest, OneNumberPerModelAndKeyWhileTheSlotIsInUse) {
  Table table;
  const size_t first = table.Make(1, 10, 100);
  EXPECT_EQ(table.Make(1, 10, 100), first);
  EXPECT_NE(table.Make(2, 10, 200), first);
  EXPECT_NE(table.Make(1, 11, 300), first);
  EXPECT_EQ(table.InUse(), 3U);
  EXPECT_EQ(table.Find(first)->handle, 100);
  EXPECT_EQ(table.Find(3), nullptr);
}

TEST(ReferenceTableTest, ReleasedNumbersAreReusedMostRecentFirst) {
  Table table;
  const size_t a = table.Make(1, 1, 1);
  const size_t b = table.Make(1, 2, 2);
  table.Make(1, 3, 3);
  table.Release(a);
  table.Release(b);
  // A second release, a number beyond the table and a free slot change nothing.
  table.Release(b);
  table.Release(99);
  EXPECT_EQ(table.InUse(), 1U);
  EXPECT_EQ(table.Find(b)->model_key, 0U);
  EXPECT_EQ(table.Make(1, 4, 4), b);
  EXPECT_EQ(table.Make(1, 5, 5), a);
  EXPECT_EQ(table.Size(), 3U);
  // The released pair no longer names its old slot: it gets a new one.
  EXPECT_EQ(table.Make(1, 1, 1), 3U);
  EXPECT_EQ(table.Find(a)->handle, 5);
}

TEST(ReferenceTableTest, AnEntryFreesWhatNoWrapperAdopted) {
  Table table;
  const size_t kept = table.Make(1, 1, 1);
  const size_t dropped = table.Make(1, 2, 2);
  table.Adopt(kept);
  table.Adopt(42);
  table.ReleaseUnadopted();
  EXPECT_EQ(table.InUse(), 1U);
  EXPECT_EQ(table.Find(kept)->model_key, 1U);
  EXPECT_EQ(table.Find(dropped)->model_key, 0U);
  // An adopted slot released and made again starts unadopted.
  table.Release(kept);
  EXPECT_EQ(table.Make(1, 3, 3), kept);
  EXPECT_FALSE(table.Find(kept)->adopted);
  table.ReleaseUnadopted();
  EXPECT_EQ(table.InUse(), 0U);
}

// Keys are record indexes, mostly dense, but any 64-bit key works: one past the paged range, the largest, and the
// same key in two models each name a slot of their own, and a model whose last slot went starts afresh.
TEST(ReferenceTableTest, EveryKeyOfEveryModelNamesItsOwnSlot) {
  Table table;
  const uint64_t keys[] = {0, 1023, 1024, (uint64_t{1} << 28) - 1, uint64_t{1} << 28, ~uint64_t{0} - 1};
  for (const uint64_t key : keys) {
    const size_t in_first = table.Make(7, key, 1);
    const size_t in_second = table.Make(8, key, 2);
    EXPECT_NE(in_first, in_second) << key;
    EXPECT_EQ(table.Make(7, key, 1), in_first) << key;
    EXPECT_EQ(table.Make(8, key, 2), in_second) << key;
  }
  EXPECT_EQ(table.InUse(), 2 * std::size(keys));
  for (size_t number = 0; number < table.Size(); ++number) {
    if (table.Find(number)->model_key == 7) table.Release(number);
  }
  EXPECT_EQ(table.InUse(), std::size(keys));
  for (const uint64_t key : keys) {
    const size_t remade = table.Make(7, key, 3);
    EXPECT_EQ(table.Find(remade)->handle, 3) << key;
    EXPECT_EQ(table.Find(table.Make(8, key, 2))->handle, 2) << key;
  }
  EXPECT_EQ(table.Size(), 2 * std::size(keys));
}

}  // namespace
}  // namespace scripting
