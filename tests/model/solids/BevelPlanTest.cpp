// Tests of planning a bevel on a unit box: the cut across one edge for each profile, the strips, the corners where
// beveled edges meet, and the refusals with their messages and the edges they name.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "MeshShapes.h"
#include "solids/BevelFixtures.h"

namespace model {
namespace bevel_plan_test {

using test::P3;
using test::bevel::BoxEdge;
using test::bevel::BoxFace;
using test::bevel::BuildBox;
using test::bevel::Options;

using Loop3 = std::vector<P3>;

// The default measuring frame for these tests: distances are taken in the box's own units, so a
// distance of 0.2 sets a cut back by 0.2 on the unit box.
const cgmath::Affine3<double> kIdentity;

// A failed plan is recorded as a non-fatal failure and comes back as nullptr, so each caller has
// to ASSERT_TRUE on the result before dereferencing it. The error text is read only when the
// expectation fails, which is the one case where the result holds an error.
BevelPlan PlanOrFail(const Model& model, const std::vector<Edge>& edges, const BevelOptions& options,
                     const std::vector<Face>& faces = {}, const cgmath::Affine3<double>& transform = kIdentity) {
  auto plan = model.GetRootEntities().PlanBevel(edges, options, transform, faces);
  EXPECT_TRUE(plan.has_value()) << plan.error().message;
  return plan ? *plan : nullptr;
}

// The two point lists hold the same points, in any order, each within 1e-12 of its match.
void ExpectSamePoints(const Loop3& actual, const Loop3& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const P3& e : expected) {
    EXPECT_TRUE(std::ranges::any_of(actual, [&](const P3& a) { return cgmath::Distance(a, e) < 1e-12; }))
        << "missing (" << e.x << ", " << e.y << ", " << e.z << ")";
  }
}

// The box edge along x at y = z = 0: the front face (y = 0) is its first face, the bottom its second.
struct EdgeCut {
  const char* name;
  BevelOptions options;
  // Set by the second distance or the angle when the bottom is the reference face.
  double front_setback;   // along +z on the front face
  // The bottom is the reference face in these cases, so this is the plain bevel distance each
  // time.
  double bottom_setback;  // along +y on the bottom face
};

// The angle is in radians. The distance stays at 0.2, so cases built from this differ only in the
// setback on the face that isn't the reference.
BevelOptions BevelAt(double angle) {
  BevelOptions options = Options(BevelProfile::kBevel, 0.2);
  options.angle = angle;
  return options;
}

TEST(BevelPlanTest, StraightCutsOfOneBoxEdgeAreSetBackAsTheProfileSays) {
  // Law of sines in the triangle cut off at the edge: 90 degrees between the faces and 30 at the
  // bottom cut leave 60 at the front cut, whose sine equals that of 120. That gives 0.2 * 0.5 /
  // 0.866, about 0.1155.
  const double sixth = 0.2 * std::sin(std::numbers::pi / 6) / std::sin(2 * std::numbers::pi / 3);
  // An angle of 90 degrees is refused when it is used, as the refusal test shows, so a successful
  // plan here proves that the second distance takes its place.
  BevelOptions second_distance = BevelAt(std::numbers::pi / 2);  // the angle is not used
  second_distance.second_distance = 0.05;
  const std::vector<EdgeCut> cuts{
      {"chamfer", Options(BevelProfile::kChamfer, 0.2), 0.2, 0.2},
      {"bevel at 45 degrees", BevelAt(std::numbers::pi / 4), 0.2, 0.2},
      {"bevel at 30 degrees", BevelAt(std::numbers::pi / 6), sixth, 0.2},
      {"bevel with a second distance", second_distance, 0.05, 0.2},
  };
  for (const EdgeCut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const Model model = BuildBox();
    // Passing the bottom as reference face puts the distance on the bottom and the derived setback
    // on the front. Without it the uneven cases could come out swapped.
    const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1)}, cut.options, {BoxFace(model, "bottom")});
    ASSERT_TRUE(plan);
    const auto& preview = GetBevelPreview(*plan);
    ASSERT_EQ(preview.size(), 1U);
    const double f = cut.front_setback;
    const double b = cut.bottom_setback;
    ExpectSamePoints(preview[0].front(), {{0, 0, f}, {1, 0, f}, {0, b, 0}, {1, b, 0}});
    EXPECT_TRUE(plan->smooth_segments.empty());
  }
}

