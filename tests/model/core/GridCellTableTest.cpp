// Tests of the grid's cell table against an ordered map, through growth and the shifting that removal does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "core/detail/GridCellTable.h"

namespace model::detail {
namespace {

using Key = std::tuple<int64_t, int64_t, int64_t>;

// The cell's ids, or nothing when the table has no such cell.
std::optional<std::vector<EntityId>> Find(const GridCellTable& table, const GridCell& cell) {
  const std::span<const EntityId> ids = table.Find(cell, GridCellHash{}(cell));
  if (ids.empty()) return std::nullopt;
  return std::vector<EntityId>(ids.begin(), ids.end());
}

TEST(GridCellTable, HashFollowsTheCellHashFormula) {
  // FNV-1a of the eight bytes of 0 and of 1, least significant byte first.
  EXPECT_EQ(Fnv1a64(0), 0xA8C7F832281A39C5u);
  EXPECT_EQ(Fnv1a64(1), 0x89CD31291D2AEFA4u);
  const GridCell cell{1, -2, 3};
  const uint64_t expected =
      ((Fnv1a64(1) * kGoldenRatio64 ^ Fnv1a64(static_cast<uint64_t>(int64_t{-2}))) * kGoldenRatio64) ^ Fnv1a64(3);
  EXPECT_EQ(GridCellHash{}(cell), expected);
}

// Few distinct cells and many operations, so that probe runs collide, wrap around the table's end and are cut by
// removals in every position.
TEST(GridCellTable, AnswersAsAMapThroughRandomAppendsAndRemovals) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    GridCellTable table;
    std::map<Key, std::vector<EntityId>> expected;
    for (int step = 0; step < 4000 && !testing::Test::HasFailure(); ++step) {
      const GridCell cell{uniform(-2, 2), uniform(-2, 2), uniform(0, 3)};
      const Key key{cell.i, cell.j, cell.k};
      const EntityId id{static_cast<uint64_t>(uniform(0, 5))};
      if (uniform(0, 2) != 0) {
        table.Append(cell, id);
        expected[key].push_back(id);
      } else {
        table.Remove(cell, id);
        if (const auto it = expected.find(key); it != expected.end()) {
          std::erase(it->second, id);
          if (it->second.empty()) expected.erase(it);
        }
      }
      ASSERT_EQ(table.Size(), expected.size()) << "step " << step;
      // The cells span the coarse blocks -1 and 0 along i and j: each records exactly the cells holding ids.
      for (int64_t ci = -1; ci <= 0; ++ci) {
        for (int64_t cj = -1; cj <= 0; ++cj) {
          GridCellTable::CoarseCells expected_bits{};
          for (const auto& [held_key, ids] : expected) {
            const GridCell held_cell{std::get<0>(held_key), std::get<1>(held_key), std::get<2>(held_key)};
            if (GridCellTable::CoarseOf(held_cell) != GridCell{ci, cj, 0}) continue;
            const uint32_t bit = GridCellTable::CellBit(held_cell);
            expected_bits[bit / 64] |= uint64_t{1} << (bit % 64);
          }
          const GridCellTable::CoarseCells* held = table.CoarseCellsHoldingIds({ci, cj, 0});
          const bool any = std::ranges::any_of(expected_bits, [](uint64_t word) { return word != 0; });
          ASSERT_EQ(held != nullptr, any) << "step " << step << " coarse " << ci << " " << cj;
          if (held != nullptr) {
            ASSERT_EQ(*held, expected_bits) << "step " << step;
          }
        }
      }
      for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
          for (int k = 0; k <= 3; ++k) {
            const auto it = expected.find({i, j, k});
            const std::optional<std::vector<EntityId>> ids = Find(table, {i, j, k});
            if (it == expected.end()) {
              ASSERT_FALSE(ids) << "step " << step << " cell " << i << " " << j << " " << k;
            } else {
              ASSERT_TRUE(ids) << "step " << step << " cell " << i << " " << j << " " << k;
              ASSERT_EQ(*ids, it->second) << "step " << step;
            }
          }
        }
      }
    }
  }
}

// A cell whose lookup starts at `home` in a table of 16 slots; `skip` picks another such cell.
GridCell CellWithHome(uint64_t home, int skip) {
  for (int64_t i = 0;; ++i) {
    if (GridCellTable::HomeSlot(GridCellHash{}({i, 0, 0}), 16) == home && skip-- == 0) return {i, 0, 0};
  }
}

// Probe runs that wrap around the end of a 16-slot table, cut by one removal: what lies behind the hole moves
// back into it unless that would put it before its home slot.
TEST(GridCellTable, RemovalInsideARunThatWrapsAround) {
  struct Case {
    const char* name;
    std::vector<uint64_t> homes;  // appended in this order, each taking the first free slot from its home
    size_t removed;
  };
  const Case cases[] = {
      {"wrapped entry moves back over the end", {15, 15, 15}, 0},
      {"entries at their homes stay", {14, 15, 0}, 0},
      {"entry with a later home stays, one behind it moves", {14, 0, 14}, 0},
      {"last of a wrapped run", {15, 15, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridCellTable table;
    std::vector<GridCell> cells;
    for (size_t n = 0; n < c.homes.size(); ++n) {
      const int skip = static_cast<int>(std::count(c.homes.begin(), c.homes.begin() + n, c.homes[n]));
      cells.push_back(CellWithHome(c.homes[n], skip));
      table.Append(cells.back(), EntityId{n});
    }
    table.Remove(cells[c.removed], EntityId{c.removed});
    for (size_t n = 0; n < cells.size(); ++n) {
      const std::optional<std::vector<EntityId>> ids = Find(table, cells[n]);
      if (n == c.removed) {
        EXPECT_FALSE(ids);
      } else {
        ASSERT_TRUE(ids) << n;
        EXPECT_EQ(*ids, std::vector<EntityId>{EntityId{n}});
      }
    }
  }
}

TEST(GridCellTable, EmptyTableAndReserve) {
  GridCellTable table;
  EXPECT_FALSE(Find(table, {0, 0, 0}));
  table.Remove({0, 0, 0}, EntityId{1});
  EXPECT_EQ(table.Size(), 0u);
  table.Reserve(1000);
  EXPECT_FALSE(Find(table, {0, 0, 0}));
  table.Append({0, 0, 0}, EntityId{1});
  table.Append({0, 0, 0}, EntityId{1});
  EXPECT_EQ(*Find(table, {0, 0, 0}), (std::vector<EntityId>{EntityId{1}, EntityId{1}}));
  // Every occurrence goes, and the cell with it.
  table.Remove({0, 0, 0}, EntityId{1});
  EXPECT_FALSE(Find(table, {0, 0, 0}));
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
}  // namespace model::detail
