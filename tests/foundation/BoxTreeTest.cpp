// Tests of the static box tree: its layout after a build and its overlap queries against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "foundation/geometry/BoxTree.h"
#include "foundation/geometry/SearchBox.h"

namespace geometry {
namespace {

using ItemBox = cgmath::BBox3<double>;
using ItemPoint = cgmath::Point3<double>;

constexpr double kTreeNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kTreeInf = std::numeric_limits<double>::infinity();

ItemBox TreeCubeAround(const ItemPoint& centre, double half_size) {
  return {{centre.x - half_size, centre.y - half_size, centre.z - half_size},
          {centre.x + half_size, centre.y + half_size, centre.z + half_size}};
}

// The answer a tree must give, by testing every item: the query grown by twice the tolerance with its axes put in
// order, then closed overlap where a comparison with a NaN never separates.
std::vector<size_t> ScanOverlaps(const std::vector<ItemBox>& boxes, const ItemBox& box, double tolerance) {
  const auto ordered = [&](double low, double high) {
    low -= 2 * tolerance;
    high += 2 * tolerance;
    return high < low ? std::pair{high, low} : std::pair{low, high};
  };
  const auto [x0, x1] = ordered(box.min.x, box.max.x);
  const auto [y0, y1] = ordered(box.min.y, box.max.y);
  const auto [z0, z1] = ordered(box.min.z, box.max.z);
  std::vector<size_t> found;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ItemBox& b = boxes[i];
    const bool apart = x0 > b.max.x || b.min.x > x1 || y0 > b.max.y || b.min.y > y1 || z0 > b.max.z || b.min.z > z1;
    if (!apart) found.push_back(i);
  }
  return found;
}

bool NodeBoundsEnclose(const ItemBox& bounds, const ItemPoint& point) {
  const auto holds = [](double low, double high, double v) {
    return std::isnan(low) || std::isnan(high) || (low <= v && v <= high) || std::isnan(v);
  };
  return holds(bounds.min.x, bounds.max.x, point.x) && holds(bounds.min.y, bounds.max.y, point.y) &&
         holds(bounds.min.z, bounds.max.z, point.z);
}

// Walks the subtree at `index`, which must cover [first, last) and sit where pre-order puts it, and checks the
// layout that other descents rely on. Returns the number of nodes in the subtree.
size_t ExpectSubtreeLayout(const BoxTree& tree, size_t index, size_t first, size_t last, std::vector<int>& seen) {
  const BoxTree::Node& node = tree.nodes.at(index);
  EXPECT_EQ(node.first, first);
  EXPECT_EQ(node.last, last);
  for (size_t k = first; k < last; ++k) {
    const ItemBox& item = tree.boxes.at(tree.order.at(k));
    EXPECT_TRUE(NodeBoundsEnclose(node.bounds, item.min) && NodeBoundsEnclose(node.bounds, item.max))
        << "node " << index;
  }
  if (last - first <= BoxTree::kLeafSize) {
    EXPECT_EQ(node.left, 0u) << "node " << index;
    EXPECT_EQ(node.right, 0u) << "node " << index;
    for (size_t k = first; k < last; ++k) ++seen.at(tree.order[k]);
    return 1;
  }
  const size_t mid = first + (last - first) / 2;
  EXPECT_EQ(node.left, index + 1);
  const size_t left_count = ExpectSubtreeLayout(tree, index + 1, first, mid, seen);
  EXPECT_EQ(node.right, index + 1 + left_count);
  return 1 + left_count + ExpectSubtreeLayout(tree, index + 1 + left_count, mid, last, seen);
}

void ExpectTreeLayout(const BoxTree& tree) {
  ASSERT_EQ(tree.order.size(), tree.boxes.size());
  if (tree.boxes.empty()) {
    EXPECT_TRUE(tree.nodes.empty());
    return;
  }
  std::vector<int> seen(tree.boxes.size(), 0);
  EXPECT_EQ(ExpectSubtreeLayout(tree, 0, 0, tree.boxes.size(), seen), tree.nodes.size());
  EXPECT_EQ(std::ranges::count(seen, 1), static_cast<ptrdiff_t>(seen.size())) << "every item in exactly one leaf";
}

std::vector<size_t> AllTreeItems(size_t count) {
  std::vector<size_t> items(count);
  std::iota(items.begin(), items.end(), size_t{0});
  return items;
}

// Boxes scattered over [0, 100]^3, a fifth of them flat on one axis and a tenth of them single points.
std::vector<ItemBox> ScatteredTreeBoxes(size_t count, std::mt19937_64& random) {
  std::uniform_real_distribution<double> place(0.0, 100.0);
  std::uniform_real_distribution<double> size(0.0, 5.0);
  std::uniform_int_distribution<int> kind(0, 9);
  std::vector<ItemBox> boxes;
  for (size_t i = 0; i < count; ++i) {
    const ItemPoint low{place(random), place(random), place(random)};
    ItemPoint high{low.x + size(random), low.y + size(random), low.z + size(random)};
    const int k = kind(random);
    if (k == 0) high = low;
    if (k == 1) high.x = low.x;
    if (k == 2) high.z = low.z;
    boxes.push_back({low, high});
  }
  return boxes;
}

TEST(BoxTreeTest, AnEmptyListBuildsATreeThatFindsNothing) {
  BoxTree tree;
  tree.Build({});
  ExpectTreeLayout(tree);
  EXPECT_TRUE(tree.Query({{-kTreeInf, -kTreeInf, -kTreeInf}, {kTreeInf, kTreeInf, kTreeInf}}).empty());
  EXPECT_TRUE(tree.Query({{kTreeNan, 0, 0}, {kTreeNan, 0, 0}}, 1.0).empty());
}

TEST(BoxTreeTest, LeavesHoldUpToEightItemsAndInnerNodesSplitAtTheMiddle) {
  std::mt19937_64 random(7);
  for (const size_t count : {1, 2, 8, 9, 16, 17, 100, 1000}) {
    SCOPED_TRACE(count);
    BoxTree tree;
    tree.Build(ScatteredTreeBoxes(count, random));
    ExpectTreeLayout(tree);
    EXPECT_EQ(tree.Query(TreeCubeAround({50, 50, 50}, 60)), AllTreeItems(count));
  }

  BoxTree nine;
  nine.Build(ScatteredTreeBoxes(9, random));
  ASSERT_EQ(nine.nodes.size(), 3u);
  EXPECT_EQ(nine.nodes[1].last - nine.nodes[1].first, 4u);
  EXPECT_EQ(nine.nodes[2].last - nine.nodes[2].first, 5u);
}

// Large lists build their subtrees side by side; the layout and the answers must be those of one thread.
TEST(BoxTreeTest, ALargeTreeBuiltInPartsKeepsThePreOrderLayout) {
  std::mt19937_64 random(11);
  const std::vector<ItemBox> boxes = ScatteredTreeBoxes(70'001, random);
  BoxTree tree;
  tree.Build(boxes);
  ExpectTreeLayout(tree);
  std::uniform_real_distribution<double> place(0.0, 100.0);
  for (int q = 0; q < 20; ++q) {
    const ItemPoint low{place(random), place(random), place(random)};
    const ItemBox query{low, {low.x + 3, low.y + 3, low.z + 3}};
    ASSERT_EQ(tree.Query(query), ScanOverlaps(boxes, query, 0.0)) << "query " << q;
  }
}

// The item order of one thread splitting a list of plain item indices, each split selecting by centres looked up
// through the indices: what a tree built in parallel over its own copies of the centres must match item for item.
void SplitIndicesOnOneThread(const std::vector<ItemBox>& boxes, std::vector<size_t>& order, size_t first, size_t last) {
  if (last - first <= BoxTree::kLeafSize) return;
  const auto centre = [&](size_t item, int axis) {
    const ItemBox& box = boxes[item];
    return axis == 0   ? (box.min.x + box.max.x) / 2
           : axis == 1 ? (box.min.y + box.max.y) / 2
                       : (box.min.z + box.max.z) / 2;
  };
  std::array<double, 3> low{kTreeInf, kTreeInf, kTreeInf};
  std::array<double, 3> high{-kTreeInf, -kTreeInf, -kTreeInf};
  for (size_t k = first; k < last; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], centre(order[k], axis));
      high[axis] = std::max(high[axis], centre(order[k], axis));
    }
  }
  const double ex = high[0] - low[0];
  const double ey = high[1] - low[1];
  const double ez = high[2] - low[2];
  const int axis = ex > ey ? (ex > ez ? 0 : 2) : (ey > ez ? 1 : 2);
  const size_t mid = first + (last - first) / 2;
  const auto at = [&](size_t k) { return order.begin() + static_cast<ptrdiff_t>(k); };
  std::nth_element(at(first), at(mid), at(last), [&](size_t a, size_t b) {
    const double ca = centre(a, axis);
    const double cb = centre(b, axis);
    return std::isnan(cb) ? !std::isnan(ca) : ca < cb;
  });
  SplitIndicesOnOneThread(boxes, order, first, mid);
  SplitIndicesOnOneThread(boxes, order, mid, last);
}