TEST(BevelPlanTest, FilletOfOneBoxEdgeFollowsAnArcAboutItsCentreLine) {
  const Model model = BuildBox();
  const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1)}, Options(BevelProfile::kFillet, 0.2, 2));
  ASSERT_TRUE(plan);
  const auto& preview = GetBevelPreview(*plan);
  ASSERT_EQ(preview.size(), 2U);
  // The arc's midpoint lies 45 degrees round from either end, about a centre at y = z = 0.2: 0.2 -
  // 0.2 * 0.7071, about 0.0586 on both axes.
  const double middle = 0.2 * (1 - std::sqrt(0.5));
  Loop3 points;
  // Both facets list the points of the seam they share, so the collected list holds duplicates.
  // That is why the points are searched one by one below instead of being compared by count.
  for (const auto& facet : preview) points.insert(points.end(), facet.front().begin(), facet.front().end());
  for (const double x : {0.0, 1.0}) {
    for (const P3& expected : {P3{x, 0, 0.2}, P3{x, middle, middle}, P3{x, 0.2, 0}}) {
      EXPECT_TRUE(std::ranges::any_of(points, [&](const P3& p) { return cgmath::Distance(p, expected) < 1e-12; }))
          << "x " << x << ", y " << expected.y << ", z " << expected.z;
    }
  }
  // This also catches points beyond the six expected ones: whatever its x, each must lie at the
  // radius from the axis y = z = 0.2.
  for (const P3& p : points) EXPECT_NEAR(cgmath::Distance(p, P3{p.x, 0.2, 0.2}), 0.2, 1e-12);
  EXPECT_EQ(plan->smooth_segments.size(), 1U);
}

TEST(BevelPlanTest, MeasurementTransformSizesTheCutInItsFrame) {
  const Model model = BuildBox();
  // The transform takes the context into the measuring frame, so 0.2 measured there is only 0.1 in
  // the context.
  const auto twice = cgmath::Affine3<double>::Scaling(2, 2, 2);
  const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1)}, Options(BevelProfile::kChamfer, 0.2), {}, twice);
  ASSERT_TRUE(plan);
  // The strip is the first planned face: half as wide in the context, as given in the frame's preview.
  ExpectSamePoints(plan->new_faces.front().loops.front(), {{0, 0, 0.1}, {1, 0, 0.1}, {0, 0.1, 0}, {1, 0.1, 0}});
  // The preview stays in the measuring frame, so the edge's length doubles as well: x runs to 2,
  // not 1.
  ExpectSamePoints(GetBevelPreview(*plan).front().front(), {{0, 0, 0.2}, {2, 0, 0.2}, {0, 0.2, 0}, {2, 0.2, 0}});
}

TEST(BevelPlanTest, FilletStripHasOneFacePerSegmentAndSmoothSeamsBetweenThem) {
  const Model model = BuildBox();
  const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1)}, Options(BevelProfile::kFillet, 0.2, 6));
  ASSERT_TRUE(plan);
  EXPECT_EQ(GetBevelPreview(*plan).size(), 6U);
  // Six facets in a row have five seams between them. The strip's two outer borders, against the
  // front and bottom, are not smooth.
  EXPECT_EQ(plan->smooth_segments.size(), 5U);
  // The strip's six facets, then the four faces it trims.
  EXPECT_EQ(plan->new_faces.size(), 10U);
  // The front and bottom meet at the edge, and the left and right faces lose a corner at its ends.
  // The top and back are not touched.
  EXPECT_EQ(plan->removed_faces.size(), 4U);
}

