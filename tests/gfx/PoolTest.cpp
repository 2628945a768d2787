// The handle pool: ids are never 0, and an id stays dead once its slot is freed, also when the slot is reused and
// after the slot has used up its generations.
#include <gtest/gtest.h>

#include <set>

#include "detail/Pool.h"

namespace gfx::detail {
namespace {

TEST(PoolTest, FreedIdsStayDeadWhileTheirSlotsAreReused) {
  Pool<int> pool;
  uint32_t first = pool.Add(1);
  uint32_t second = pool.Add(2);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  pool.Remove(first);
  EXPECT_EQ(pool.Find(first), nullptr);
  uint32_t reused = pool.Add(3);
  EXPECT_NE(reused, first);
  EXPECT_EQ(pool.Find(first), nullptr);
  ASSERT_NE(pool.Find(reused), nullptr);
  EXPECT_EQ(*pool.Find(reused), 3);
  EXPECT_EQ(*pool.Find(second), 2);
  // Removing a dead id again leaves the live ones alone.
  pool.Remove(first);
  EXPECT_EQ(*pool.Find(reused), 3);
}

TEST(PoolTest, RemovingAllKillsEveryIdAndTheSlotsGiveNewOnes) {
  Pool<int> pool;
  uint32_t first = pool.Add(1);
  uint32_t second = pool.Add(2);
  pool.Remove(first);
  pool.RemoveAll();
  EXPECT_EQ(pool.Find(second), nullptr);
  uint32_t again_first = pool.Add(3);
  uint32_t again_second = pool.Add(4);
  for (uint32_t old_id : {first, second}) {
    SCOPED_TRACE(old_id);
    EXPECT_NE(again_first, old_id);
    EXPECT_NE(again_second, old_id);
    EXPECT_EQ(pool.Find(old_id), nullptr);
  }
  EXPECT_EQ(*pool.Find(again_first), 3);
  EXPECT_EQ(*pool.Find(again_second), 4);
}

TEST(PoolTest, ASlotCycledPastItsLastGenerationRetiresAndItsStaleIdsStayDead) {
  Pool<int> pool;
  const uint32_t stale = pool.Add(-1);
  pool.Remove(stale);
  std::set<uint32_t> ids{stale};
  uint32_t id = 0;
  for (uint32_t i = 0; i < kPoolGenerationLimit + 2; ++i) {
    id = pool.Add(static_cast<int>(i));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ids.insert(id).second) << "id " << id << " given again on cycle " << i;
    ASSERT_EQ(pool.Find(stale), nullptr) << "the first id names a live record on cycle " << i;
    pool.Remove(id);
  }
  // Slot 0 gave every generation once; the cycles beyond went to slot 1.
  EXPECT_EQ(id & kPoolIndexMask, 1u);
  const uint32_t live = pool.Add(7);
  for (const uint32_t old_id : ids) ASSERT_EQ(pool.Find(old_id), nullptr) << old_id;
  ASSERT_NE(pool.Find(live), nullptr);
  EXPECT_EQ(*pool.Find(live), 7);
}

TEST(PoolTest, FullPoolGivesZeroUntilASlotIsFreed) {
  Pool<int> pool;
  uint32_t last = 0;
  for (uint32_t i = 0; i <= kPoolIndexMask; ++i) last = pool.Add(0);
  ASSERT_NE(last, 0u);
  EXPECT_EQ(pool.Add(0), 0u);
  pool.Remove(last);
  EXPECT_NE(pool.Add(0), 0u);
}

TEST(PoolTest, UnknownIdsFindNothing) {
  Pool<int> pool;
  pool.Add(1);
  for (uint32_t id : {0u, 1u << kPoolIndexBits | 5u, 7u << kPoolIndexBits}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(pool.Find(id), nullptr);
  }
}

}  // namespace
}  // namespace gfx::detail
