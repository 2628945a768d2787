// Counting what placements expand to: shared definitions counted once per placement, saturation, and loops.
#include <gtest/gtest.h>

#include "model/ExpandedElements.h"

namespace model {
namespace {

TEST(ExpandedElements, CountsEveryPlacementOfEveryDefinition) {
  struct Case {
    const char* name;
    PlacementGraph graph;
    uint64_t ceiling;
    std::optional<uint64_t> count;
  };
  const Case cases[] = {
      {"root alone", {{7}, {{}}}, 100, 7},
      {"a definition placed three times", {{1, 4}, {{1, 1, 1}, {}}}, 100, 1 + 3 * (1 + 4)},
      // 0 places 1 and 2, both place 3: 3 is counted once per path that reaches it.
      {"diamond", {{0, 1, 1, 5}, {{1, 2}, {3}, {3}, {}}}, 100, 2 * (1 + 1 + 1 + 5)},
      {"saturates at the ceiling", {{0, 0}, {{1, 1}, {}}}, 1, 1},
      {"places itself", {{0, 0}, {{1}, {1}}}, 100, std::nullopt},
      {"a loop back to the root", {{0, 0}, {{1}, {0}}}, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountExpandedElements(c.graph, 0, c.ceiling), c.count);
  }
}

// Sixty-four levels each placing the next twice reach 2^65 elements: the count saturates, each level walked once.
TEST(ExpandedElements, AFanOutFarPastTheLimitIsCountedQuickly) {
  PlacementGraph graph;
  for (uint32_t level = 0; level < 64; ++level) {
    graph.own.push_back(1);
    graph.placed.push_back(level + 1 < 64 ? std::vector<uint32_t>{level + 1, level + 1} : std::vector<uint32_t>{});
  }
  EXPECT_EQ(CountExpandedElements(graph, 0, kMaxExpandedElements + 1), kMaxExpandedElements + 1);
  EXPECT_TRUE(ExceedsExpandedElements(graph, 0));
}

TEST(ExpandedElements, TheLimitItselfPasses) {
  const PlacementGraph at_limit{{0, kMaxExpandedElements - 1}, {{1}, {}}};
  const PlacementGraph beyond{{1, kMaxExpandedElements - 1}, {{1}, {}}};
  EXPECT_FALSE(ExceedsExpandedElements(at_limit, 0));
  EXPECT_TRUE(ExceedsExpandedElements(beyond, 0));
  EXPECT_EQ(ExpandedElementsMessage(), "its components expand to more than 1000000 elements, more than Quarvel opens");
}

// What the file holds once was read already: only what further placements add counts, so a plain mesh of millions
// of elements opens while the same mesh placed twice is refused.
TEST(ExpandedElements, WhatTheFileHoldsOnceDoesNotCount) {
  constexpr uint64_t kHeld = 3 * kMaxExpandedElements;
  PlacementGraph plain{{kHeld}, {{}}};
  plain.held_once = kHeld;
  EXPECT_EQ(CountPlacedBeyondHeld(plain, 0), 0u);
  EXPECT_FALSE(ExceedsExpandedElements(plain, 0));

  // Two placements of a definition of k elements add 2 (the placements) + k beyond the k held.
  const auto placed_twice = [](uint64_t k) {
    PlacementGraph graph{{0, k}, {{1, 1}, {}}};
    graph.held_once = k;
    return graph;
  };
  EXPECT_EQ(CountPlacedBeyondHeld(placed_twice(kMaxExpandedElements - 2), 0), kMaxExpandedElements);
  EXPECT_FALSE(ExceedsExpandedElements(placed_twice(kMaxExpandedElements - 2), 0));
  EXPECT_TRUE(ExceedsExpandedElements(placed_twice(kMaxExpandedElements - 1), 0));
  EXPECT_TRUE(ExceedsExpandedElements(placed_twice(kHeld), 0));

  PlacementGraph loop{{0, 0}, {{1}, {1}}};
  loop.held_once = 5;
  EXPECT_EQ(CountPlacedBeyondHeld(loop, 0), std::nullopt);
}

}  // namespace
}  // namespace model