// The preview's triangles, which only a corner patch makes on a box.
std::vector<Loop3> PatchTriangles(const detail::BevelPlanData& plan) {
  std::vector<Loop3> triangles;
  for (const auto& polygon : GetBevelPreview(plan)) {
    if (polygon.front().size() == 3) triangles.push_back(polygon.front());
  }
  return triangles;
}

TEST(BevelPlanTest, ThreeFilletCornerIsPatchedOnTheRollingBallsSphere) {
  // For n segments the patch is a triangular grid with (n + 1)(n + 2) / 2 points, n * n triangles
  // and (n - 1)(n - 2) / 2 points off its border. For n = 6 that is 28, 36 and 10.
  struct Case {
    int32_t segments;
    size_t points;
    size_t triangles;
    size_t interior_points;
  };
  for (const Case& c : {Case{2, 6, 4, 0}, Case{6, 28, 36, 10}}) {
    SCOPED_TRACE(c.segments);
    const Model model = BuildBox();
    const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1), BoxEdge(model, 0, 3), BoxEdge(model, 0, 4)},
                                      Options(BevelProfile::kFillet, 0.2, c.segments));
    ASSERT_TRUE(plan);
    const std::vector<Loop3> triangles = PatchTriangles(*plan);
    EXPECT_EQ(triangles.size(), c.triangles);
    // Neighbouring triangles must agree on their shared points under PointLess, or the set would
    // hold more points than the grid has.
    std::set<P3, detail::PointLess> points;
    detail::PointSegmentSet sides;
    for (const Loop3& t : triangles) {
      points.insert(t.begin(), t.end());
      for (size_t i = 0; i < 3; ++i) sides.insert(detail::MakePointSegment(t[i], t[(i + 1) % 3]));
    }
    EXPECT_EQ(points.size(), c.points);
    std::set<P3, detail::PointLess> strip_points;
    for (const auto& polygon : GetBevelPreview(*plan)) {
      // Strip facets end on the patch's border, so a patch point found in no quad lies inside it.
      // With 6 segments the border takes 3 * 6 = 18 of the 28 points, leaving 10.
      if (polygon.front().size() == 4) strip_points.insert(polygon.front().begin(), polygon.front().end());
    }
    size_t interior = 0;
    for (const P3& p : points) {
      // A ball of radius 0.2 touching the planes x = 0, y = 0 and z = 0 has its centre at 0.2 on
      // each axis.
      EXPECT_NEAR(cgmath::Distance(p, P3{0.2, 0.2, 0.2}), 0.2, 1e-12);
      interior += strip_points.contains(p) ? 0 : 1;
    }
    EXPECT_EQ(interior, c.interior_points);
    // Every side of every patch triangle is a smooth seam.
    for (const detail::PointSegment& side : sides) EXPECT_TRUE(plan->smooth_segments.contains(side));
    // With 2 segments, 4 triangles have 12 sides, and the middle triangle shares all 3 of its own,
    // leaving 9 distinct ones.
    EXPECT_EQ(sides.size(), c.segments == 2 ? 9U : sides.size());
  }
}

TEST(BevelPlanTest, ThreeChamferCornerIsOneTriangleThroughTheMeetingPoints) {
  const Model model = BuildBox();
  const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1), BoxEdge(model, 0, 3), BoxEdge(model, 0, 4)},
                                    Options(BevelProfile::kChamfer, 0.2));
  ASSERT_TRUE(plan);
  const std::vector<Loop3> triangles = PatchTriangles(*plan);
  ASSERT_EQ(triangles.size(), 1U);
  // Each point is where two cut lines cross on one face: on the bottom, the cuts along x and along
  // y, both set back by 0.2, meet at (0.2, 0.2, 0).
  ExpectSamePoints(triangles[0], {{0.2, 0.2, 0}, {0.2, 0, 0.2}, {0, 0.2, 0.2}});
  EXPECT_TRUE(plan->smooth_segments.empty());
}

