// Tests of the order of point-pick results and of the merge sort that applies it despite its depth tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "QueryFixtures.h"
#include "detail/MergeSort.h"
#include "detail/PickOrder.h"
#include "model/Edge.h"

namespace viewport::test {
namespace {

// Three loose edges at the root and one inside a group, to give results distinct paths.
struct PickPaths {
  model::Model model;
  // In the order of the root's edges; the last ordering rule below relies on the first having a
  // smaller id sequence than the second.
  std::vector<model::InstancePath> root_edges;
  model::InstancePath grouped_edge;
};

PickPaths BuildPickPaths() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  for (int i = 0; i < 3; ++i) AddLooseEdge(builder, root, {double(i), 0, 0}, {double(i), 1, 0});
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  AddLooseEdge(builder, inner.GetEntities(), {0, 0, 0}, {1, 0, 0});
  builder.AddGroup(root, "group", inner, {}, std::nullopt, false);
  model::Model model = BuildModel(builder);
  const model::InstancePath root_path = *model::InstancePath::Root(model);
  std::vector<model::InstancePath> root_edges;
  for (const model::Edge& edge : model.GetRootEntities().GetEdges()) root_edges.push_back(*root_path.AttachLeaf(edge));
  // The group is added to the root after the loose edges, so it is the last element there.
  const model::DrawingElement group = model.GetRootEntities().GetElements().back();
  const model::InstancePath group_path = *root_path.Append(group);
  // This path has one step, the group, before its leaf, whereas the root edges have a leaf and no
  // steps.
  model::InstancePath grouped = *group_path.AttachLeaf(group_path.GetEntities().GetEdges().front());
  return {std::move(model), std::move(root_edges), std::move(grouped)};
}

// With its flags false and screen distance 0, the result stands for a plain face hit; tests raise
// flags such as near_hit, visible or label_hit to make other kinds.
PickResult ResultAt(const model::InstancePath& path, double depth) {
  return PickResult{path, depth, 0.0f, false, false, {}, false, 0, false};
}

TEST(PickOrderTest, EachRuleDecidesOnlyWhereTheEarlierOnesTie) {
  const PickPaths paths = BuildPickPaths();
  const model::InstancePath& a = paths.root_edges[0];
  const model::InstancePath& b = paths.root_edges[1];
  PickResult face_near = ResultAt(a, 1.0);
  PickResult edge_far = ResultAt(b, 5.0);
  edge_far.near_hit = true;
  edge_far.visible = true;
  edge_far.screen_distance = 3;

  struct Row {
    const char* name;
    PickResult first;
    PickResult second;
  };
  std::vector<Row> rows;
  {
    // The label lies deeper (9 against 5) and is neither a near hit nor visible, so only the label
    // rule can put it first.
    PickResult label = ResultAt(b, 9), plain = edge_far;
    label.label_hit = true;
    rows.push_back({"a label before a visible edge", label, plain});
    PickResult later = label, earlier = label;
    later.path = a;
    later.label_order = 4;
    earlier.label_order = 2;
    rows.push_back({"the later annotation's label first", later, earlier});
  }
  // The edge has depth 5 and the face depth 1, so a visible near hit must be ranked before depth
  // is looked at.
  rows.push_back({"a visible edge before a nearer face", edge_far, face_near});
  {
    PickResult closer = edge_far;
    closer.path = a;
    closer.screen_distance = 1;
    // Screen distance 1 against 3 favours this hit while depth 7 against 5 speaks against it,
    // which shows that distance is compared first.
    closer.depth = 7;
    rows.push_back({"visible hits by screen distance before depth", closer, edge_far});
  }
  {
    // The depths differ by 2e-9, more than the tolerance of 1e-9, so depth decides although the
    // farther result has the smaller id.
    PickResult hidden_near = ResultAt(b, 2), hidden_far = ResultAt(a, 2 + 2e-9);
    hidden_near.near_hit = hidden_far.near_hit = true;
    rows.push_back({"hidden hits by depth beyond the tolerance", hidden_near, hidden_far});
    // Only 0.5e-9 separates this depth from hidden_near's, so the depths count as equal and the
    // near hit flag decides.
    PickResult face_same = ResultAt(a, 2 + 0.5e-9);
    rows.push_back({"a near hit before a face at the same depth", hidden_near, face_same});
  }
  // The grouped result is nearer by 0.5e-9, which is within the tolerance, so depth ties and the
  // context rule prevails.
  rows.push_back(
      {"a face of the active context before a grouped face", ResultAt(b, 1 + 0.5e-9), ResultAt(paths.grouped_edge, 1)});
  {
    // The guide takes path a, which would win on id, so the guide rule has to come before the id
    // rule.
    PickResult edge = ResultAt(b, 1), guide = ResultAt(a, 1);
    edge.near_hit = guide.near_hit = true;
    guide.is_guide = true;
    rows.push_back({"a guide after anything else alike", edge, guide});
  }
  rows.push_back({"finally the smaller id sequence", ResultAt(a, 1), ResultAt(b, 1)});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both directions are checked, because a comparison that answered true both ways would pass
    // the first check alone.
    EXPECT_TRUE(detail::PickResultLess(0, row.first, row.second));
    EXPECT_FALSE(detail::PickResultLess(0, row.second, row.first));
  }
}

