// Tests of applying a bevel: every bevel of a closed box leaves a sound closed shell that undo takes back record
// for record, edges and vertices are shared with what is there, face attributes carry over, and plans or requests
// that no longer fit are refused with the model untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Guide.h"
#include "solids/BevelFixtures.h"

namespace model {
namespace bevel_apply_test {

using test::P3;
using test::bevel::BoxEdge;
using test::bevel::BoxFace;
using test::bevel::BoxRecipe;
using test::bevel::BuildBox;
using test::bevel::ExpectClosedSoundBox;
using test::bevel::Options;

const cgmath::Affine3<double> kIdentity;

struct Request {
  const char* name;
  std::vector<std::pair<int, int>> edges;
  BevelOptions options;
  // One reference face per edge for the Bevel profile.
  std::vector<std::string> faces;
};

BevelOptions BevelWithSecond(double distance, double second) {
  BevelOptions options = Options(BevelProfile::kBevel, distance);
  options.second_distance = second;
  return options;
}

BevelOptions BevelAtAngle(double distance, double angle) {
  BevelOptions options = Options(BevelProfile::kBevel, distance);
  options.angle = angle;
  return options;
}

std::vector<Edge> EdgesOf(const Model& model, const Request& request) {
  std::vector<Edge> edges;
  for (const auto& [a, b] : request.edges) edges.push_back(BoxEdge(model, a, b));
  return edges;
}

std::vector<Face> FacesOf(const Model& model, const Request& request) {
  std::vector<Face> faces;
  for (const std::string& side : request.faces) faces.push_back(BoxFace(model, side));
  return faces;
}

const std::vector<std::pair<int, int>> kAllEdges{{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                                 {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

TEST(BevelApplyTest, EveryBevelOfAClosedBoxLeavesAClosedShellThatUndoTakesBack) {
  const std::vector<Request> requests{
      {"fillet of one edge", {{0, 1}}, Options(BevelProfile::kFillet, 0.2, 2), {}},
      {"fillet of one edge in many segments", {{0, 1}}, Options(BevelProfile::kFillet, 0.3, 12), {}},
      {"chamfer of one edge", {{2, 6}}, Options(BevelProfile::kChamfer, 0.25), {}},
      {"bevel at 30 degrees", {{0, 1}}, BevelAtAngle(0.2, std::numbers::pi / 6), {"front"}},
      {"two equal fillets at a corner", {{0, 1}, {0, 3}}, Options(BevelProfile::kFillet, 0.2, 3), {}},
      {"two bevels that differ", {{0, 1}, {0, 3}}, BevelWithSecond(0.2, 0.1), {"bottom", "left"}},
      {"two fillets that differ in segments", {{0, 1}, {1, 2}}, Options(BevelProfile::kFillet, 0.2, 1), {}},
      {"three fillets at a corner", {{0, 1}, {0, 3}, {0, 4}}, Options(BevelProfile::kFillet, 0.2, 6), {}},
      {"three chamfers at a corner", {{0, 1}, {0, 3}, {0, 4}}, Options(BevelProfile::kChamfer, 0.2), {}},
      {"the four edges of a face", {{0, 1}, {1, 5}, {4, 5}, {0, 4}}, Options(BevelProfile::kFillet, 0.2, 4), {}},
      {"every edge rounded", kAllEdges, Options(BevelProfile::kFillet, 0.1, 3), {}},
      {"every edge chamfered", kAllEdges, Options(BevelProfile::kChamfer, 0.3), {}},
  };
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    Model model = BuildBox();
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("Fillet");
    ASSERT_TRUE(operation.has_value());
    const auto done = model.GetRootEntities().Bevel(*operation, EdgesOf(model, request), request.options, kIdentity,
                                                    FacesOf(model, request));
    ASSERT_TRUE(done.has_value()) << done.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    ExpectClosedSoundBox(model);
    ASSERT_TRUE(model.Undo().has_value());
    test::ExpectSameModelAs(test::Snapshot(*model.GetState()), before);
    test::ExpectValidModel(model);
  }
}

int CountSmoothEdges(const Model& model) {
  int smooth = 0;
  for (const Edge& edge : model.GetRootEntities().GetEdges()) smooth += edge.IsSoft() && edge.IsSmooth() ? 1 : 0;
  return smooth;
}

TEST(BevelApplyTest, FilletSeamsAreSoftAndSmoothWhileChamfersStayHard) {
  struct Case {
    BevelOptions options;
    int smooth;
  };
  for (const Case& c : {Case{Options(BevelProfile::kFillet, 0.2, 6), 5}, Case{Options(BevelProfile::kChamfer, 0.2), 0},
                        Case{Options(BevelProfile::kFillet, 0.2, 1), 0}}) {
    Model model = BuildBox();
    auto operation = model.BeginOperation("Fillet");
    ASSERT_TRUE(model.GetRootEntities().Bevel(*operation, std::vector{BoxEdge(model, 0, 1)}, c.options, kIdentity, {}));
    EXPECT_EQ(CountSmoothEdges(model), c.smooth);
  }
}

TEST(BevelApplyTest, UnchangedCornersKeepTheirVerticesUnderAnyInvertibleTransform) {
  const cgmath::Affine3<double> skewed({0.3, 1.7, 0.1}, {-1.1, 0.2, 0.4}, {0.05, -0.3, 2.3}, {10.1, -3.3, 0.7});
  Model model = BuildBox();
  std::vector<std::pair<EntityId, P3>> far_corners;
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
    const P3 p = vertex.GetPosition();
    if (p.x == 1 || p.y == 1) far_corners.emplace_back(vertex.GetId(), p);
  }
  ASSERT_EQ(far_corners.size(), 6U);
  auto operation = model.BeginOperation("Fillet");
  const auto done = model.GetRootEntities().Bevel(*operation, std::vector{BoxEdge(model, 0, 4)},
                                                  Options(BevelProfile::kFillet, 0.2, 3), skewed, {});
  ASSERT_TRUE(done.has_value()) << done.error().message;
  for (const auto& [id, position] : far_corners) {
    const auto vertex = model.FindEntity(id);
    ASSERT_TRUE(vertex && vertex->IsValid());
    EXPECT_EQ(Vertex(model.GetState(), id).GetPosition(), position);
  }
  ExpectClosedSoundBox(model);
}

// The faces of the model as sorted lists of their outer loops' points, for comparing two results.
std::vector<std::vector<P3>> Outline(const Model& model) {
  std::vector<std::vector<P3>> faces;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    std::vector<P3> loop = face.LoopPolygons({}).front();
    std::ranges::sort(loop, detail::PointLess{});
    faces.push_back(std::move(loop));
  }
  std::ranges::sort(faces, [](const std::vector<P3>& a, const std::vector<P3>& b) {
    return std::ranges::lexicographical_compare(a, b, detail::PointLess{});
  });
  return faces;
}

TEST(BevelApplyTest, RepeatedEdgesAndIgnoredReferenceFacesMakeNoDifference) {
  const auto bevel = [](const std::function<std::vector<Edge>(const Model&)>& edges, const BevelOptions& options,
                        const std::function<std::vector<Face>(const Model&)>& faces) {
    Model model = BuildBox();
    auto operation = model.BeginOperation("Bevel");
    const auto done = model.GetRootEntities().Bevel(*operation, edges(model), options, kIdentity, faces(model));
    EXPECT_TRUE(done.has_value()) << done.error().message;
    return Outline(model);
  };
  const auto once = [](const Model& m) { return std::vector{BoxEdge(m, 0, 1)}; };
  const auto twice = [](const Model& m) { return std::vector{BoxEdge(m, 0, 1), BoxEdge(m, 0, 1)}; };
  const auto none = [](const Model&) { return std::vector<Face>{}; };
  const Model other = BuildBox();
  const auto foreign = [&other](const Model&) { return std::vector{BoxFace(other, "top")}; };
  const BevelOptions fillet = Options(BevelProfile::kFillet, 0.2, 3);
  EXPECT_EQ(bevel(twice, fillet, none), bevel(once, fillet, none));
  EXPECT_EQ(bevel(once, fillet, foreign), bevel(once, fillet, none));
  EXPECT_EQ(bevel(once, Options(BevelProfile::kChamfer, 0.2), foreign),
            bevel(once, Options(BevelProfile::kChamfer, 0.2), none));
  // A repeat with the Bevel profile keeps the reference face of the first occurrence.
  const BevelOptions angled = BevelAtAngle(0.2, std::numbers::pi / 6);
  const auto front = [](const Model& m) { return std::vector{BoxFace(m, "front")}; };
  const auto front_then_bottom = [](const Model& m) { return std::vector{BoxFace(m, "front"), BoxFace(m, "bottom")}; };
  EXPECT_EQ(bevel(twice, angled, front_then_bottom), bevel(once, angled, front));
}

TEST(BevelApplyTest, TrimmedFaceKeepsItsTexturePlacementAndNewFacesTakeNone) {
  const UvTransform placement{2, 0.5, 0, -0.5, 2, 0, 0.25, 0.75, 1};
  Model model = BuildBox({.texture = std::pair{std::string("front"), placement}});
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto operation = model.BeginOperation("Chamfer");
  ASSERT_TRUE(model.GetRootEntities().Bevel(*operation, std::vector{BoxEdge(model, 0, 1)},
                                            Options(BevelProfile::kChamfer, 0.2), kIdentity, {}));
  ASSERT_TRUE(operation->Commit().has_value());
  int textured = 0;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    if (!face.GetUvTransform()) continue;
    ++textured;
    EXPECT_EQ(test::bevel::MaterialName(face), "front");
    EXPECT_EQ(*face.GetUvTransform(), placement);
    EXPECT_EQ(face.LoopPolygons({}).front().size(), 4U);
  }
  EXPECT_EQ(textured, 1);
  ASSERT_TRUE(model.Undo().has_value());
  test::ExpectSameModelAs(test::Snapshot(*model.GetState()), before);
}

TEST(BevelApplyTest, GeometryAlreadyAtAPlannedPointIsReusedRatherThanDoubled) {
  // Plan once on a plain box to learn where the fillet's middle seam runs.
  const Model probe = BuildBox();
  const auto probe_plan = probe.GetRootEntities().PlanBevel(std::vector{BoxEdge(probe, 0, 1)},
                                                            Options(BevelProfile::kFillet, 0.2, 2), kIdentity, {});
  ASSERT_TRUE(probe_plan.has_value());
  ASSERT_EQ((*probe_plan)->smooth_segments.size(), 1U);
  const detail::PointSegment seam = *(*probe_plan)->smooth_segments.begin();

  // A loose edge along that seam, and one ending exactly at its start.
  const P3 inside{0.5, 0.5, 0.5};
  Model model = BuildBox({.loose_edges = {{seam.first, seam.second}, {inside, seam.first}}});
  std::vector<Edge> loose;
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    if (edge.GetFaces().empty()) loose.push_back(edge);
  }
  ASSERT_EQ(loose.size(), 2U);
  auto operation = model.BeginOperation("Fillet");
  const auto done = model.GetRootEntities().Bevel(*operation, std::vector{BoxEdge(model, 0, 1)},
                                                  Options(BevelProfile::kFillet, 0.2, 2), kIdentity, {});
  ASSERT_TRUE(done.has_value()) << done.error().message;
  ASSERT_TRUE(operation->Commit().has_value());
  ExpectClosedSoundBox(model);
  // The loose edge along the seam now joins the two facets; the other keeps its vertex, which the faces share.
  ASSERT_TRUE(loose[0].IsValid() && loose[1].IsValid());
  EXPECT_EQ(loose[0].GetFaces().size(), 2U);
  EXPECT_TRUE(loose[1].GetFaces().empty());
  EXPECT_EQ(loose[1].GetEnd(), loose[0].GetStart());
  EXPECT_EQ(loose[0].GetStart().GetPosition(), seam.first);
  // The box's eleven other edges, the strip's two sides and four end segments, and the two loose edges.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 11U + 2U + 4U + 2U);
}