TEST(BevelPlanTest, OneChamferedEdgeAtABoxCornerCapsTheEndFace) {
  const Model model = BuildBox();
  const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1)}, Options(BevelProfile::kChamfer, 0.2));
  ASSERT_TRUE(plan);
  // No corner face: the strip, then the four faces around it.
  EXPECT_EQ(GetBevelPreview(*plan).size(), 1U);
  ASSERT_EQ(plan->new_faces.size(), 5U);
  // Each end splits its two other edges once.
  EXPECT_EQ(plan->edge_origins.size(), 4U);
  // The map leads from each new point to the edge it splits. The cut along x meets the edge along
  // y at 0.2 on the bottom, and the vertical edge at 0.2 on the front.
  EXPECT_EQ(plan->edge_origins.at(P3{0, 0.2, 0}), BoxEdge(model, 0, 3).GetId());
  EXPECT_EQ(plan->edge_origins.at(P3{0, 0, 0.2}), BoxEdge(model, 0, 4).GetId());
  // The left end face has the cut line in place of its corner.
  const EntityId left = BoxFace(model, "left").GetId();
  size_t trimmed = 0;
  for (const detail::PlannedFace& face : plan->new_faces) {
    const Loop3& loop = face.loops.front();
    // Only the left side lies wholly in x = 0. Its square loses one corner and gains the cut's two
    // ends: 4 - 1 + 2 = 5 points.
    if (std::ranges::all_of(loop, [](const P3& p) { return p.x == 0; }) && loop.size() == 5) ++trimmed;
  }
  EXPECT_EQ(trimmed, 1U);
  EXPECT_TRUE(plan->removed_faces.contains(left));
}

TEST(BevelPlanTest, TwoCutsMeetingAtACornerNeedAFillerOnlyWhenTheyDiffer) {
  {
    SCOPED_TRACE("two equal fillets");
    const Model model = BuildBox();
    const BevelPlan plan =
        PlanOrFail(model, {BoxEdge(model, 0, 1), BoxEdge(model, 0, 3)}, Options(BevelProfile::kFillet, 0.2, 2));
    ASSERT_TRUE(plan);
    // Two strips of two facets each leave no room for a corner facet: equal fillets meet directly
    // along a shared line.
    EXPECT_EQ(GetBevelPreview(*plan).size(), 4U);
    // The vertical edge is cut once, where both strips end on the front and left faces.
    const EntityId vertical = BoxEdge(model, 0, 4).GetId();
    std::vector<P3> cuts;
    for (const auto& [point, edge] : plan->edge_origins) {
      if (edge == vertical) cuts.push_back(point);
    }
    ASSERT_EQ(cuts.size(), 1U);
    EXPECT_NEAR(cgmath::Distance(cuts[0], P3{0, 0, 0.2}), 0, 1e-12);
  }
  {
    SCOPED_TRACE("two bevels with other reference faces");
    const Model model = BuildBox();
    BevelOptions options = Options(BevelProfile::kBevel, 0.2);
    // Each edge has its own reference face, so the strips reach the vertical edge at different
    // heights: the cut along x at 0.1 on the front, the cut along y at 0.2 on the left. The filler
    // spans that gap and the strips' meeting point on the bottom, (0.1, 0.2, 0).
    options.second_distance = 0.1;
    const BevelPlan plan = PlanOrFail(model, {BoxEdge(model, 0, 1), BoxEdge(model, 0, 3)}, options,
                                      {BoxFace(model, "bottom"), BoxFace(model, "left")});
    ASSERT_TRUE(plan);
    // Two strips and the filler, which comes first and takes the attributes of the first edge at the corner (the
    // edge along y, made first) on its first face (the bottom).
    EXPECT_EQ(GetBevelPreview(*plan).size(), 3U);
    const Face bottom = BoxFace(model, "bottom");
    EXPECT_EQ(plan->new_faces.front().attributes.material, bottom.GetMaterial()->GetId());
    EXPECT_EQ(plan->new_faces.front().loops.front().size(), 3U);
  }
}

