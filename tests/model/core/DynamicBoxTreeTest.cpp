// Tests of the changing box set: every query answers as a scan of the live items would, through carries,
// dead slots and compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "core/detail/DynamicBoxTree.h"
#include "foundation/geometry/SearchBox.h"

namespace model::test {
namespace {

using Box = cgmath::BBox3<double>;
using detail::DynamicBoxTree;

// The low corner lies within 0 to 100 on each axis and the extent within 0 to 6, so min does not
// exceed max and a query often meets few items or none.
Box RandomBox(std::mt19937_64& random) {
  std::uniform_real_distribution<double> place(0.0, 100.0);
  std::uniform_real_distribution<double> extent(0.0, 6.0);
  const cgmath::Point3<double> low{place(random), place(random), place(random)};
  return {low, low + cgmath::Vector3<double>{extent(random), extent(random), extent(random)}};
}

// The map iterates by ascending id, so this list is sorted. It is compared with the tree's answer
// as a whole, which makes ascending order part of what the tree must deliver.
std::vector<EntityId> ScanOverlapping(const std::map<EntityId, Box>& items, const Box& query) {
  std::vector<EntityId> found;
  for (const auto& [id, box] : items) {
    if (geometry::SearchBoxesOverlap(box, query)) found.push_back(id);
  }
  return found;
}

// Draws its queries from the caller's generator, so the number of probes here also shapes the
// items drawn later. A size mismatch leaves this function at once, but the calling test goes on.
void ExpectSameAnswers(const DynamicBoxTree& tree, const std::map<EntityId, Box>& items, std::mt19937_64& random) {
  ASSERT_EQ(tree.Size(), items.size());
  for (int probe = 0; probe < 8; ++probe) {
    const Box query = RandomBox(random);
    const auto overlaps = [&](const Box& box) { return geometry::SearchBoxesOverlap(box, query); };
    EXPECT_EQ(tree.Collect(overlaps), ScanOverlapping(items, query));
    // A finer item test than the node test sees each item's own id and box.
    std::vector<EntityId> even = ScanOverlapping(items, query);
    std::erase_if(even, [](EntityId id) { return id.GetValue() % 2 != 0; });
    // items.at throws for an id that is not live, so an erased even item offered by the tree fails
    // the test instead of passing unnoticed. The box comparison catches an item paired with
    // another one's box.
    const auto keeps_even = [&](EntityId id, const Box& box) {
      return id.GetValue() % 2 == 0 && box == items.at(id) && overlaps(box);
    };
    EXPECT_EQ(tree.CollectWhere(overlaps, keeps_even), even);
    EXPECT_EQ(tree.LowestWhere([&](const Box& bounds, uint8_t) { return overlaps(bounds); }, keeps_even),
              even.empty() ? std::nullopt : std::optional(even.front()));
    // Zero must give an empty list. A count above the number of matches must give all of them:
    // matches 2 and 8 with a count of 3 give 2, 8, and min keeps the expected range inside the
    // vector.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{50}}) {
      std::vector<EntityId> lowest;
      for (const DynamicBoxTree::Item& item :
           tree.LowestFewWhere([&](const Box&bounds, uint8_t) { return overlaps(bounds); }, keeps_even, count)) {
        EXPECT_EQ(item.box, items.at(item.id));
        lowest.push_back(item.id);
      }
      EXPECT_EQ(lowest, std::vector(even.begin(), even.begin() + std::ptrdiff_t(std::min(count, even.size()))));
    }
  }
  // Accepting all boxes shows the whole content, so a dead slot that still answers or a lost live
  // item appears here even when the random queries miss it.
  std::vector<EntityId> all;
  for (const auto& [id, box] : items) all.push_back(id);
  EXPECT_EQ(tree.Collect([](const Box&) { return true; }), all);
}

TEST(DynamicBoxTreeTest, AnswersAsAScanWhileItemsComeAndGo) {
  struct Phase {
    const char* name;
    int steps;
    double insert_share;  // of the steps; the rest erase a live item (or an absent one when none is live)
  };
  // Expected live counts: 700 after the first phase and about 700 after the mixed one; then some
  // 618 erasures against 32 insertions leave about 115, and the last phase adds about 240.
  const Phase phases[] = {
      {"growing from empty", 700, 1.0},
      {"mixed", 900, 0.5},
      {"shrinking until dead slots outnumber the living", 650, 0.05},
      {"growing again", 300, 0.9},
  };
  std::mt19937_64 random(17);
  DynamicBoxTree tree;
  std::map<EntityId, Box> items;
  uint64_t next_id = 0;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    for (int step = 0; step < phase.steps; ++step) {
      // An empty set forces an insertion, which keeps items.size() - 1 below from wrapping around
      // to a huge range.
      if (std::bernoulli_distribution(phase.insert_share)(random) || items.empty()) {
        const EntityId id(next_id++);
        const Box box = RandomBox(random);
        tree.Insert(id, box);
        items[id] = box;
      } else {
        auto victim = items.begin();
        std::advance(victim, std::uniform_int_distribution<size_t>(0, items.size() - 1)(random));
        EXPECT_TRUE(tree.Contains(victim->first));
        tree.Erase(victim->first);
        EXPECT_FALSE(tree.Contains(victim->first));
        // Comes after the tree calls, since they read the id through victim, which this erasure
        // invalidates.
        items.erase(victim);
        tree.Erase(EntityId(next_id + 5));  // absent: ignored
      }
      if (step % 25 == 0) ExpectSameAnswers(tree, items, random);
    }
    ExpectSameAnswers(tree, items, random);
  }
}

