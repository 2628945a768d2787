// Counting the copies placements make: a definition counted once per path that reaches it, saturation, and loops.
#include <gtest/gtest.h>

#include "model/ExpandedElements.h"

namespace model {
namespace {

TEST(PlacedCopies, CountsEveryPlacementThroughEveryLevel) {
  struct Case {
    const char* name;
    PlacementGraph graph;
    uint64_t ceiling;
    std::optional<uint64_t> count;
  };
  const Case cases[] = {
      {"root alone", {{7}, {{}}}, 100, 7},
      // What a definition holds costs nothing per placement; its own copies do.
      {"a definition placed three times", {{1, 4}, {{1, 1, 1}, {}}}, 100, 1 + 3 * (1 + 4)},
      // 0 places 1 and 2, both place 3: 3 is counted once per path that reaches it.
      {"diamond", {{0, 1, 1, 5}, {{1, 2}, {3}, {3}, {}}}, 100, 2 * (1 + 1 + 1 + 5)},
      {"saturates at the ceiling", {{0, 0}, {{1, 1}, {}}}, 1, 1},
      {"places itself", {{0, 0}, {{1}, {1}}}, 100, std::nullopt},
      {"a loop back to the root", {{0, 0}, {{1}, {0}}}, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountPlacedCopies(c.graph, 0, c.ceiling), c.count);
  }
}

// Sixty-four levels each placing the next twice reach 2^65 copies: the count saturates, each level walked once.
TEST(PlacedCopies, AFanOutFarPastTheLimitIsCountedQuickly) {
  PlacementGraph graph;
  for (uint32_t level = 0; level < 64; ++level) {
    graph.own.push_back(1);
    graph.placed.push_back(level + 1 < 64 ? std::vector<uint32_t>{level + 1, level + 1} : std::vector<uint32_t>{});
  }
  EXPECT_EQ(CountPlacedCopies(graph, 0, kMaxPlacedCopies + 1), kMaxPlacedCopies + 1);
  EXPECT_TRUE(ExceedsPlacedCopies(graph, 0));
}

TEST(PlacedCopies, TheLimitItselfPasses) {
  // 1000 placements of a definition with `inner` copies of its own make 1000 * (1 + inner).
  const uint64_t inner = kMaxPlacedCopies / 1000 - 1;
  const PlacementGraph at_limit{{0, inner}, {std::vector<uint32_t>(1000, 1), {}}};
  const PlacementGraph beyond{{1, inner}, {std::vector<uint32_t>(1000, 1), {}}};
  EXPECT_EQ(CountPlacedCopies(at_limit, 0, ~uint64_t{0}), kMaxPlacedCopies);
  EXPECT_FALSE(ExceedsPlacedCopies(at_limit, 0));
  EXPECT_TRUE(ExceedsPlacedCopies(beyond, 0));
  EXPECT_FALSE(ExceedsPlacedCopies(PlacementGraph{{0, 0}, {{1}, {1}}}, 0));
  EXPECT_EQ(PlacedCopiesMessage(), "its components are placed more than " + std::to_string(kMaxPlacedCopies) +
                                       " times through their nesting, more than Quarvel opens");
}

TEST(PlacedCopies, TheRefusalSaysHowManyUpToTheCap) {
  const std::string beyond = " times through their nesting, more than the 1000000 Quarvel opens";
  EXPECT_EQ(PlacedCopiesMessage(1'000'001), "its components are placed 1000001" + beyond);
  EXPECT_EQ(PlacedCopiesMessage(kCountedCopiesCap - 1), "its components are placed 999999999999999999" + beyond);
  EXPECT_EQ(PlacedCopiesMessage(kCountedCopiesCap), "its components are placed at least 1000000000000000000" + beyond);
  // 40 levels each placing the next 1000 times count up to the cap, and sums at the cap stay there.
  PlacementGraph deep{std::vector<uint64_t>(41, 0), std::vector<std::vector<uint32_t>>(41)};
  for (uint32_t level = 0; level < 40; ++level) deep.placed[level].assign(1000, level + 1);
  EXPECT_EQ(CountPlacedCopies(deep, 0, kCountedCopiesCap), kCountedCopiesCap);
}

}  // namespace
}  // namespace model
