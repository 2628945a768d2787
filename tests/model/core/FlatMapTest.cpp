// Tests of the flat hash map against the standard map under long random runs of insertions and erasures, with
// keys that spread well and keys whose hashes collide, so that probe runs wrap around the table and erasures shift
// long runs back.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/detail/FlatMap.h"

namespace model::detail {
namespace {

// Every key lands in one of four probe runs.
struct FourHashes {
  uint64_t operator()(uint64_t key) const { return key % 4; }
};

template <typename Hash>
void CheckAgainstStandardMap(uint64_t key_range, uint64_t key_step, uint32_t seed) {
  FlatMap<uint64_t, uint64_t, Hash> map;
  std::unordered_map<uint64_t, uint64_t> expected;
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<uint64_t> pick(0, key_range - 1);
  for (int step = 0; step < 20000; ++step) {
    const uint64_t key = pick(random) * key_step;
    if (random() % 3 == 0) {
      ASSERT_EQ(map.Erase(key), expected.erase(key) == 1);
    } else {
      const auto [value, inserted] = map.TryEmplace(key);
      ASSERT_EQ(inserted, !expected.contains(key));
      if (inserted) {
        ASSERT_EQ(*value, 0u) << "a new entry starts default";
      }
      *value = key + 1;
      expected[key] = key + 1;
    }
    ASSERT_EQ(map.Size(), expected.size());
  }
  for (uint64_t k = 0; k < key_range; ++k) {
    const uint64_t key = k * key_step;
    const auto found = expected.find(key);
    const uint64_t* value = map.Find(key);
    ASSERT_EQ(value != nullptr, found != expected.end()) << key;
    if (value != nullptr) {
      EXPECT_EQ(*value, found->second);
    }
  }
  uint64_t visited = 0;
  map.ForEach([&](uint64_t key, uint64_t value) {
    EXPECT_EQ(expected.at(key), value);
    ++visited;
  });
  EXPECT_EQ(visited, expected.size());
}

TEST(FlatMap, AgreesWithTheStandardMap) {
  struct Case {
    const char* name;
    uint64_t range;
    uint64_t step;
  };
  const Case cases[] = {
      {"dense ids", 3000, 1},
      {"ids sharing their low bits", 3000, uint64_t{1} << 40},
      {"few keys, much churn", 40, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckAgainstStandardMap<std::hash<uint64_t>>(c.range, c.step, 1);
  }
}

TEST(FlatMap, CollidingHashesStillFindEveryKey) {
  CheckAgainstStandardMap<FourHashes>(500, 1, 2);
}

TEST(FlatMap, EmptyAndCleared) {
  FlatMap<uint64_t, std::vector<int>> map;
  EXPECT_EQ(map.Find(3), nullptr) << "an empty map has no table yet";
  EXPECT_FALSE(map.Erase(3));
  for (uint64_t key = 0; key < 1000; ++key) map[key] = {static_cast<int>(key)};
  map.Clear();
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.Find(10), nullptr);
  // A cleared table never keeps values: a key entered again starts empty.
  EXPECT_TRUE(map[10].empty());
  map[10].push_back(1);
  EXPECT_EQ(*map.Find(10), std::vector<int>{1});
  EXPECT_EQ(map.Size(), 1u);
}

TEST(FlatMap, ClearKeepsTheRoomOfTheLastFillUnlessThatNeededLittleOfIt) {
  // Just past seven eighths of a power of two: the table is twice that power, so half the entries fill under a
  // quarter of it, yet need half of it.
  constexpr uint64_t kLarge = 115000;
  FlatMap<uint64_t, uint64_t> map;
  const auto fill = [&map](uint64_t count) {
    for (uint64_t key = 0; key < count; ++key) map[key] = key + 1;
  };
  fill(kLarge);
  const uint64_t large_room = map.SlotCount();
  const uint64_t* first = map.Find(0);
  // Refilled to the same size after every clear, the table stays where it is.
  for (int round = 0; round < 3; ++round) {
    map.Clear();
    EXPECT_EQ(map.SlotCount(), large_room);
    fill(kLarge);
    EXPECT_EQ(map.Find(0), first) << round;
  }

  // Room the caller reserved counts as filled, however few entries came.
  map.Clear();
  map.Reserve(kLarge);
  fill(10);
  map.Clear();
  EXPECT_EQ(map.SlotCount(), large_room);

  // A few entries after the large fill: the clear after them gives the room back, and the map still works.
  fill(10);
  map.Clear();
  EXPECT_LT(map.SlotCount(), 64u);
  EXPECT_EQ(map.Find(3), nullptr);
  fill(10);
  uint64_t visited = 0;
  map.ForEach([&visited](uint64_t key, uint64_t value) {
    EXPECT_EQ(value, key + 1);
    ++visited;
  });
  EXPECT_EQ(visited, 10u);

  // Fills that differ by half keep the table where it is.
  fill(kLarge);
  map.Clear();
  fill(kLarge / 2);
  map.Clear();
  EXPECT_EQ(map.SlotCount(), large_room);

  // An empty fill after a large one gives the room back too, and the map fills again from there.
  fill(kLarge);
  map.Clear();
  map.Clear();
  EXPECT_LT(map.SlotCount(), 64u);
  fill(kLarge);
  EXPECT_EQ(map.Size(), kLarge);
  EXPECT_EQ(*map.Find(kLarge - 1), kLarge);
}

}  // namespace
}  // namespace model::detail