// Segments along x with a few along y among them: a search for the lowest segment that spreads along y passes over
// every node whose boxes all lie along x, and still answers as a scan.
TEST(DynamicBoxTreeTest, LowestWhereSkipsNodesByTheAxesTheirBoxesSpread) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> place(0.0, 100.0);
  const auto segment = [&](bool along_y) {
    const cgmath::Point3<double> low{place(random), place(random), 0.0};
    return Box{low, low + cgmath::Vector3<double>{along_y ? 0.0 : 1.0, along_y ? 1.0 : 0.0, 0.0}};
  };
  const auto spreads_along_y = [](const Box& box) { return (DynamicBoxTree::ExtentAxes(box) & 2) != 0; };
  // The value 1 marks spread along x and 2 spread along y. A node spreading along x alone gives 1
  // & ~1 = 0 and is skipped, while one holding a y segment has 2 set and is entered.
  const auto enters = [](const Box&, uint8_t extent_axes) { return (extent_axes & ~uint8_t{1}) != 0; };

  DynamicBoxTree tree;
  std::map<EntityId, Box> items;
  for (uint64_t k = 0; k < 3000; ++k) {
    const Box box = segment(false);
    tree.Insert(EntityId(k), box);
    items[EntityId(k)] = box;
  }
  // Counts the item tests. At first all segments lie along x, so no item behind a refused node may
  // add to it.
  int asked = 0;
  const auto keeps = [&](EntityId, const Box& box) {
    ++asked;
    return spreads_along_y(box);
  };
  EXPECT_EQ(tree.LowestWhere(enters, keeps), std::nullopt);
  EXPECT_LE(asked, 32) << "only the latest, unsorted insertions may be asked";

  // The ids go in out of order, so the search must pick 1700 by its id and not by its place among
  // the insertions.
  for (const uint64_t k : {2400, 1700, 2900}) {
    tree.Erase(EntityId(k));
    const Box box = segment(true);
    tree.Insert(EntityId(k), box);
    items[EntityId(k)] = box;
  }
  for (int k = 0; k < 64; ++k) tree.Insert(EntityId(5000 + k), segment(false));  // carries the three into trees
  EXPECT_EQ(tree.LowestWhere(enters, keeps), EntityId(1700));
  tree.Erase(EntityId(1700));
  EXPECT_EQ(tree.LowestWhere(enters, keeps), EntityId(2400));
}

TEST(DynamicBoxTreeTest, AssignReplacesTheContent) {
  DynamicBoxTree tree;
  tree.Insert(EntityId(90), Box{{0, 0, 0}, {1, 1, 1}});
  // Ids and boxes pair up by position: 3 gets the unit box and 1 the far one. They are passed
  // unsorted, yet Collect must return 1 before 3.
  tree.Assign({EntityId(3), EntityId(1)}, {Box{{0, 0, 0}, {1, 1, 1}}, Box{{5, 5, 5}, {6, 6, 6}}});
  EXPECT_FALSE(tree.Contains(EntityId(90)));
  EXPECT_EQ(tree.Collect([](const Box&) { return true; }), (std::vector<EntityId>{EntityId(1), EntityId(3)}));
  // Touching counts as overlapping.
  const Box touching{{1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(tree.Collect([&](const Box& box) { return geometry::SearchBoxesOverlap(box, touching); }),
            std::vector<EntityId>{EntityId(3)});
}

}  // namespace
}  // namespace model::test
