// The block-wise member list against an ordered set: every change keeps the same ids in the same order, found by
// position and by value, across block splits, joins and emptied blocks.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/detail/MemberIds.h"

namespace model::detail {
namespace {

std::vector<EntityId> Ids(std::initializer_list<uint64_t> values) {
  std::vector<EntityId> ids;
  for (const uint64_t value : values) ids.emplace_back(value);
  return ids;
}

void ExpectSame(const MemberIds& list, const std::set<EntityId>& expected) {
  ASSERT_EQ(list.size(), expected.size());
  ASSERT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()));
  // Backwards from the end, and by position.
  auto back = list.end();
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) ASSERT_EQ(*--back, *it);
  size_t position = 0;
  for (const EntityId id : expected) {
    ASSERT_EQ(list[position], id);
    ASSERT_EQ(*list.At(position++), id);
  }
  EXPECT_EQ(list.At(list.size()), list.end());
}

TEST(MemberIds, SmallListBehavesAsASortedSet) {
  MemberIds list{EntityId{5}, EntityId{1}, EntityId{9}, EntityId{3}, EntityId{5}};
  EXPECT_EQ(list, Ids({1, 3, 5, 9}));
  EXPECT_TRUE(list.Contains(EntityId{9}));
  EXPECT_FALSE(list.Contains(EntityId{4}));
  EXPECT_FALSE(list.Insert(EntityId{3}));
  EXPECT_FALSE(list.Erase(EntityId{4}));
  EXPECT_TRUE(list.Erase(EntityId{3}));
  EXPECT_EQ(*list.LowerBound(EntityId{2}), EntityId{5});
  EXPECT_EQ(list.LowerBound(EntityId{10}), list.end());
  list.EraseSorted(Ids({0, 1, 2, 9, 12}));
  EXPECT_EQ(list, Ids({5}));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

TEST(MemberIds, RandomChangesMatchAnOrderedSet) {
  std::mt19937_64 random(17);
  const auto pick = [&](uint64_t high) { return EntityId(std::uniform_int_distribution<uint64_t>(0, high)(random)); };
  MemberIds list;
  std::set<EntityId> expected;
  // Ids mostly arrive ascending, as created records do, and leave anywhere; the list grows to many blocks, then
  // batches empty whole stretches of it.
  uint64_t next = 0;
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(step);
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const EntityId id(next++);
        EXPECT_EQ(list.Insert(id), expected.insert(id).second);
        break;
      }
      case 4: {
        const EntityId id = pick(next + 5);
        EXPECT_EQ(list.Insert(id), expected.insert(id).second);
        break;
      }
      case 5:
      case 6: {
        const EntityId id = pick(next);
        EXPECT_EQ(list.Erase(id), expected.erase(id) == 1);
        break;
      }
      case 7: {
        const EntityId id = pick(next);
        const auto at = list.LowerBound(id);
        const auto want = expected.lower_bound(id);
        ASSERT_EQ(at == list.end(), want == expected.end());
        if (want != expected.end()) {
          EXPECT_EQ(*at, *want);
        }
        break;
      }
      case 8: {
        std::set<EntityId> batch;
        const size_t count = std::uniform_int_distribution<size_t>(0, 900)(random);
        for (size_t i = 0; i < count; ++i) batch.insert(pick(next));
        list.EraseSorted(std::vector<EntityId>(batch.begin(), batch.end()));
        for (const EntityId id : batch) expected.erase(id);
        break;
      }
      default: {
        const EntityId low = pick(next);
        const EntityId high(low.GetValue() + std::uniform_int_distribution<uint64_t>(0, 1500)(random));
        list.EraseInRange(low, high, [](EntityId id) { return id.GetValue() % 3 != 0; });
        std::erase_if(expected, [&](EntityId id) { return !(id < low) && !(high < id) && id.GetValue() % 3 != 0; });
        break;
      }
    }
    if (step % 97 == 0) ExpectSame(list, expected);
  }
  ExpectSame(list, expected);
}

TEST(MemberIds, EqualityIgnoresHowTheIdsAreBlocked) {
  MemberIds grown;
  std::vector<EntityId> all;
  for (uint64_t id = 0; id < 3000; ++id) all.emplace_back(id);
  // Inserted from the top down, the blocks split differently from a list built in one go.
  for (auto it = all.rbegin(); it != all.rend(); ++it) grown.Insert(*it);
  EXPECT_EQ(grown, MemberIds(all));
  EXPECT_EQ(grown, all);
  grown.Erase(EntityId{1234});
  EXPECT_FALSE(grown == MemberIds(all));
}

// Ids appended in parallel after existing members form the list Insert would build, over lists long enough to
// be filled by several threads and across the last block's boundary, and the list keeps working after edits.
TEST(MemberIds, AppendInParallelBuildsTheListInsertWould) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{511}, size_t{70000}, size_t{200003}}) {
    SCOPED_TRACE(count);
    MemberIds appended{EntityId{1}, EntityId{4}};
    std::set<EntityId> expected{EntityId{1}, EntityId{4}};
    appended.AppendInParallel(count, [](size_t begin, size_t end, EntityId* out) {
      for (size_t i = begin; i < end; ++i) out[i - begin] = EntityId(10 + 3 * i);
    });
    for (size_t i = 0; i < count; ++i) expected.insert(EntityId(10 + 3 * i));
    ExpectSame(appended, expected);
    appended.Insert(EntityId(11));
    expected.insert(EntityId(11));
    appended.Erase(EntityId(4));
    expected.erase(EntityId(4));
    ExpectSame(appended, expected);
  }
}

// Slots of unwritten appended ids, written by several threads each taking every fourth position, so that
// neighbouring positions and the two sides of each block boundary are written by different threads.
TEST(MemberIds, AppendedSlotsWrittenInAnyOrderBuildTheListInsertWould) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{512}, size_t{513}, size_t{20000}}) {
    SCOPED_TRACE(count);
    MemberIds appended{EntityId{1}, EntityId{4}};
    std::set<EntityId> expected{EntityId{1}, EntityId{4}};
    const MemberIds::AppendedSlots slots = appended.AppendUnwritten(count);
    std::vector<std::thread> writers;
    for (size_t t = 0; t < 4; ++t) {
      writers.emplace_back([&, t] {
        // From the top down, so no thread writes its positions in the order the list holds them.
        for (size_t i = count; i-- > 0;) {
          if (i % 4 == t) slots[i] = EntityId(10 + 3 * i);
        }
      });
    }
    for (std::thread& writer : writers) writer.join();
    for (size_t i = 0; i < count; ++i) expected.insert(EntityId(10 + 3 * i));
    ExpectSame(appended, expected);
    appended.Insert(EntityId(2));
    expected.insert(EntityId(2));
    appended.PushBack(EntityId(10 + 3 * count));
    expected.insert(EntityId(10 + 3 * count));
    ExpectSame(appended, expected);
  }
}

}  // namespace
}  // namespace model::detail