struct Refusal {
  const char* name;
  // Edges as pairs of box corners, and the options.
  std::vector<std::pair<int, int>> edges;
  BevelOptions options;
  std::string message;
  // The edge the refusal names, as a pair of corners.
  std::optional<std::pair<int, int>> named;
  // Replaced only by the degenerate-face case; the others measure in the box's own units.
  cgmath::Affine3<double> transform = kIdentity;
};

TEST(BevelPlanTest, PlanningRefusesWhatItCannotBuildWithTheKernelsSentence) {
  // With 90 degrees between the faces and another 90 at the cut, nothing is left for the third
  // angle: the cut runs parallel to the front and never reaches it.
  BevelOptions right_angle = BevelAt(std::numbers::pi / 2);
  BevelOptions no_segments = Options(BevelProfile::kFillet, 0.2, 0);
  BevelOptions too_many = Options(BevelProfile::kFillet, 0.2, 65);
  // Two rows turn on arithmetic. Cuts of 0.5 from both sides of the bottom use up the whole length
  // of edge 1-2, so that edge is named although it isn't beveled. With all four front edges cut by
  // 0.6, the cuts from both ends of edge 0-1 overlap, since 1.2 exceeds its length of 1.
  const std::vector<Refusal> refusals{
      {"zero distance", {{0, 1}}, Options(BevelProfile::kChamfer, 1e-9), "Bevel distance must be positive.", {}},
      {"nan distance", {{0, 1}}, Options(BevelProfile::kChamfer, std::nan("")), "Bevel distance must be positive.", {}},
      {"no segments", {{0, 1}}, no_segments, "Fillet segments must be between 1 and 64.", {}},
      {"too many segments", {{0, 1}}, too_many, "Fillet segments must be between 1 and 64.", {}},
      {"no edges", {}, Options(BevelProfile::kChamfer, 0.2), "Select edges to bevel.", {}},
      {"right angle", {{0, 1}}, right_angle, "Bevel angle must be less than 90 degrees for these faces.", {}},
      {"cuts across a face",
       {{0, 1}, {3, 2}},
       Options(BevelProfile::kChamfer, 0.5),
       "Bevel distance is too large for the adjacent edges.",
       std::pair{1, 2}},
      {"cuts that cross along the edge",
       {{0, 1}, {0, 4}, {1, 5}, {4, 5}},
       Options(BevelProfile::kChamfer, 0.6),
       "Bevel distance is too large for this edge's length.",
       std::pair{0, 1}},
      // Measured with z squeezed to almost nothing, the front face has no usable normal.
      {"a degenerate face",
       {{0, 1}},
       Options(BevelProfile::kChamfer, 0.2),
       "Bevel cannot use a degenerate face.",
       {},
       cgmath::Affine3<double>::Scaling(1, 1, 1e-13)},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const Model model = BuildBox();
    std::vector<Edge> edges;
    std::vector<Face> faces;
    for (const auto& [a, b] : refusal.edges) {
      edges.push_back(BoxEdge(model, a, b));
      // One reference face per edge, so the two lists stay the same length; both are empty in the
      // case without edges.
      faces.push_back(BoxFace(model, "bottom"));
    }
    const auto plan = model.GetRootEntities().PlanBevel(edges, refusal.options, refusal.transform, faces);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().code, ModelError::kGeometry);
    EXPECT_EQ(plan.error().message, refusal.message);
    std::vector<uint64_t> named;
    if (refusal.named) named.push_back(BoxEdge(model, refusal.named->first, refusal.named->second).GetId().GetValue());
    // Where no edge is named, this requires the error's list to be empty.
    EXPECT_EQ(plan.error().entity_ids, named);
  }
}