TEST(BevelApplyTest, PlanThatNoLongerFitsTheModelIsRefusedWithTheModelUntouched) {
  const std::string stale = "bevel plan is expired, foreign or stale";
  Model model = BuildBox();
  const Entities root = model.GetRootEntities();
  const auto plan =
      root.PlanBevel(std::vector{BoxEdge(model, 0, 1)}, Options(BevelProfile::kChamfer, 0.2), kIdentity, {});
  ASSERT_TRUE(plan.has_value());
  {
    SCOPED_TRACE("no active operation");
    auto operation = model.BeginOperation("Chamfer");
    operation->Abort();
    const auto applied = root.ApplyBevel(*operation, *plan);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().code, ModelError::kInvalidState);
    EXPECT_EQ(applied.error().message, "Bevel requires the active model operation.");
  }
  {
    SCOPED_TRACE("a plan of another model");
    Model other = BuildBox();
    auto operation = other.BeginOperation("Chamfer");
    const test::StateSnapshot before = test::Snapshot(*other.GetState());
    const auto applied = other.GetRootEntities().ApplyBevel(*operation, *plan);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().message, stale);
    EXPECT_EQ(test::Snapshot(*other.GetState()), before);
    EXPECT_FALSE(operation->HasChanges());
  }
  {
    SCOPED_TRACE("no plan");
    auto operation = model.BeginOperation("Chamfer");
    EXPECT_EQ(root.ApplyBevel(*operation, nullptr).error().message, stale);
  }
  {
    SCOPED_TRACE("applied twice");
    auto operation = model.BeginOperation("Chamfer");
    ASSERT_TRUE(root.ApplyBevel(*operation, *plan).has_value());
    const test::StateSnapshot after_first = test::Snapshot(*model.GetState());
    const auto again = root.ApplyBevel(*operation, *plan);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, stale);
    EXPECT_EQ(test::Snapshot(*model.GetState()), after_first);
    operation->Abort();
  }
  {
    SCOPED_TRACE("an edit elsewhere in between");
    const auto fresh =
        root.PlanBevel(std::vector{BoxEdge(model, 0, 1)}, Options(BevelProfile::kChamfer, 0.2), kIdentity, {});
    ASSERT_TRUE(fresh.has_value());
    auto guide = model.BeginOperation("Guide");
    ASSERT_TRUE(root.AddGuide(*guide, {5, 5, 5}, {1, 0, 0}).has_value());
    ASSERT_TRUE(guide->Commit().has_value());
    auto operation = model.BeginOperation("Chamfer");
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    EXPECT_EQ(root.ApplyBevel(*operation, *fresh).error().message, stale);
    EXPECT_EQ(test::Snapshot(*model.GetState()), before);
    const auto replanned =
        root.PlanBevel(std::vector{BoxEdge(model, 0, 1)}, Options(BevelProfile::kChamfer, 0.2), kIdentity, {});
    ASSERT_TRUE(replanned.has_value());
    EXPECT_TRUE(root.ApplyBevel(*operation, *replanned).has_value());
  }
}