// Large lists split their halves side by side over copies of the centres kept in tree order; the item order must
// be the one a single thread selecting over plain indices gives, ties and empty boxes among them, since callers
// keep data by slot.
TEST(BoxTreeTest, ALargeTreeOrdersItsItemsAsOneThreadSplittingPlainIndices) {
  std::mt19937_64 random(5);
  std::vector<ItemBox> boxes = ScatteredTreeBoxes(300'007, random);
  // Runs of equal centres and empty boxes, whose centres are NaN.
  for (size_t i = 0; i < boxes.size(); i += 7) boxes[i] = TreeCubeAround({50, 50, 50}, 1);
  for (size_t i = 3; i < boxes.size(); i += 101) boxes[i] = ItemBox::Empty();
  BoxTree tree;
  tree.Build(boxes);
  ExpectTreeLayout(tree);
  std::vector<size_t> order = AllTreeItems(boxes.size());
  SplitIndicesOnOneThread(boxes, order, 0, order.size());
  EXPECT_EQ(tree.order, order);
}

TEST(BoxTreeTest, SplitsAlongTheAxisWhereTheCentresSpreadWidest) {
  // Nine unit cubes at centres(i), i = 0 .. 8. The three sequences i, 5i mod 9 and 7i mod 9 each hold 0 .. 8 but
  // put different items among their four smallest, so only a split along the expected axis orders the halves.
  const auto a = [](int i) { return double(i); };
  const auto b = [](int i) { return double(5 * i % 9); };
  const auto c = [](int i) { return double(7 * i % 9); };
  struct Row {
    const char* name;
    std::function<ItemPoint(int)> centre;
    int axis;
  };
  const std::vector<Row> rows = {
      {"x widest",
       [&](int i) {
         return ItemPoint{2 * a(i), b(i), c(i)};
       },
       0},
      {"y widest",
       [&](int i) {
         return ItemPoint{c(i), 2 * a(i), b(i)};
       },
       1},
      {"z widest",
       [&](int i) {
         return ItemPoint{b(i), c(i), 2 * a(i)};
       },
       2},
      {"x ties z, y narrower",
       [&](int i) {
         return ItemPoint{a(i), 0, b(i)};
       },
       2},
      {"x ties y, z narrower",
       [&](int i) {
         return ItemPoint{a(i), b(i), 0};
       },
       1},
      {"all three tie",
       [&](int i) {
         return ItemPoint{a(i), b(i), c(i)};
       },
       2},
  };
  const auto along = [](const ItemPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<ItemBox> boxes;
    for (int i = 0; i < 9; ++i) boxes.push_back(TreeCubeAround(row.centre(i), 0.5));
    BoxTree tree;
    tree.Build(boxes);
    ASSERT_EQ(tree.nodes.size(), 3u);
    double left_highest = -kTreeInf;
    double right_lowest = kTreeInf;
    for (size_t k = 0; k < 4; ++k)
      left_highest = std::max(left_highest, along(row.centre(int(tree.order[k])), row.axis));
    for (size_t k = 4; k < 9; ++k)
      right_lowest = std::min(right_lowest, along(row.centre(int(tree.order[k])), row.axis));
    EXPECT_LT(left_highest, right_lowest);
  }
}

TEST(BoxTreeTest, EqualCentresStillSplitAtTheMiddle) {
  const std::vector<ItemBox> boxes(20, TreeCubeAround({1, 2, 3}, 1));
  BoxTree tree;
  tree.Build(boxes);
  ExpectTreeLayout(tree);
  EXPECT_EQ(tree.nodes.size(), 7u);
  EXPECT_EQ(tree.Query(TreeCubeAround({1, 2, 3}, 0)), AllTreeItems(20));
}

TEST(BoxTreeTest, QueriesAreClosedAndGrowByTwiceTheTolerance) {
  // The unit cube, a point and a flat square, far enough apart to be told apart.
  const std::vector<ItemBox> boxes = {{{0, 0, 0}, {1, 1, 1}}, {{5, 5, 5}, {5, 5, 5}}, {{10, 0, 0}, {11, 1, 0}}};
  BoxTree tree;
  tree.Build(boxes);
  const double above_one = std::nextafter(1.0, 2.0);
  struct Row {
    const char* name;
    ItemBox query;
    double tolerance;
    std::vector<size_t> found;
  };
  const std::vector<Row> rows = {
      {"touching the cube's face", {{1, 0, 0}, {2, 1, 1}}, 0, {0}},
      {"touching the cube's corner", {{1, 1, 1}, {2, 2, 2}}, 0, {0}},
      {"one step past the cube", {{above_one, 0, 0}, {2, 1, 1}}, 0, {}},
      {"1.9e-9 away with tolerance 1e-9", {{1 + 1.9e-9, 0, 0}, {2, 1, 1}}, 1e-9, {0}},
      {"2.1e-9 away with tolerance 1e-9", {{1 + 2.1e-9, 0, 0}, {2, 1, 1}}, 1e-9, {}},
      {"containing the point", {{4, 4, 4}, {6, 6, 6}}, 0, {1}},
      {"the point itself", {{5, 5, 5}, {5, 5, 5}}, 0, {1}},
      {"touching the point", {{5, 5, 5}, {6, 6, 6}}, 0, {1}},
      {"across the flat square", {{10.5, 0.5, -1}, {10.5, 0.5, 1}}, 0, {2}},
      {"touching the flat square from above", {{10, 0, 0}, {11, 1, 1}}, 0, {2}},
      {"over everything", {{-1, -1, -1}, {12, 6, 6}}, 0, {0, 1, 2}},
      {"between the items", {{2, 2, 2}, {4, 4, 4}}, 0, {}},
      // A negative tolerance shrinks the query, which then spans its corners the other way round.
      {"shrunk past itself", {{0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}}, -0.5, {0}},
      {"inverted query box", {{2, 2, 2}, {-1, -1, -1}}, 0, {0}},
      {"the empty box read in order spans everything", ItemBox::Empty(), 0, {0, 1, 2}},
      {"NaN never separates", {{kTreeNan, 0, 0}, {kTreeNan, 1, 1}}, 0, {0, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tree.Query(row.query, row.tolerance), row.found);
    EXPECT_EQ(ScanOverlaps(boxes, row.query, row.tolerance), row.found);
  }
}

TEST(BoxTreeTest, QueriesMatchAScanOfEveryItem) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> place(-10.0, 110.0);
  std::uniform_real_distribution<double> size(0.0, 20.0);
  for (const size_t count : {0, 1, 8, 9, 64, 5000}) {
    SCOPED_TRACE(count);
    const std::vector<ItemBox> boxes = ScatteredTreeBoxes(count, random);
    BoxTree tree;
    tree.Build(boxes);
    for (int q = 0; q < 200; ++q) {
      const ItemPoint low{place(random), place(random), place(random)};
      const ItemBox query{low, {low.x + size(random), low.y + size(random), low.z + size(random)}};
      for (const double tolerance : {0.0, 1e-9, 0.25}) {
        ASSERT_EQ(tree.Query(query, tolerance), ScanOverlaps(boxes, query, tolerance)) << "query " << q;
      }
    }
  }
}

TEST(BoxTreeTest, ItemsWithoutAnExtentOrWithNanAreFoundAsAScanFindsThem) {
  // Odd items among ordinary ones, so that they share leaves and inner nodes with them.
  std::mt19937_64 random(99);
  std::vector<ItemBox> boxes = ScatteredTreeBoxes(200, random);
  boxes[3] = ItemBox::Empty();
  boxes[50] = {{kTreeNan, 20, 20}, {30, 30, 30}};
  boxes[51] = {{20, 20, 20}, {30, kTreeNan, 30}};
  boxes[120] = {{-kTreeInf, 40, 40}, {kTreeInf, 41, 41}};
  boxes[199] = {{kTreeNan, kTreeNan, kTreeNan}, {kTreeNan, kTreeNan, kTreeNan}};
  BoxTree tree;
  tree.Build(boxes);
  ExpectTreeLayout(tree);
  std::uniform_real_distribution<double> place(-10.0, 110.0);
  for (int q = 0; q < 300; ++q) {
    const ItemPoint low{place(random), place(random), place(random)};
    const ItemBox query{low, {low.x + 10, low.y + 10, low.z + 10}};
    ASSERT_EQ(tree.Query(query), ScanOverlaps(boxes, query, 0.0)) << "query " << q;
  }
}

TEST(BoxTreeTest, BuildingAgainReplacesEverything) {
  BoxTree tree;
  std::mt19937_64 random(3);
  tree.Build(ScatteredTreeBoxes(300, random));
  const std::vector<ItemBox> fewer = {{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {3, 1, 1}}};
  tree.Build(fewer);
  EXPECT_EQ(tree.boxes, fewer);
  ExpectTreeLayout(tree);
  EXPECT_EQ(tree.Query(TreeCubeAround({50, 50, 50}, 100)), AllTreeItems(2));
  tree.Build({});
  EXPECT_TRUE(tree.nodes.empty());
  EXPECT_TRUE(tree.Query(TreeCubeAround({50, 50, 50}, 100)).empty());
}

// Items moved far, shrunk to a point, emptied or given a NaN after the build: the refitted nodes must enclose
// them again, so queries answer as a scan of the new boxes does, with the layout untouched.
TEST(BoxTreeTest, RefitAfterChangedItemsAnswersAsAScanOfTheNewBoxes) {
  std::mt19937_64 random(41);
  std::vector<ItemBox> boxes = ScatteredTreeBoxes(3000, random);
  BoxTree tree;
  tree.Build(boxes);
  const std::vector<size_t> order = tree.order;
  const std::vector<std::pair<size_t, ItemBox>> changes = {
      {0, TreeCubeAround({500, -400, 20}, 3)}, {17, TreeCubeAround({50, 50, 50}, 0)},        {1234, ItemBox::Empty()},
      {2000, {{kTreeNan, 1, 1}, {2, 2, 2}}},   {2999, TreeCubeAround({-300, 900, -50}, 40)},
  };
  for (const auto& [item, box] : changes) {
    boxes[item] = box;
    tree.boxes[item] = box;
  }
  tree.Refit();
  EXPECT_EQ(tree.order, order);
  ExpectTreeLayout(tree);
  std::uniform_real_distribution<double> place(-500.0, 1000.0);
  std::uniform_real_distribution<double> size(0.0, 100.0);
  for (int q = 0; q < 300; ++q) {
    const ItemPoint low{place(random), place(random), place(random) / 10};
    const ItemBox query{low, {low.x + size(random), low.y + size(random), low.z + size(random)}};
    ASSERT_EQ(tree.Query(query), ScanOverlaps(boxes, query, 0.0)) << "query " << q;
  }
  for (const auto& [item, box] : changes) {
    if (box == ItemBox::Empty() || std::isnan(box.min.x)) continue;
    EXPECT_TRUE(std::ranges::binary_search(tree.Query(box), item)) << "item " << item;
  }
}

TEST(BoxTreeTest, FindNearReachesBoxesWithinTheRadiusOrARelativeFloor) {
  // A tiny box (diagonal below 1), a box of diagonal 1000 along x and a point box.
  const std::vector<ItemBox> boxes = {{{0, 0, 0}, {0.5, 0, 0}}, {{10, 0, 0}, {1010, 0, 0}}, {{0, 50, 0}, {0, 50, 0}}};
  BoxTree tree;
  tree.Build(boxes);
  struct Row {
    const char* name;
    ItemPoint point;
    double radius;
    std::vector<size_t> found;
  };
  const std::vector<Row> rows = {
      {"on the tiny box's boundary with radius 0", {0.5, 0, 0}, 0, {0}},
      {"0.9e-7 past the tiny box", {0.5 + 0.9e-7, 0, 0}, 0, {0}},
      {"1.1e-7 past the tiny box", {0.5 + 1.1e-7, 0, 0}, 0, {}},
      {"0.9e-4 past the long box", {1010 + 0.9e-4, 0, 0}, 0, {1}},
      {"1.1e-4 past the long box", {1010 + 1.1e-4, 0, 0}, 0, {}},
      {"a radius above the floor", {1010.5, 0, 0}, 0.5, {1}},
      {"the radius is per axis, not a sphere", {0.5 + 0.4, 0.4, 0.4}, 0.5, {0}},
      {"the point box itself", {0, 50, 0}, 0, {2}},
      {"between everything", {5, 20, 0}, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tree.FindNear(row.point, row.radius), row.found);
  }
  BoxTree empty;
  empty.Build({});
  EXPECT_TRUE(empty.FindNear({0, 0, 0}, 1e9).empty());
}

TEST(BoxTreeTest, FindNearTransformedSearchesTheCarriedBoxes) {
  // Unit segments along x from (i, 0, 0); under a quarter turn about z and a shift they lie along y at x = 100.
  std::vector<ItemBox> boxes;
  for (int i = 0; i < 40; ++i) boxes.push_back({{double(i), 0, 0}, {double(i) + 1, 0, 0}});
  BoxTree tree;
  tree.Build(boxes);
  const cgmath::Affine3<double> turn{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {100, 0, 0}};
  EXPECT_EQ(tree.FindNearTransformed({100, 10.5, 0}, 0.1, turn), std::vector<size_t>{10});
  EXPECT_EQ(tree.FindNearTransformed({100, 10, 0}, 0, turn), (std::vector<size_t>{9, 10}));
  EXPECT_TRUE(tree.FindNearTransformed({10.5, 0, 0}, 0.1, turn).empty()) << "not near the untransformed items";
  EXPECT_EQ(tree.FindNearTransformed({10.5, 0, 0}, 0.1, {}), std::vector<size_t>{10});
}

TEST(BoxTreeTest, CarriedBoxesHoldEveryMappedCorner) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  for (int trial = 0; trial < 200; ++trial) {
    const cgmath::Affine3<double> transform{{value(random), value(random), value(random)},
                                            {value(random), value(random), value(random)},
                                            {value(random), value(random), value(random)},
                                            {value(random), value(random), value(random)}};
    const ItemBox local = ItemBox::FromCorners({value(random), value(random), value(random)},
                                               {value(random), value(random), value(random)});
    const ItemBox carried = CarryBox(local, transform);
    for (int corner = 0; corner < 8; ++corner) {
      ASSERT_TRUE(carried.Contains(transform.TransformPoint(local.Corner(corner)))) << "trial " << trial;
    }
  }
}

}  // namespace
}  // namespace geometry