struct MeshRefusal {
  const char* name;
  test::MeshSpec mesh;
  // Pairs of indices into the mesh's own points, not into the unit box's corners.
  std::vector<std::pair<int, int>> edges;
  std::string message;
};

TEST(BevelPlanTest, PlanningRefusesEdgesAndCornersItCannotRound) {
  using test::BoxCorners;
  using test::MeshSpec;
  // Points 8 and 9 halve the front's lower and upper edges, so edge 8-9 separates two coplanar
  // halves. The bottom and top rings include them too, so that each half edge still joins two
  // faces. Exactly three edges meet at point 8, which lets the collinear pair 0-8 and 8-1 get past
  // the three-edge rule.
  MeshSpec split_front{BoxCorners(0, 0, 0, 1, 1, 1), {}};
  split_front.points.push_back({0.5, 0, 0});
  split_front.points.push_back({0.5, 0, 1});
  split_front.faces = {{{0, 3, 2, 1, 8}}, {{4, 9, 5, 6, 7}}, {{0, 8, 9, 4}}, {{8, 1, 5, 9}},
                       {{1, 2, 6, 5}},    {{2, 3, 7, 6}},    {{3, 0, 4, 7}}};
  // The bottom's diagonal 0-2 adds a fourth edge at corner 0, next to those leading to 1, 3 and 4.
  const MeshSpec diagonal_bottom{
      BoxCorners(0, 0, 0, 1, 1, 1),
      {{{0, 3, 2}}, {{0, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}}};
  const MeshSpec single_face{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}};
  const std::vector<MeshRefusal> refusals{
      {"coplanar faces", split_front, {{8, 9}}, "Bevel cannot round an edge between coplanar faces."},
      {"beveled edges that continue each other",
       split_front,
       {{0, 8}, {8, 1}},
       "Bevel does not yet join collinear beveled edges."},
      {"four edges at a corner", diagonal_bottom, {{0, 1}}, "Bevel supports edge ends where exactly three edges meet."},
      {"an edge of one face", single_face, {{0, 1}}, "Bevel needs edges that join exactly two faces."},
  };
  for (const MeshRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const Model model = test::BuildMesh(refusal.mesh);
    std::vector<Edge> edges;
    for (const auto& [a, b] : refusal.edges) {
      const P3 p = refusal.mesh.points[static_cast<size_t>(a)];
      const P3 q = refusal.mesh.points[static_cast<size_t>(b)];
      for (const Edge& edge : model.GetRootEntities().GetEdges()) {
        const P3 s = edge.GetStart().GetPosition();
        const P3 e = edge.GetEnd().GetPosition();
        if ((s == p && e == q) || (s == q && e == p)) edges.push_back(edge);
      }
    }
    // Makes sure each pair found its edge; otherwise a shorter selection could be refused for
    // another reason.
    ASSERT_EQ(edges.size(), refusal.edges.size());
    const auto plan = model.GetRootEntities().PlanBevel(edges, Options(BevelProfile::kFillet, 0.1), kIdentity, {});
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().code, ModelError::kGeometry);
    EXPECT_EQ(plan.error().message, refusal.message);
    // Unlike the refusals for too large a distance, these name no edge.
    EXPECT_TRUE(plan.error().entity_ids.empty());
  }
}

TEST(BevelPlanTest, SingularTransformIsRefusedBeforeTheEdges) {
  const Model model = BuildBox();
  const auto flat = cgmath::Affine3<double>::Scaling(1, 0, 1);
  // The empty edge list would be refused on its own with "Select edges to bevel.", so getting the
  // transform's message shows which check runs first.
  const auto plan = model.GetRootEntities().PlanBevel({}, Options(BevelProfile::kChamfer, 0.2), flat, {});
  ASSERT_FALSE(plan.has_value());
  EXPECT_EQ(plan.error().message, "Bevel requires an invertible measurement transform.");
}

}  // namespace bevel_plan_test
}  // namespace model