TEST(BevelApplyTest, RequestsTheEntryRefusesChangeNothing) {
  Model model = BuildBox();
  const Model other = BuildBox();
  const Entities root = model.GetRootEntities();
  const BevelOptions bevel = BevelAtAngle(0.2, std::numbers::pi / 4);
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    BevelOptions options;
    std::vector<Face> faces;
    int32_t code;
    std::string message;
  };
  const Face gone = [] {
    const Model scratch = BuildBox();
    return BoxFace(scratch, "top");
  }();
  const std::vector<Case> cases{
      {"a missing reference face",
       std::vector{BoxEdge(model, 0, 1)},
       bevel,
       {},
       1,
       "Bevel needs a reference face for each edge."},
      {"an edge of another model",
       {BoxEdge(other, 0, 1)},
       Options(BevelProfile::kChamfer, 0.2),
       {},
       0,
       "edge does not belong to this drawing context"},
      {"a reference face of a model that is gone",
       std::vector{BoxEdge(model, 0, 1)},
       bevel,
       {gone},
       0,
       "bevel reference face is invalid"},
      {"a reference face away from its edge",
       std::vector{BoxEdge(model, 0, 1)},
       bevel,
       {BoxFace(model, "top")},
       1,
       "Bevel reference faces must be adjacent to their edges."},
      {"a distance too large for the box",
       {BoxEdge(model, 0, 1), BoxEdge(model, 2, 3)},
       Options(BevelProfile::kFillet, 0.6, 2),
       {},
       1,
       "Bevel distance is too large for the adjacent edges."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto operation = model.BeginOperation("Bevel");
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    const auto done = root.Bevel(*operation, c.edges, c.options, kIdentity, c.faces);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().code, c.code);
    EXPECT_EQ(done.error().message, c.message);
    EXPECT_EQ(test::Snapshot(*model.GetState()), before);
    EXPECT_FALSE(operation->HasChanges());
  }
}

}  // namespace bevel_apply_test
}  // namespace model
