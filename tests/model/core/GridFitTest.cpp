// When a grid kept up to date change by change is due a whole build that fits its cell afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/detail/GridFit.h"

namespace model::detail {
namespace {

// `count` edges whose boxes have diagonals of `length`.
std::vector<std::pair<EntityId, cgmath::BBox3<double>>> EdgesOf(int count, double length) {
  std::vector<std::pair<EntityId, cgmath::BBox3<double>>> edges;
  for (int i = 0; i < count; ++i) edges.push_back({EntityId(uint64_t(i)), {{0, 0, 0}, {length, 0, 0}}});
  return edges;
}

TEST(GridFit, ABuildIsDueOnlyOnceTheGridDoubledAndItsEdgesLeftTheCellByTwice) {
  // Cells and lengths in 64ths of a metre, which sum exactly: a build of 1,000 ids with 400 edges of a cell's length,
  // then 400 more edges of the length given, and the grid holding the ids given, at its fewest 1,000 unless a
  // removal took it lower.
  constexpr double kCell = 1.0 / 64;
  constexpr double kNudge = 1.0 / 65536;
  const struct {
    const char* name;
    double added_length;
    uint64_t fewest;
    uint64_t items;
    bool due;
  } cases[] = {
      {"doubled, mean at twice the cell", 3 * kCell, 1000, 2000, true},
      {"one id short of double", 3 * kCell, 1000, 1999, false},
      {"doubled, mean just inside twice the cell", 3 * kCell - kNudge, 1000, 2000, false},
      {"doubled, mean at half the cell", 0.0, 1000, 2000, true},
      {"doubled, mean just above half the cell", kNudge, 1000, 2000, false},
      {"doubled since a removal took the grid to 600", 3 * kCell, 600, 1200, true},
      {"one id short of double since the removal", 3 * kCell, 600, 1199, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    GridFit fit;
    fit.Built(1000, EdgesOf(400, kCell));
    fit.Holds(test.fewest);
    fit.Registered(EdgesOf(400, test.added_length));
    EXPECT_EQ(fit.Due(test.items, kCell), test.due);
  }
}

TEST(GridFit, SmallGridsAndGridsWithoutEdgeLengthsAreNeverDue) {
  const struct {
    const char* name;
    uint64_t built_items;
    double built_length;
    double added_length;
    uint64_t items;
    bool due;
  } cases[] = {
      {"an empty build grown to the fewest ids that are worth a build", 0, 0, 0.5, GridFit::kFewestItems, true},
      {"one id fewer", 0, 0, 0.5, GridFit::kFewestItems - 1, false},
      {"edges of no length anywhere", 0, 0, 0, 4096, false},
      {"edges of unbounded length", 10, 0.01, INFINITY, 4096, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    GridFit fit;
    fit.Built(test.built_items, EdgesOf(static_cast<int>(test.built_items / 2), test.built_length));
    fit.Registered(EdgesOf(100, test.added_length));
    EXPECT_EQ(fit.Due(test.items, 1.0), test.due);
  }
}

}  // namespace
}  // namespace model::detail
