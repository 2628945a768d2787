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

}  // namespace
}  // namespace model