TEST(PickOrderTest, ChainsOfDepthsWithinTheToleranceSortWithinTheirRange) {
  // Each chain depth is within 1e-9 of the next, so the order is intransitive along the chain; the ties below the
  // depth rule go by id against the direction of depth, so the comparison disagrees with itself as much as it can.
  // Results far behind the chain must still all come after it.
  const PickPaths paths = BuildPickPaths();
  std::mt19937 random(5);
  for (const size_t count : {2u, 3u, 17u, 64u, 257u}) {
    SCOPED_TRACE(count);
    std::vector<PickResult> results;
    for (size_t i = 0; i < count; ++i) {
      // Ids fall as depth rises, which makes cycles. Depths 0, 0.6e-9 and 1.2e-9 belong to edges
      // 2, 1 and 0: each neighbouring pair ties on depth and puts the later one first by id, yet
      // the first and third are 1.2e-9 apart, so depth puts the first before the third.
      results.push_back(ResultAt(paths.root_edges[2 - i % 3], 0.6e-9 * double(i)));
      results.back().screen_distance = float(i % 5);
      // The second group starts at depth 1, while the longest chain ends near 1.5e-7, so 0.5
      // separates the two groups cleanly.
      results.push_back(ResultAt(paths.root_edges[i % 3], 1.0 + 0.6e-9 * double(i)));
    }
    for (int shuffle = 0; shuffle < 20; ++shuffle) {
      std::ranges::shuffle(results, random);
      std::vector<PickResult> sorted = results;
      detail::SortPickResults(sorted, 0);
      std::vector<double> before, after;
      for (const PickResult& r : results) before.push_back(r.depth);
      for (const PickResult& r : sorted) after.push_back(r.depth);
      std::ranges::sort(before);
      // This has to run before the depths are sorted below, which would destroy the order being
      // tested.
      EXPECT_TRUE(std::ranges::is_partitioned(after, [](double depth) { return depth < 0.5; }));
      std::ranges::sort(after);
      EXPECT_EQ(before, after) << "the sort keeps every result once";
    }
  }
}

TEST(MergeSortTest, AnyComparisonKeepsEveryElementAndEqualOnesInOrder) {
  std::mt19937 random(17);
  std::bernoulli_distribution coin;
  for (const size_t count : {0u, 1u, 2u, 5u, 33u, 100u}) {
    SCOPED_TRACE(count);
    std::vector<int> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = int(i);
    std::vector<int> sorted = values;
    // The answers are random and may contradict each other. std::sort would have undefined
    // behaviour with such a comparison; this sort must still return each element once, in whatever
    // order.
    detail::StableMergeSort(sorted, [&](int, int) { return coin(random); });
    std::ranges::sort(sorted);
    EXPECT_EQ(sorted, values);

    // Keys with many repeats: equal keys keep their original order.
    std::vector<std::pair<int, int>> keyed;
    // Since 7 leaves remainder 1 when divided by 3, the keys run 0, 1, 2, 0, 1, 2, and the second
    // member records the original position.
    for (size_t i = 0; i < count; ++i) keyed.push_back({int(i * 7 % 3), int(i)});
    detail::StableMergeSort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
    // Pairs compare by key and then by position, so this holds only if equal keys kept their
    // original order.
    EXPECT_TRUE(std::ranges::is_sorted(keyed));
  }
}

}  // namespace
}  // namespace viewport::test
