// Tests of the candidates offered near the pointer: what each edge and guide yields, in which order, and what the
// view hides.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "InferenceFixture.h"
#include "detail/CandidateGeneration.h"
#include "detail/CandidateList.h"
#include "model/Group.h"

namespace viewport::test {
namespace {

using detail::CandidateEntry;
using detail::CandidateFilter;
using Kinds = std::vector<InferenceType>;

// The editing context is the identity, which puts the origin at (0, 0, 0). Scenes therefore keep
// their geometry around (2, 1) or (2, 2) where the exact list of kinds matters, so that no origin
// candidate joins it.
std::vector<CandidateEntry> Generate(InferenceScene& scene, cgmath::Point2<float> pointer,
                                     const std::optional<P3>& reference = std::nullopt,
                                     const CandidateFilter& filter = {}) {
  detail::CandidateList list;
  detail::GenerateCandidates(*scene.view, scene.Bound(), *scene.root, pointer, Transform{}, reference, filter, list);
  return list.entries;
}

Kinds KindsOf(const std::vector<CandidateEntry>& entries) {
  Kinds kinds;
  for (const CandidateEntry& entry : entries) kinds.push_back(entry.candidate.kind);
  return kinds;
}

// The result points into `entries` and is valid only while that vector lives unchanged. It is null
// when the kind does not occur.
const CandidateEntry* FirstOfKind(const std::vector<CandidateEntry>& entries, InferenceType kind) {
  for (const CandidateEntry& entry : entries) {
    if (entry.candidate.kind == kind) return &entry;
  }
  return nullptr;
}

void ExpectNear(const P3& got, const P3& expected, double tolerance) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
  EXPECT_NEAR(got.z, expected.z, tolerance);
}

InferenceScene SceneWithEdge(const P3& start, const P3& end) {
  model::ModelBuilder builder;
  AddLooseEdge(builder, builder.RootEntities(), start, end);
  return MakeInferenceScene(BuildModel(builder));
}

TEST(CandidateGenerationTest, OffersTheSnapsOfAnEdgeInOrder) {
  // A filter is handed a candidate and returns it to keep it, or an empty optional to drop it.
  const CandidateFilter refuse_midpoints = [](detail::Candidate candidate) -> std::optional<detail::Candidate> {
    if (candidate.kind == InferenceType::Midpoint) return std::nullopt;
    return candidate;
  };
  struct Case {
    const char* name;
    P3 end;
    P3 pointer_at;
    std::optional<P3> reference;
    CandidateFilter filter;
    Kinds expected;
  };
  const P3 start{2, 2, 0};
  // The perpendicular foot depends on the reference. From (2.05, 3, 1) the foot on the line y = 2,
  // z = 0 is (2.05, 2, 0), reached by the offset (0, -1, -1), which follows no axis, so it is
  // offered. From (2.05, 3, 0) the offset is (0, -1, 0), straight along y, and no perpendicular
  // appears. On the edge from x = 2 to 6 the pointer at 2.05 is close to the start, while the
  // midpoint at 4 and the end at 6 are out of reach.
  const Case cases[] = {
      {"short edge, reference off its line",
       {2.2, 2, 0},
       {2.1, 2, 0},
       P3{2.05, 3, 1},
       {},
       {InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::Midpoint, InferenceType::OnEdge,
        InferenceType::Perpendicular}},
      {"without a reference no perpendicular",
       {2.2, 2, 0},
       {2.1, 2, 0},
       std::nullopt,
       {},
       {InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::Midpoint, InferenceType::OnEdge}},
      {"foot straight along an axis from the reference",
       {2.2, 2, 0},
       {2.1, 2, 0},
       P3{2.05, 3, 0},
       {},
       {InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::Midpoint, InferenceType::OnEdge}},
      {"long edge: far end and midpoint refused",
       {6, 2, 0},
       {2.05, 2, 0},
       std::nullopt,
       {},
       {InferenceType::Endpoint, InferenceType::OnEdge}},
      {"the filter applies",
       {2.2, 2, 0},
       {2.1, 2, 0},
       std::nullopt,
       refuse_midpoints,
       {InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::OnEdge}},
      {"empty space far from the origin", {2.2, 2, 0}, {-2, 3, 0}, std::nullopt, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InferenceScene scene = SceneWithEdge(start, c.end);
    const auto entries = Generate(scene, scene.Screen(c.pointer_at), c.reference, c.filter);
    EXPECT_EQ(KindsOf(entries), c.expected);
    for (const CandidateEntry& entry : entries) {
      // Generation does not settle whether a candidate is covered; it marks the entry so that this
      // is tested later. The limit of 8 below is in pixels.
      EXPECT_TRUE(entry.needsVisibilityTest);
      EXPECT_LE(entry.candidate.screenDistance, 8.0f);
    }
    // Absence is not a failure here, because the comparison of kinds above already demands the
    // right ones. The position follows the pointer, which went through single-precision pixels,
    // hence the loose 1e-6.
    if (const CandidateEntry* on_edge = FirstOfKind(entries, InferenceType::OnEdge)) {
      ExpectNear(on_edge->candidate.position, c.pointer_at, 1e-6);
    }
    if (const CandidateEntry* foot = FirstOfKind(entries, InferenceType::Perpendicular)) {
      // The foot takes its x from the reference, 2.05, and not from the pointer at 2.1. No pixel
      // rounding enters it, so 1e-12 holds.
      ExpectNear(foot->candidate.position, {c.reference->x, 2, 0}, 1e-12);
      EXPECT_EQ(foot->candidate.rankClass, 1);
    }
  }
}

// The edge lies in a group that is shifted and not being edited: candidates are in world coordinates and the
// endpoints carry their vertex as the leaf of the group's path.
TEST(CandidateGenerationTest, EdgeCandidatesOfAGroupCarryWorldPositionsVerticesAndPaths) {
  model::ModelBuilder builder;
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  // Local to the definition: the group's shift by (2, 2, 0) puts the edge at x from 2 to 2.2 in
  // the world.
  const model::Edge edge = AddLooseEdge(builder, inner.GetEntities(), {0, 0, 0}, {0.2, 0, 0});
  builder.AddGroup(builder.RootEntities(), "shifted", inner, Transform::Translation({2, 2, 0}), std::nullopt, false);
  InferenceScene scene = MakeInferenceScene(BuildModel(builder));

  const auto entries = Generate(scene, scene.Screen({2.1, 2, 0}));
  // This has to stop the test on a mismatch, since the entries are picked by index below.
  ASSERT_EQ(KindsOf(entries),
            (Kinds{InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::Midpoint, InferenceType::OnEdge}));
  const detail::Candidate& start = entries[0].candidate;
  const detail::Candidate& end = entries[1].candidate;
  EXPECT_EQ(start.position, (P3{2, 2, 0}));
  EXPECT_EQ(end.position, (P3{2.2, 2, 0}));
  ASSERT_TRUE(start.vertex && end.vertex);
  EXPECT_EQ(*start.vertex, edge.GetStart());
  EXPECT_EQ(*end.vertex, edge.GetEnd());
  ASSERT_TRUE(start.path.has_value());
  EXPECT_TRUE(start.path->IsValid()) << "section planes along it still clip the endpoint";
  // One step for the one group between the root and the edge.
  EXPECT_EQ(start.path->GetSteps().size(), 1u);
  ASSERT_TRUE(start.path->GetLeaf().has_value());
  EXPECT_EQ(start.path->GetLeaf()->GetId(), edge.GetStart().GetId());
  // The transform is the group's placement, which takes the vertex from (0, 0, 0) to the world
  // position (2, 2, 0) checked above.
  EXPECT_EQ(start.transform, Transform::Translation({2, 2, 0}));

  const detail::Candidate& midpoint = entries[2].candidate;
  EXPECT_EQ(midpoint.position, (P3{2.1, 2, 0}));
  // A midpoint is not a vertex of the model, so the edge itself identifies it and is the leaf of
  // its path.
  EXPECT_FALSE(midpoint.vertex.has_value());
  ASSERT_TRUE(midpoint.edge.has_value());
  EXPECT_EQ(*midpoint.edge, edge);
  ASSERT_TRUE(midpoint.path && midpoint.path->GetLeaf());
  EXPECT_EQ(midpoint.path->GetLeaf()->GetId(), edge.GetId());
}

TEST(CandidateGenerationTest, OnlyEdgesOnVisiblePathsContribute) {
  struct Case {
    const char* name;
    bool in_hidden_group;
    bool soft;
    bool hidden;
    bool expect_candidates;
  };
  // Hidden and soft are treated differently: a hidden edge gives nothing, while a soft one can
  // still be snapped to although it is not flagged hidden and hidden geometry is off.
  const Case cases[] = {
      {"edge in a hidden group", true, false, false, false},
      {"hidden edge", false, false, true, false},
      {"soft edge while hidden geometry is not shown", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder builder;
    const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
    // The group is added in every case. When the edge goes into the root instead, the group is
    // visible and empty, so just the flags of the edge decide.
    const model::Entities context = c.in_hidden_group ? inner.GetEntities() : builder.RootEntities();
    builder.AddEdge(context, builder.AddVertex(context, {2, 2, 0}), builder.AddVertex(context, {2.2, 2, 0}),
                    std::nullopt, c.soft, false, c.hidden);
    builder.AddGroup(builder.RootEntities(), "group", inner, Transform{}, std::nullopt, c.in_hidden_group);
    InferenceScene scene = MakeInferenceScene(BuildModel(builder));
    EXPECT_EQ(!Generate(scene, scene.Screen({2.1, 2, 0})).empty(), c.expect_candidates);
  }
}

TEST(CandidateGenerationTest, IntersectsCrossingEdgesButNotEdgesSharingAnEnd) {
  struct Case {
    const char* name;
    P3 second_start, second_end;
    P3 pointer_at;
    std::optional<P3> intersection;
  };
  // The first edge follows y = x and the crossing one x + y = 4.2, so they meet at (2.1, 2.1). In
  // the other case the edges touch at (2.2, 2.2), which is an end of both and must not be reported
  // as an intersection too.
  const Case cases[] = {
      {"crossing", {2, 2.2, 0}, {2.2, 2, 0}, {2.1, 2.1, 0}, P3{2.1, 2.1, 0}},
      {"sharing an end", {2.2, 2.2, 0}, {2.2, 2.4, 0}, {2.2, 2.2, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const model::Edge first = AddLooseEdge(builder, root, {2, 2, 0}, {2.2, 2.2, 0});
    AddLooseEdge(builder, root, c.second_start, c.second_end);
    InferenceScene scene = MakeInferenceScene(BuildModel(builder));

    // These pointers refer to elements of `entries`, which must stay unchanged while they are
    // used.
    std::vector<const detail::Candidate*> intersections;
    const auto entries = Generate(scene, scene.Screen(c.pointer_at));
    for (const CandidateEntry& entry : entries) {
      if (entry.candidate.kind == InferenceType::Intersection) intersections.push_back(&entry.candidate);
    }
    ASSERT_EQ(intersections.size(), c.intersection ? 1u : 0u);
    if (c.intersection) {
      ExpectNear(intersections[0]->position, *c.intersection, 1e-12);
      ASSERT_TRUE(intersections[0]->edge.has_value());
      EXPECT_EQ(*intersections[0]->edge, first) << "the edge of the smaller number";
      // An intersection has rank class 0, lower than the 1 of a perpendicular foot.
      EXPECT_EQ(intersections[0]->rankClass, 0);
    }
  }
}

// Two guide lines crossing at (2, 1), the first starting far off screen, an edge across the first one and a guide
// point, all near the pointer at (2, 1).
TEST(CandidateGenerationTest, GuidesOfferTheirPointsLinesAndIntersectionsOnlyWhileShown) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Edge edge = AddLooseEdge(builder, root, {1.95, 0.9, 0}, {1.95, 1.1, 0});
  // A direction other than zero makes a guide line; the zero direction two lines below makes a
  // guide point.
  builder.AddGuide(root, {-30, 1, 0}, {1, 0, 0}, false);
  builder.AddGuide(root, {2, -30, 0}, {0, 1, 0}, false);
  builder.AddGuide(root, {2.05, 1.05, 0}, {0, 0, 0}, false);
  InferenceScene scene = MakeInferenceScene(BuildModel(builder));
  const cgmath::Point2<float> pointer = scene.Screen({2, 1, 0});
  const Kinds edge_kinds{InferenceType::Endpoint, InferenceType::Endpoint, InferenceType::Midpoint,
                         InferenceType::OnEdge};

  const auto shown = Generate(scene, pointer);
  // The edge comes first, then the guides in the order they were added, then the crossings. Index
  // 7 is the edge at x = 1.95 meeting the line y = 1, and index 8 is the two lines meeting at (2,
  // 1). The line x = 2 runs parallel to the edge, so there is no second edge intersection.
  Kinds expected = edge_kinds;
  expected.insert(expected.end(), {InferenceType::OnLine, InferenceType::OnLine, InferenceType::GuidePoint,
                                   InferenceType::Intersection, InferenceType::GuidePoint});
  ASSERT_EQ(KindsOf(shown), expected);
  // This point is derived from the pointer's pixel, so it is held to 1e-4. The crossings below
  // come from the model's own lines and are held to 1e-12.
  ExpectNear(shown[4].candidate.position, {2, 1, 0}, 1e-4);
  EXPECT_EQ(shown[4].candidate.lineDirection, (V3{1, 0, 0}));
  EXPECT_EQ(shown[6].candidate.position, (P3{2.05, 1.05, 0}));
  ExpectNear(shown[7].candidate.position, {1.95, 1, 0}, 1e-12);
  ASSERT_TRUE(shown[7].candidate.edge.has_value());
  EXPECT_EQ(*shown[7].candidate.edge, edge);
  ExpectNear(shown[8].candidate.position, {2, 1, 0}, 1e-12);
  // Two guide lines cross without an edge, so this is a guide point and names none.
  EXPECT_FALSE(shown[8].candidate.edge.has_value());

  scene.view->SetShowGuides(false);
  // Hiding the guides also removes the intersection between the edge and a guide line, not just
  // the lines and points.
  EXPECT_EQ(KindsOf(Generate(scene, pointer)), edge_kinds);
}

// Seen along the view direction of a parallel camera, a guide line tilted by 1e-9 projects to a screen line far
// shorter than 1e-6 pixels: it has no screen line to snap to, so even the foot from a reference point that appears
// right under the pointer is not offered. The pointer is at the corner pixel, where single precision still tells
// such lengths from zero.
TEST(CandidateGenerationTest, SkipsAGuideLineSeenEndOn) {
  const camera::Camera camera = camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, false, 45);
  const auto corner_ray = Projection::Create(camera, {200, 200})->RayThroughPixel({0, 0});
  ASSERT_TRUE(corner_ray.has_value());
  // Follows the corner ray to the plane z = 0: from an origin at z = 10 with a direction of z = -1
  // the factor is 10. A guide through this point appears at pixel (0, 0).
  const P3 corner = corner_ray->origin + (-corner_ray->origin.z / corner_ray->direction.z) * corner_ray->direction;
  struct Case {
    const char* name;
    V3 direction;
    bool expect_foot;
  };
  const Case cases[] = {
      {"seen end-on", {1e-9, 0, 1}, false},
      {"seen at a slant", {0.01, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder builder;
    builder.AddGuide(builder.RootEntities(), corner, c.direction, false);
    InferenceScene scene = MakeInferenceScene(BuildModel(builder), camera);
    // For a vertical line the foot from this reference is the corner raised by 0.01, which shows
    // at the pointer's pixel. The offset to it is (-0.3, -0.2, 0), along no axis, so the rule that
    // drops feet straight along an axis cannot be what removes it.
    const auto entries = Generate(scene, {0, 0}, corner + V3{0.3, 0.2, 0.01});
    // Just the perpendicular is compared; whatever else the guide yields does not affect the
    // result.
    EXPECT_EQ(FirstOfKind(entries, InferenceType::Perpendicular) != nullptr, c.expect_foot);
  }
}

}  // namespace
}  // namespace viewport::test
