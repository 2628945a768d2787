// Where an archive keeps what it reads: records that never move while more are read, the slot table's dense run and
// the entries filed out of turn, and the lists of records that objects read inside other lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "legacy/detail/Archive.h"

namespace openskp {
namespace {

// Far past the chunks that grow and the ones made ahead, so that every way of growing is crossed.
TEST(LegacyRecordStorage, StoredElementsKeepTheirPlaceAndOrder) {
  StableStore<uint64_t> store;
  std::vector<const uint64_t*> places;
  constexpr uint64_t kCount = 60'000;
  for (uint64_t i = 0; i < kCount; ++i) {
    uint64_t& element = store.emplace_back();
    EXPECT_EQ(element, 0u);
    element = i * 3;
    places.push_back(&element);
  }
  ASSERT_EQ(store.size(), kCount);
  for (uint64_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(&store[i], places[i]) << i;
    ASSERT_EQ(store[i], i * 3) << i;
  }
}

TEST(LegacyRecordStorage, SlotsFromTheBaseOnAndOutOfTurn) {
  SlotTable slots(100);
  slots[100].class_name = "CVertex";
  slots[101].class_name = "CEdge";
  slots[7].class_name = "CLayer";   // below the base
  slots[105].class_name = "CFace";  // ahead of the numbering
  EXPECT_EQ(slots.find(102), nullptr);
  EXPECT_EQ(slots.find(99), nullptr);
  EXPECT_EQ(slots.at(7).class_name, "CLayer");
  EXPECT_THROW(static_cast<void>(slots.at(103)), std::out_of_range);

  // Numbering reaches the slot filed ahead: its entry is the one that slot keeps.
  for (uint64_t slot = 102; slot <= 105; ++slot) slots[slot].schema = static_cast<uint32_t>(slot);
  EXPECT_EQ(slots.at(105).class_name, "CFace");
  EXPECT_EQ(slots.at(105).schema, 105u);
  std::vector<uint64_t> visited;
  slots.for_each([&](uint64_t slot, const SlotEntry&) { visited.push_back(slot); });
  std::ranges::sort(visited);
  EXPECT_EQ(visited, (std::vector<uint64_t>{7, 100, 101, 102, 103, 104, 105}));
}

TEST(LegacyRecordStorage, NestedListsStayWholeAndAFailedOneLeavesNothing) {
  Archive archive({}, 0, 3, 1);
  std::vector<V> records(6);
  RecordList outer_list;
  {
    ListBuilder outer(archive);
    outer.add(&records[0]);
    {
      ListBuilder inner(archive);
      inner.add(&records[1]);
      inner.add(&records[2]);
      const RecordList kept = inner.keep();
      EXPECT_EQ(std::vector<const V*>(kept.begin(), kept.end()), (std::vector<const V*>{&records[1], &records[2]}));
    }
    try {
      ListBuilder failing(archive);
      failing.add(&records[3]);
      throw std::runtime_error("truncated");
    } catch (const std::runtime_error&) {
    }
    outer.add(&records[4]);
    outer_list = outer.keep();
  }
  EXPECT_EQ(std::vector<const V*>(outer_list.begin(), outer_list.end()),
            (std::vector<const V*>{&records[0], &records[4]}));
  EXPECT_TRUE(archive.list_scratch.empty());

  // Lists kept later do not disturb earlier ones, also when one outgrows a block.
  std::vector<const V*> longer(5000, &records[5]);
  const RecordList long_list = archive.lists.keep(longer);
  EXPECT_EQ(long_list.size(), 5000u);
  EXPECT_EQ(outer_list[1], &records[4]);
}

}  // namespace
}  // namespace openskp
