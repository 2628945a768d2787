// Tests that a grid built in one pass is the grid its boxes make registered in batches, and stays a working grid
// whose queries find what its cells hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/detail/SpatialGrid.h"

namespace model::detail {
namespace {

using GridBox = cgmath::BBox3<double>;
using Point = cgmath::Point3<double>;
using Boxes = std::vector<std::pair<EntityId, GridBox>>;

// Calls `visit` with every cell of a block that is small and not inverted, stopping at a range's 64-bit end.
template <typename Visit>
void ForEachRegisteredCell(const CellRange& block, Visit visit) {
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return;
  if (static_cast<uint64_t>(block.i1) - static_cast<uint64_t>(block.i0) > 64 ||
      static_cast<uint64_t>(block.j1) - static_cast<uint64_t>(block.j0) > 64 ||
      static_cast<uint64_t>(block.k1) - static_cast<uint64_t>(block.k0) > 64) {
    return;
  }
  for (int64_t i = block.i0;; ++i) {
    for (int64_t j = block.j0;; ++j) {
      for (int64_t k = block.k0;; ++k) {
        visit(GridCell{i, j, k});
        if (k == block.k1) break;
      }
      if (j == block.j1) break;
    }
    if (i == block.i1) break;
  }
}

std::vector<EntityId> CellIds(const SpatialGrid& grid, const GridCell& cell) {
  const std::span<const EntityId> ids = grid.cells.Find(cell, GridCellHash{}(cell));
  return {ids.begin(), ids.end()};
}

// Same registrations, the same ids in each cell in the same order, the same overflow list and bounds.
void ExpectSameGrid(const SpatialGrid& built, const SpatialGrid& inserted, const Boxes& boxes) {
  EXPECT_EQ(built.overflow, inserted.overflow);
  EXPECT_EQ(built.item_cells.Size(), inserted.item_cells.Size());
  EXPECT_EQ(built.cells.Size(), inserted.cells.Size());
  EXPECT_EQ(built.bounds.min, inserted.bounds.min);
  EXPECT_EQ(built.bounds.max, inserted.bounds.max);
  for (const auto& [id, box] : boxes) {
    const CellRange* expected = inserted.item_cells.Find(id);
    const CellRange* found = built.item_cells.Find(id);
    ASSERT_EQ(found == nullptr, expected == nullptr) << id.GetValue();
    if (found == nullptr) continue;
    EXPECT_EQ(*found, *expected) << id.GetValue();
    ForEachRegisteredCell(*expected, [&](const GridCell& cell) {
      EXPECT_EQ(CellIds(built, cell), CellIds(inserted, cell)) << cell.i << ", " << cell.j << ", " << cell.k;
    });
  }
}

// Points and short segments crowded into few cells, in shuffled id order so that a cell's order of registration
// differs from its ids' order.
Boxes Crowded(uint64_t count, double extent, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(-extent, extent);
  Boxes boxes;
  for (uint64_t id = 1; id <= count; ++id) {
    const Point a{coordinate(random), coordinate(random), coordinate(random) / 4};
    const Point b = id % 3 == 0 ? a : Point{a.x + 0.7, a.y - 1.3, a.z};
    boxes.emplace_back(EntityId{id}, GridBox::FromCorners(a, b));
  }
  std::ranges::shuffle(boxes, random);
  return boxes;
}

// Boxes whose blocks reach the rules' corners: too many cells, a NaN, an inverted box, the far ends of the range.
Boxes Extremes() {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {EntityId{9}, GridBox{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}},
      {EntityId{3}, GridBox{{-500, 0, 0}, {500, 1, 1}}},
      {EntityId{7}, GridBox{{nan, 0, 0}, {1, 1, 1}}},
      {EntityId{1}, GridBox::Empty()},
      {EntityId{4}, GridBox{{1e300, 1e300, -1e300}, {inf, 1e300, -1e300}}},
      {EntityId{2}, GridBox{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}},
      {EntityId{8}, GridBox{{0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}}},
      {EntityId{5}, GridBox{{3.9, 0, 0}, {3.9, 2, 2}}},
  };
}

TEST(SpatialGridBuild, BuildsTheGridBatchesMake) {
  struct Case {
    std::string name;
    Boxes boxes;
    double cell_size = 1.0;
  };
  // The large case passes the size from which a build works on several threads.
  const std::vector<Case> cases = {
      {"none", {}},
      {"extremes", Extremes()},
      {"crowded", Crowded(3000, 6.0, 1), 0.5},
      {"large and crowded", Crowded(70'000, 20.0, 2), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpatialGrid built;
    SpatialGrid inserted;
    built.cell_size = c.cell_size;
    inserted.cell_size = c.cell_size;
    built.Build(c.boxes);
    inserted.InsertAll(c.boxes);
    ExpectSameGrid(built, inserted, c.boxes);
    // A grid cleared after holding other items builds the same, whether it keeps its room for the build or gives it
    // back: the room it keeps holds nothing of theirs.
    SpatialGrid reused;
    reused.Build(Crowded(5000, 3.0, 9));
    reused.Clear(c.boxes.size());
    reused.cell_size = c.cell_size;
    reused.Build(c.boxes);
    ExpectSameGrid(reused, inserted, c.boxes);

    // A third goes and comes back elsewhere, the rest stay: the built table must take changes as any other.
    std::vector<EntityId> moved;
    Boxes after = c.boxes;
    Boxes moved_boxes;
    for (auto& [id, box] : after) {
      if (id.GetValue() % 3 != 1) continue;
      moved.push_back(id);
      box = GridBox{box.min + cgmath::Vector3<double>{0.5, 0, 0}, box.max + cgmath::Vector3<double>{0.5, 0, 0}};
      moved_boxes.emplace_back(id, box);
    }
    for (SpatialGrid* grid : {&built, &inserted}) {
      grid->RemoveAll(moved);
      grid->InsertAll(moved_boxes);
    }
    ExpectSameGrid(built, inserted, after);
  }
}

// What a query finds when it looks up every cell of the box's block: the overflow list and the ids of each cell.
std::vector<EntityId> EveryCellOf(const SpatialGrid& grid, const GridBox& box) {
  std::vector<EntityId> found = grid.overflow;
  const CellRange block = grid.BlockOf(box);
  for (int64_t i = block.i0; i <= block.i1; ++i) {
    for (int64_t j = block.j0; j <= block.j1; ++j) {
      for (int64_t k = block.k0; k <= block.k1; ++k) {
        const std::vector<EntityId> ids = CellIds(grid, {i, j, k});
        found.insert(found.end(), ids.begin(), ids.end());
      }
    }
  }
  std::ranges::sort(found);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Clusters of short segments far apart, on both sides of zero, so that most coarse blocks of a query are empty and
// the occupied ones are cut by the query's edges; then a third of the items leave, emptying some blocks.
TEST(SpatialGridQuery, PassingOverEmptyCoarseBlocksFindsWhatEveryCellHolds) {
  std::mt19937_64 random(122);
  std::uniform_real_distribution<double> centre(-40.0, 40.0);
  std::uniform_real_distribution<double> offset(-0.6, 0.6);
  Boxes boxes;
  std::vector<Point> centres;
  for (uint64_t cluster = 0; cluster < 12; ++cluster) {
    const Point c{centre(random), centre(random), centre(random) / 8};
    centres.push_back(c);
    for (uint64_t n = 0; n < 300; ++n) {
      const Point a{c.x + offset(random), c.y + offset(random), c.z + offset(random)};
      boxes.emplace_back(EntityId{cluster * 1000 + n}, GridBox::FromCorners(a, {a.x + 0.3, a.y, a.z + 0.1}));
    }
  }
  // A box too large for cells, which every query meets on the overflow list.
  boxes.emplace_back(EntityId{50000}, GridBox{{-50, -50, -50}, {50, 50, 50}});
  SpatialGrid grid;
  grid.cell_size = 0.25;
  grid.Build(boxes);
  std::uniform_real_distribution<double> start(-3.0, 1.0);
  std::uniform_real_distribution<double> extent(0.0, 4.0);
  const auto check_queries = [&] {
    int answered_with_cells = 0;
    for (int q = 0; q < 80; ++q) {
      // Near a cluster, up to 16 x 16 x 4 cells: fewer than the items, so the grid answers from its cells.
      const Point& c = centres[static_cast<size_t>(q) % centres.size()];
      const Point a{c.x + start(random), c.y + start(random), c.z + start(random) / 4};
      const GridBox box{a, {a.x + extent(random), a.y + extent(random), a.z + extent(random) / 4}};
      std::vector<EntityId> found;
      ASSERT_TRUE(grid.Query(box, found)) << q;
      ASSERT_EQ(found, EveryCellOf(grid, box)) << q;
      answered_with_cells += found.size() > 1 ? 1 : 0;
    }
    EXPECT_GT(answered_with_cells, 20);
  };
  check_queries();
  std::vector<EntityId> leaving;
  for (const auto& [id, box] : boxes) {
    if (id.GetValue() % 3 == 0 || id.GetValue() / 1000 == 4) leaving.push_back(id);
  }
  grid.RemoveAll(leaving);
  check_queries();
}

// Boxes too large for cells, registered in no order of their ids and some of them removed, come back in one
// ascending answer with the ids of the cells; an id registered again without a removal, once in a cell and once on
// the overflow list, is given once.
TEST(SpatialGridQuery, LargeBoxesJoinTheCellsIdsInIdOrder) {
  const GridBox large{{-100, -100, -100}, {100, 100, 100}};
  const GridBox small{{0.1, 0.1, 0.1}, {0.2, 0.2, 0.2}};
  SpatialGrid grid;
  for (const uint64_t id : {12, 2, 8, 20, 5, 1}) grid.Insert(EntityId{id}, large);
  for (const uint64_t id : {9, 3, 15, 6, 25, 4}) grid.Insert(EntityId{id}, small);
  grid.Insert(EntityId{4}, large);
  grid.Remove(EntityId{8});
  grid.RemoveAll(std::vector<EntityId>{EntityId{1}, EntityId{30}, EntityId{20}});
  grid.Insert(EntityId{8}, large);

  const std::vector<EntityId> overflow = grid.overflow;
  EXPECT_TRUE(std::ranges::is_sorted(overflow));
  EXPECT_EQ(std::ranges::adjacent_find(overflow), overflow.end());
  std::vector<EntityId> expected;
  for (const uint64_t id : {2, 3, 4, 5, 6, 8, 9, 12, 15, 25}) expected.emplace_back(id);
  std::vector<EntityId> found;
  ASSERT_TRUE(grid.Query(small, found));
  EXPECT_EQ(found, expected);
  EXPECT_EQ(found, EveryCellOf(grid, small));
  // Away from the small boxes' cell only the large boxes are met.
  ASSERT_TRUE(grid.Query(GridBox{{5, 5, 5}, {5.5, 5.5, 5.5}}, found));
  EXPECT_EQ(found, overflow);
}

// A small grid of the latest ids of a large model (a copy's own items, a new definition's) spans the pages of its
// ids alone, wherever they lie, and ids arriving below or above its pages later are found as any others.
TEST(GridItemBlocks, ASmallGridOfHighIdsSpansItsOwnPages) {
  constexpr uint64_t kHigh = uint64_t{1} << 36;
  GridItemBlocks blocks;
  std::vector<EntityId> ids;
  for (uint64_t n = 0; n < 60; ++n) ids.push_back(EntityId{kHigh + 3 * n});
  blocks.ClaimAll(ids);
  for (const EntityId id : ids) blocks.Claimed(id) = CellRange{.i0 = static_cast<int64_t>(id.GetValue() % 97)};
  EXPECT_EQ(blocks.PagesSpanned(), 1U);

  const std::vector<std::pair<EntityId, int64_t>> later = {
      {EntityId{kHigh - 5000}, -1}, {EntityId{kHigh + 9000}, -2}, {EntityId{kHigh - 70000}, -3}};
  for (const auto& [id, mark] : later) blocks.Set(id, CellRange{.i0 = mark});
  EXPECT_EQ(blocks.Size(), ids.size() + later.size());
  for (const EntityId id : ids) {
    ASSERT_NE(blocks.Find(id), nullptr) << id.GetValue();
    EXPECT_EQ(blocks.Find(id)->i0, static_cast<int64_t>(id.GetValue() % 97));
  }
  for (const auto& [id, mark] : later) {
    ASSERT_NE(blocks.Find(id), nullptr) << id.GetValue();
    EXPECT_EQ(blocks.Find(id)->i0, mark);
  }
  for (const EntityId absent :
       {EntityId{kHigh - 69999}, EntityId{kHigh + 1}, EntityId{kHigh - 1}, EntityId{kHigh * 2}}) {
    EXPECT_EQ(blocks.Find(absent), nullptr) << absent.GetValue();
    EXPECT_FALSE(blocks.Erase(absent)) << absent.GetValue();
  }
  EXPECT_TRUE(blocks.Erase(EntityId{kHigh - 70000}));
  EXPECT_EQ(blocks.Find(EntityId{kHigh - 70000}), nullptr);
  EXPECT_FALSE(blocks.Erase(EntityId{kHigh - 70000}));
  EXPECT_EQ(blocks.Size(), ids.size() + later.size() - 1);
}

}  // namespace
}  // namespace model::detail
