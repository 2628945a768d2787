// Tests of adding an indexed polygon mesh to a drawing context.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model {
namespace {

using MeshPoint = cgmath::Point3<double>;

// Keeps what one AddMesh call needs, so that a test can change a single part and leave the rest at
// defaults that soften nothing.
struct MeshInput {
  std::vector<MeshPoint> points;
  std::vector<MeshPolygon> polygons;
  // In radians, as the folds it is compared with. Zero turns the test off, so even a flat fold
  // stays hard.
  double smooth_angle = 0.0;
  // Pairs of point indices, in either order. A listed edge between two faces is softened whatever
  // its angle and flags.
  std::vector<std::pair<uint32_t, uint32_t>> soft_edges;
  // Either empty or one entry per polygon; another count is refused. The angle softens an edge
  // only if both its polygons are flagged, and an empty list holds none back.
  std::vector<uint8_t> flags;
};

// Takes the lists by value so that each can be moved into its polygon. The polygons get no
// material.
std::vector<MeshPolygon> MeshPolygons(std::vector<std::vector<uint32_t>> index_lists) {
  std::vector<MeshPolygon> polygons;
  for (auto& indices : index_lists) polygons.push_back(MeshPolygon{std::move(indices), std::nullopt});
  return polygons;
}

// Hands back AddMesh's own result, so callers can check the faces or the error after the operation
// has ended.
std::expected<std::vector<Face>, ModelError> AddMeshInOperation(Model& model, const MeshInput& input) {
  auto operation = model.BeginOperation("mesh");
  EXPECT_TRUE(operation.has_value());
  const MeshSoftening softening{input.smooth_angle, input.soft_edges, input.flags};
  auto added = model.GetRootEntities().AddMesh(*operation, input.points, input.polygons, softening);
  // Commits after a refusal too. Tests that compare the model afterwards thus also show that a
  // refused mesh left nothing in the operation to be committed.
  EXPECT_TRUE(operation->Commit().has_value());
  return added;
}

// The root edge between the points at `a` and `b`.
std::optional<Edge> MeshEdgeBetween(const Model& model, const MeshPoint& a, const MeshPoint& b) {
  // Compares positions exactly and returns the first match. Where a mesh has separate edges at the
  // same place, this can't tell them apart.
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    const MeshPoint s = edge.GetStart().GetPosition();
    const MeshPoint e = edge.GetEnd().GetPosition();
    if ((s == a && e == b) || (s == b && e == a)) return edge;
  }
  return std::nullopt;
}

// Two unit triangles hinged on the x axis; the second is turned by `angle` about the hinge.
MeshInput HingedTriangles(double angle) {
  MeshInput input;
  // Points 0 and 1 are the hinge. At angle 0 the fourth point is (0.5, 1, 0), level with the rest,
  // so `angle` is the fold away from flat, in radians.
  input.points = {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}, {0.5, std::cos(angle), std::sin(angle)}};
  // The two triangles run along the hinge in opposite directions, 1 to 0 and 0 to 1, so both face
  // up when flat and the angle between their normals equals the fold.
  input.polygons = MeshPolygons({{0, 2, 1}, {0, 1, 3}});
  return input;
}

TEST(MeshAdditionTest, RepeatedCornersCollapseIntoOneSquareFace) {
  Model model = *ModelBuilder().Build();
  MeshInput input;
  input.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Corner 1 comes twice in a row, and corner 0 closes the list again. Dropping both repeats
  // leaves 0, 1, 2, 3.
  input.polygons = MeshPolygons({{0, 1, 1, 2, 3, 0}});
  const auto faces = AddMeshInOperation(model, input);
  ASSERT_TRUE(faces.has_value()) << faces.error().message;
  ASSERT_EQ(faces->size(), 1u);
  // A repeat that was kept would add a fifth side with no length.
  EXPECT_EQ((*faces)[0].GetOuterLoop().GetEdgeUses().size(), 4u);
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
  EXPECT_EQ(model.GetRootEntities().GetVertices().size(), 4u);
  test::ExpectValidModel(model);
}

TEST(MeshAdditionTest, EdgesAreSharedByIndexNotByPosition) {
  struct Case {
    const char* name;
    std::vector<MeshPoint> points;
    std::vector<std::vector<uint32_t>> polygons;
    size_t vertices;
    size_t edges;
  };
  // Two triangles sharing side 1-2 need 3 + 3 - 1 = 5 edges. In the second case points 4 and 5 lie
  // exactly on 1 and 2 but have other indices, so nothing is shared and 6 edges remain. Points
  // that no polygon uses make no vertex, and a mesh without polygons is a success with no faces.
  const std::vector<Case> cases = {
      {"shared indices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}, 4, 5},
      {"equal positions, other indices",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},
       {{0, 1, 2}, {5, 4, 3}},
       6,
       6},
      {"an unused point", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {{0, 1, 2}}, 3, 3},
      {"no polygons", {{0, 0, 0}}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = *ModelBuilder().Build();
    MeshInput input;
    input.points = c.points;
    input.polygons = MeshPolygons(c.polygons);
    const auto faces = AddMeshInOperation(model, input);
    ASSERT_TRUE(faces.has_value()) << faces.error().message;
    // The polygons are triangles, which can't be bent, so each gives exactly one face.
    EXPECT_EQ(faces->size(), c.polygons.size());
    EXPECT_EQ(model.GetRootEntities().GetVertices().size(), c.vertices);
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), c.edges);
    test::ExpectValidModel(model);
  }
}

TEST(MeshAdditionTest, NonPlanarConvexPolygonBecomesFanWithSoftDiagonal) {
  Model model = *ModelBuilder().Build();
  MeshInput input;
  // The third corner is lifted by 0.3, so the four corners do not lie in one plane and the quad is
  // cut into triangles.
  input.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3}, {0, 1, 0}};
  input.polygons = MeshPolygons({{0, 1, 2, 3}});
  const auto faces = AddMeshInOperation(model, input);
  ASSERT_TRUE(faces.has_value()) << faces.error().message;
  ASSERT_EQ(faces->size(), 2u);
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    // The four sides of the quad have one face each; the cut between the triangles is the one edge
    // with two. It is softened although the input asks for no softening at all.
    const bool diagonal = edge.GetFaces().size() == 2;
    EXPECT_EQ(edge.IsSoft(), diagonal);
    EXPECT_EQ(edge.IsSmooth(), diagonal);
  }
  // The fan spreads from the first corner, so the cut joins corners 0 and 2, not 1 and 3.
  const auto diagonal = MeshEdgeBetween(model, input.points[0], input.points[2]);
  ASSERT_TRUE(diagonal.has_value());
  EXPECT_TRUE(diagonal->IsSoft());
  test::ExpectValidModel(model);
}

TEST(MeshAdditionTest, SharedEdgeSofteningRules) {
  struct Case {
    const char* name;
    double fold;
    double smooth_angle;
    std::vector<uint8_t> flags;
    std::vector<std::pair<uint32_t, uint32_t>> soft_edges;
    bool soft;
  };
  // A fold of 0.3 is within 0.5 and softens; 0.7 is not and stays hard. One polygon with flag 0 is
  // enough to cancel the angle rule. The last case fails both the angle and the flags, yet the
  // listed pair, written as 1, 0, still softens the hinge.
  const std::vector<Case> cases = {
      {"within the angle", 0.3, 0.5, {}, {}, true}, {"beyond the angle", 0.7, 0.5, {}, {}, false},
      {"angle test off", 0.0, 0.0, {}, {}, false},  {"one polygon unflagged", 0.3, 0.5, {1, 0}, {}, false},
      {"both flagged", 0.3, 0.5, {1, 1}, {}, true}, {"listed, either order", 0.7, 0.5, {1, 0}, {{1, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = *ModelBuilder().Build();
    MeshInput input = HingedTriangles(c.fold);
    input.smooth_angle = c.smooth_angle;
    input.flags = c.flags;
    input.soft_edges = c.soft_edges;
    ASSERT_TRUE(AddMeshInOperation(model, input).has_value());
    const auto hinge = MeshEdgeBetween(model, input.points[0], input.points[1]);
    ASSERT_TRUE(hinge.has_value());
    EXPECT_EQ(hinge->IsSoft(), c.soft);
    EXPECT_EQ(hinge->IsSmooth(), c.soft);
    // This side belongs to one triangle only, so there is no second face to blend with and it
    // stays hard in each case.
    const auto outer = MeshEdgeBetween(model, input.points[0], input.points[2]);
    ASSERT_TRUE(outer.has_value());
    EXPECT_FALSE(outer->IsSoft());
  }
}

// Everything else speaks for softening: the fold of 0.1 is far below the angle, and the hinge is
// listed. The count of faces must overrule both.
TEST(MeshAdditionTest, EdgeOfThreeFacesIsNeverSoftened) {
  Model model = *ModelBuilder().Build();
  MeshInput input = HingedTriangles(0.1);
  // Becomes point 4, straight above the hinge, and the triangle added next stands on the hinge as
  // its third face.
  input.points.push_back({0.5, 0, 1});
  input.polygons.push_back(MeshPolygon{{0, 4, 1}, std::nullopt});
  input.smooth_angle = 3.0;
  input.soft_edges = {{0, 1}};
  ASSERT_TRUE(AddMeshInOperation(model, input).has_value());
  const auto hinge = MeshEdgeBetween(model, input.points[0], input.points[1]);
  ASSERT_TRUE(hinge.has_value());
  EXPECT_EQ(hinge->GetFaces().size(), 3u);
  EXPECT_FALSE(hinge->IsSoft());
}

TEST(MeshAdditionTest, FacesComeBackInPolygonOrderWithTheirMaterial) {
  ModelBuilder builder;
  const Material red = builder.AddMaterial("red", Color{1, 0, 0, 1});
  Model model = *builder.Build();
  MeshInput input;
  input.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
  // The plain triangle comes first although its points have the higher indices, so faces ordered
  // by point index would fail. The bent quad gives two faces, three in all.
  input.polygons = {MeshPolygon{{4, 5, 6}, std::nullopt}, MeshPolygon{{0, 1, 2, 3}, red}};
  const auto faces = AddMeshInOperation(model, input);
  ASSERT_TRUE(faces.has_value()) << faces.error().message;
  ASSERT_EQ(faces->size(), 3u);
  EXPECT_FALSE((*faces)[0].GetMaterial().has_value());
  // Fan triangles take their polygon's place in the order and both begin at its first corner: 0,
  // 1, 2 and then 0, 2, 3. The loops are compared with their starting corner, not just as sets of
  // points.
  const std::vector<std::vector<MeshPoint>> expected = {
      {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3}}, {{0, 0, 0}, {1, 1, 0.3}, {0, 1, 0}}};
  for (size_t f = 0; f < faces->size(); ++f) {
    EXPECT_EQ((*faces)[f].LoopPolygons(cgmath::Affine3<double>{})[0], expected[f]) << "face " << f;
  }
  // Both triangles of the fan carry the material of the polygon they were cut from.
  EXPECT_EQ((*faces)[1].GetMaterial()->GetId(), red.GetId());
  EXPECT_EQ((*faces)[2].GetMaterial()->GetId(), red.GetId());
  test::ExpectValidModel(model);
}

TEST(MeshAdditionTest, NewFacesAreNotMergedWithExistingGeometry) {
  ModelBuilder builder;
  test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(0, 0, 2)});
  Model model = *builder.Build();
  const size_t faces_before = model.GetRootEntities().GetFaces().size();
  MeshInput input;
  // This square overlaps the existing one in its plane, from 1 to 2 in x and y, where merging
  // would have to split sides and faces.
  input.points = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
  input.polygons = MeshPolygons({{0, 1, 2, 3}});
  ASSERT_TRUE(AddMeshInOperation(model, input).has_value());
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), faces_before + 1);
  // Four edges for each square. A side cut at a crossing would raise the count.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 8u);
}

TEST(MeshAdditionTest, RefusalsLeaveTheModelAsItWas) {
  ModelBuilder other_builder;
  const Material foreign = other_builder.AddMaterial("foreign", Color{0, 0, 1, 1});
  const Model other = *other_builder.Build();
  const double nan = std::nan("");
  // A unit square, then point 4 in line with points 0 and 1, which serves for the collinear
  // corners and the bow tie.
  const std::vector<MeshPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
  struct Case {
    const char* name;
    std::vector<MeshPoint> points;
    std::vector<MeshPolygon> polygons;
    std::vector<uint8_t> flags;
    int32_t code;
    const char* message;
  };
  // Index 6 is past the five points, and the good polygon before it must not survive. In 0, 1, 1,
  // 0 two corners remain once repeats go. The bow tie's sides from (2, 0) to (0, 1) and from (1,
  // 1) to (0, 0) cross at (2/3, 2/3). In the last case points 2 and 5 have different indices but
  // one position, so crossings are judged by position although edges are shared by index.
  const std::vector<Case> cases = {
      {"a point not finite", {{0, 0, 0}, {nan, 0, 0}}, {}, {}, 1, "mesh points must be finite"},
      {"flags of the wrong count",
       square,
       MeshPolygons({{0, 1, 2}}),
       {1, 1},
       1,
       "a mesh needs one softening flag per polygon"},
      {"a foreign material",
       square,
       {MeshPolygon{{0, 1, 2}, foreign}},
       {},
       0,
       "mesh materials must belong to this model"},
      {"a missing point after a good polygon",
       square,
       MeshPolygons({{0, 1, 2}, {0, 2, 6}}),
       {},
       1,
       "a mesh polygon refers to a missing point"},
      {"two distinct corners",
       square,
       MeshPolygons({{0, 1, 1, 0}}),
       {},
       1,
       "a mesh polygon needs three points that span an area"},
      {"collinear corners",
       square,
       MeshPolygons({{0, 1, 4}}),
       {},
       1,
       "a mesh polygon needs three points that span an area"},
      {"a dented polygon that isn't planar",
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0.3}, {0, 2, 0}},
       MeshPolygons({{0, 1, 2, 3, 4}}),
       {},
       1,
       "a mesh polygon that isn't planar must be convex"},
      {"a planar bow tie",
       square,
       MeshPolygons({{0, 4, 3, 2}}),
       {},
       1,
       "a mesh polygon must not cross itself or pass a corner twice"},
      {"a corner visited twice",
       square,
       MeshPolygons({{0, 1, 2, 0, 2, 3}}),
       {},
       1,
       "a mesh polygon must not cross itself or pass a corner twice"},
      {"another index at a corner's position",
       {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
       MeshPolygons({{0, 1, 2, 3, 4, 5}}),
       {},
       1,
       "a mesh polygon must not cross itself or pass a corner twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    // The model starts with a face, so the comparison covers existing geometry as well as
    // leftovers of the mesh.
    test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(0, 0, 2)});
    Model model = *builder.Build();
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    MeshInput input;
    input.points = c.points;
    input.polygons = c.polygons;
    input.flags = c.flags;
    const auto faces = AddMeshInOperation(model, input);
    ASSERT_FALSE(faces.has_value());
    EXPECT_EQ(faces.error(), ModelError(c.code, c.message));
    // The helper has committed by now, so this compares the state before the call with the state
    // after the commit.
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

TEST(MeshAdditionTest, RefusedOutsideTheOperationOrInADeadContext) {
  Model model = *ModelBuilder().Build();
  const std::vector<MeshPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<MeshPolygon> polygons = MeshPolygons({{0, 1, 2}});
  Model other = *ModelBuilder().Build();
  // A real, open operation, but of another model. That it is active somewhere is not enough.
  auto foreign_operation = other.BeginOperation("other");
  ASSERT_TRUE(foreign_operation.has_value());
  const auto refused = model.GetRootEntities().AddMesh(*foreign_operation, points, polygons, MeshSoftening{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            ModelError(ModelError::kInvalidState, "adding a mesh requires the active operation for this model"));
  foreign_operation->Abort();

  auto operation = model.BeginOperation("mesh");
  ASSERT_TRUE(operation.has_value());
  // The operation is the right one here, so the refusal comes from context 999, which the model
  // does not have.
  const Entities dead(model.GetState(), 999);
  const auto dead_context = dead.AddMesh(*operation, points, polygons, MeshSoftening{});
  ASSERT_FALSE(dead_context.has_value());
  EXPECT_EQ(dead_context.error(), ModelError(ModelError::kInvalidEntity, "a mesh needs a valid drawing context"));
  operation->Abort();
}

// A wavy grid of quads, bent ones becoming fans, with a flat band of planar quads, two materials, a listed soft edge
// and polygon flags; large enough that the builder places its records from several threads.
MeshInput WavyQuadGrid(const std::vector<Material>& materials) {
  // Gives 181 * 181 = 32761 points and 180 * 180 = 32400 quads.
  constexpr uint32_t kSide = 180;
  MeshInput input;
  for (uint32_t j = 0; j <= kSide; ++j) {
    for (uint32_t i = 0; i <= kSide; ++i) {
      // Rows 0 to 19 lie at z = 0, so the quads between them are flat and stay whole. Above them
      // the wave lifts the corners unevenly, and bent quads split.
      const double z = j < 20 ? 0.0 : 0.05 * std::sin(0.3 * i) * std::cos(0.2 * j);
      input.points.push_back({double(i), double(j), z});
    }
  }
  for (uint32_t j = 0; j < kSide; ++j) {
    for (uint32_t i = 0; i < kSide; ++i) {
      // Points are numbered row by row with kSide + 1 in a row, so the corner above `a` is a +
      // kSide + 1. The quad at i = 0, j = 1 starts at point 181.
      const uint32_t a = j * (kSide + 1) + i;
      // The materials alternate in patches 7 quads wide and 5 high, so faces with different
      // materials meet at many edges.
      input.polygons.push_back({{a, a + 1, a + kSide + 2, a + kSide + 1}, materials[(i / 7 + j / 5) % 2]});
      // Clears the flag where i + j is divisible by 3, so flagged and unflagged neighbours meet
      // all over the grid.
      input.flags.push_back(static_cast<uint8_t>((i + j) % 3 != 0));
    }
  }
  input.smooth_angle = 0.02;
  // The bottom and left sides of the first quad. The second pair has the larger index first, so
  // both orders are used.
  input.soft_edges = {{0, 1}, {kSide + 1, 0}};
  return input;
}

TEST(MeshAdditionTest, TheBuilderMakesTheRecordsOfAMeshAddedInAnOperation) {
  // Both ways start with the same builder steps in the same order, so whatever ids those steps use
  // up, the mesh begins from the same state. The paths part only at the mesh.
  const auto build = [](bool in_operation) {
    ModelBuilder builder;
    test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(-5, -5, 2)});
    const std::vector<Material> materials{builder.AddMaterial("a", Color{1, 0, 0, 1}),
                                          builder.AddMaterial("b", Color{0, 1, 0, 1})};
    const MeshInput input = WavyQuadGrid(materials);
    if (in_operation) {
      // Here the builder's work ends before the mesh is added, and an operation on the finished
      // model adds it.
      Model model = *builder.Build();
      EXPECT_TRUE(AddMeshInOperation(model, input).has_value());
      return model;
    }
    const MeshSoftening softening{input.smooth_angle, input.soft_edges, input.flags};
    const auto faces = builder.AddMesh(builder.RootEntities(), input.points, input.polygons, softening);
    EXPECT_TRUE(faces.has_value());
    // The builder returns a count of faces. More faces than polygons shows that some quads were
    // cut, so the comparison covers fans too.
    EXPECT_GT(faces.value_or(0), input.polygons.size());
    return *builder.Build();
  };
  const Model added = build(true);
  const Model built = build(false);
  test::ExpectValidModel(built);
  // Compares the full snapshots. Since the built model was just found valid, equality carries that
  // over to the other one.
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*added.GetState()), test::Snapshot(*built.GetState())), "");
}

// The builder finds a large mesh's edges and lays out its records in ranges side by side; the ids must still follow
// the sides in order: each edge made at its first side, each vertex with the first edge at it, smaller point first.
// The points are numbered out of the faces' order, so that ranges of points and ranges of faces do not line up.
// A wavy grid of `side` by `side` cells over [0, side] in x and y, two triangles a cell.
MeshInput WavyGrid(uint32_t side) {
  MeshInput input;
  for (uint32_t j = 0; j <= side; ++j) {
    // The height is zero along both axes and changes faster away from them, so the points do not
    // lie in one plane.
    for (uint32_t i = 0; i <= side; ++i) input.points.push_back({double(i), double(j), std::sin(0.05 * i * j)});
  }
  for (uint32_t j = 0; j < side; ++j) {
    for (uint32_t i = 0; i < side; ++i) {
      const uint32_t a = j * (side + 1) + i;
      // The two triangles of a cell share the diagonal from `a` to the opposite corner and turn
      // the same way. Triangles need no fan, so the mesh has exactly two faces a cell.
      input.polygons.push_back({{a, a + 1, a + side + 2}, std::nullopt});
      input.polygons.push_back({{a, a + side + 2, a + side + 1}, std::nullopt});
    }
  }
  return input;
}

// The hull a large context's placements are bounded by is made beside the validation for a context that places
// nothing; a turned placement's bounds are those of its points turned, so a hull of the wrong context, of part of
// its vertices, or one that leaves out what the context places, shows.
void ExpectRootBounds(const Model& model, const cgmath::BBox3<double>& expected) {
  const std::optional<cgmath::BBox3<double>> bounds = model.GetRootEntities().GetBounds();
  // The bounds are optional and are read below, so a missing box must end the helper here.
  ASSERT_TRUE(bounds);
  for (const auto& [got, want] : {std::pair(bounds->min, expected.min), std::pair(bounds->max, expected.max)}) {
    // Turning points rounds their coordinates, so the corners are compared with a small tolerance
    // and not exactly.
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
  }
}

TEST(MeshAdditionTest, TurnedLargeMeshesAreBoundedByTheirPointsTurned) {
  // Gives 261 * 261 = 68121 points, above the 65536 that the test asks for. The second grid has
  // 257 * 257 = 66049.
  const MeshInput grid = WavyGrid(260);
  MeshInput other = WavyGrid(256);
  // Shifted, mirrored in y and stretched in z, so the two point sets have different extents. Using
  // one definition's hull for the other would move the bounds.
  for (MeshPoint& p : other.points) p = {p.x + 100, -p.y, 3 * p.z};
  ASSERT_GE(other.points.size(), size_t{1} << 16);
  const auto turned = cgmath::Affine3<double>::Rotation({3, -2, 1}, {1, 2, 3}, 35);
  const auto tilted = cgmath::Affine3<double>::Rotation({}, {1, 0, 0}, 60);
  // Lies well outside both grids, so leaving out the small triangle would visibly shrink the box.
  const MeshPoint far_off{40, 500, -300};
  // In the first round both large contexts hold just their mesh. In the second, one of them also
  // places the small definition, so its own vertices no longer suffice for its bounds.
  for (const bool grid_places_more : {false, true}) {
    SCOPED_TRACE(grid_places_more);
    ModelBuilder builder;
    const ComponentDefinition small = builder.AddComponentDefinition("small");
    const std::vector<MeshPoint> triangle{far_off, far_off + cgmath::Vector3<double>{1, 0, 0},
                                          far_off + cgmath::Vector3<double>{0, 1, 0}};
    ASSERT_TRUE(builder.AddMesh(small.GetEntities(), triangle, MeshPolygons({{0, 1, 2}}), {}));
    const ComponentDefinition first = builder.AddComponentDefinition("first");
    const ComponentDefinition second = builder.AddComponentDefinition("second");
    ASSERT_TRUE(builder.AddMesh(first.GetEntities(), grid.points, grid.polygons, {}));
    ASSERT_TRUE(builder.AddMesh(second.GetEntities(), other.points, other.polygons, {}));
    // The small definition goes inside `second`, not into the root, so the root reaches it through
    // two placements.
    if (grid_places_more) builder.AddComponentInstance(second.GetEntities(), "", small, {}, std::nullopt, false);
    builder.AddComponentInstance(builder.RootEntities(), "", first, turned, std::nullopt, false);
    builder.AddComponentInstance(builder.RootEntities(), "", second, tilted, std::nullopt, false);
    auto built = builder.Build();
    ASSERT_TRUE(built) << built.error().message;

    // The expected box is grown point by point after turning. Turning the corners of an upright
    // box instead would give a looser one.
    cgmath::BBox3<double> expected;
    for (const MeshPoint& p : grid.points) expected.Grow(turned(p));
    for (const MeshPoint& p : other.points) expected.Grow(tilted(p));
    if (grid_places_more) {
      // The inner placement is the identity, so the outer tilt alone moves these points.
      for (const MeshPoint& p : triangle) expected.Grow(tilted(p));
    }
    ExpectRootBounds(*built, expected);
  }
}

// A large mesh's hull is started with its own vertices; whatever else its context holds, made before or after it,
// bounds the context's placements too.
TEST(MeshAdditionTest, ALargeMeshsPlacementsAreBoundedByWhatItsContextHoldsBesideIt) {
  const MeshInput grid = WavyGrid(260);
  ASSERT_GE(grid.points.size(), size_t{1} << 16);
  const auto turned = cgmath::Affine3<double>::Rotation({3, -2, 1}, {1, 2, 3}, 35);
  const MeshPoint far_off{40, 500, -300};
  // Unlike the test above, this triangle goes into the same context as the large mesh, with no
  // placement between them.
  const std::vector<MeshPoint> triangle{far_off, far_off + cgmath::Vector3<double>{1, 0, 0},
                                        far_off + cgmath::Vector3<double>{0, 1, 0}};
  for (const bool triangle_first : {false, true}) {
    SCOPED_TRACE(triangle_first ? "a triangle made before the mesh" : "a triangle made after the mesh");
    ModelBuilder builder;
    const ComponentDefinition definition = builder.AddComponentDefinition("grid");
    // Made a lambda so that the same mesh can be added on either side of the large one. A hull
    // begun with the large mesh must take in vertices that were there before it as well as later
    // ones.
    const auto add_triangle = [&] {
      ASSERT_TRUE(builder.AddMesh(definition.GetEntities(), triangle, MeshPolygons({{0, 1, 2}}), {}));
    };
    if (triangle_first) add_triangle();
    ASSERT_TRUE(builder.AddMesh(definition.GetEntities(), grid.points, grid.polygons, {}));
    if (!triangle_first) add_triangle();
    builder.AddComponentInstance(builder.RootEntities(), "", definition, turned, std::nullopt, false);
    auto built = builder.Build();
    ASSERT_TRUE(built) << built.error().message;

    cgmath::BBox3<double> expected;
    for (const MeshPoint& p : grid.points) expected.Grow(turned(p));
    // The triangle shares the grid's definition, so the same turn applies to it. Being far off, it
    // sets part of the box.
    for (const MeshPoint& p : triangle) expected.Grow(turned(p));
    ExpectRootBounds(*built, expected);
  }
}

TEST(MeshAdditionTest, TheBuilderMakesALargeMeshsEdgesAndVerticesInTheOrderItsSidesFirstUseThem) {
  constexpr uint32_t kSide = 200;
  constexpr uint32_t kPoints = (kSide + 1) * (kSide + 1);
  // Scatters the grid's points over the indices. 7919 shares no factor with kPoints = 201 * 201 =
  // 40401, so no two points get the same index and none is left unset. Grid point 0 stays 0, 1
  // goes to 7919, and 202 goes to 23999.
  const auto point_of = [](uint32_t grid) { return static_cast<uint32_t>((uint64_t{grid} * 7919) % kPoints); };
  MeshInput input;
  input.points.resize(kPoints);
  for (uint32_t j = 0; j <= kSide; ++j) {
    for (uint32_t i = 0; i <= kSide; ++i) {
      input.points[point_of(j * (kSide + 1) + i)] = {double(i), double(j), 0.1 * std::sin(0.3 * i + 0.2 * j)};
    }
  }
  for (uint32_t j = 0; j < kSide; ++j) {
    for (uint32_t i = 0; i < kSide; ++i) {
      const uint32_t a = j * (kSide + 1) + i;
      const uint32_t b = a + 1;
      const uint32_t c = a + kSide + 2;
      const uint32_t d = a + kSide + 1;
      input.polygons.push_back({{point_of(a), point_of(b), point_of(c)}, std::nullopt});
      input.polygons.push_back({{point_of(a), point_of(c), point_of(d)}, std::nullopt});
    }
  }
  // The expected order comes from a plain walk over the sides, one after another, which the
  // builder's result must match.
  std::vector<std::pair<MeshPoint, MeshPoint>> edges;
  std::vector<MeshPoint> vertices;
  std::set<std::pair<uint32_t, uint32_t>> seen_edges;
  std::vector<bool> seen_points(kPoints, false);
  for (const MeshPolygon& polygon : input.polygons) {
    for (size_t k = 0; k < 3; ++k) {
      // The smaller index comes first, so the two triangles beside an edge, which run along it in
      // opposite directions, give the same key. The remainder closes the triangle: side 2 joins
      // its third corner to its first.
      const uint32_t lo = std::min(polygon.indices[k], polygon.indices[(k + 1) % 3]);
      const uint32_t hi = std::max(polygon.indices[k], polygon.indices[(k + 1) % 3]);
      // The second use of an edge adds nothing, so an edge's place in the list is that of its
      // first side.
      if (!seen_edges.insert({lo, hi}).second) continue;
      // The first triangle has points 0, 7919 and 23999. Its first side adds vertices 0 and 7919,
      // the second adds 23999, and the third adds an edge but no vertex.
      for (const uint32_t point : {lo, hi}) {
        if (!seen_points[point]) vertices.push_back(input.points[point]);
        seen_points[point] = true;
      }
      edges.emplace_back(input.points[lo], input.points[hi]);
    }
  }

  ModelBuilder builder;
  ASSERT_TRUE(builder.AddMesh(builder.RootEntities(), input.points, input.polygons, {}).has_value());
  const Model model = *builder.Build();
  const std::vector<Edge> built_edges = model.GetRootEntities().GetEdges();
  // Must hold before the loop, which indexes both lists together. Here the count is 3 * 200 * 200
  // + 2 * 200 = 120400.
  ASSERT_EQ(built_edges.size(), edges.size());
  for (size_t e = 0; e < edges.size(); ++e) {
    // The direction is checked too: an edge starts at its lower-numbered point, whichever way its
    // first side ran.
    if (built_edges[e].GetStart().GetPosition() != edges[e].first ||
        built_edges[e].GetEnd().GetPosition() != edges[e].second) {
      ADD_FAILURE() << "edge " << e << " is not the " << e << "th edge the sides use";
      // One edge out of place can shift all that follow, so the first difference is reported and
      // the rest are skipped.
      break;
    }
  }
  const std::vector<Vertex> built_vertices = model.GetRootEntities().GetVertices();
  ASSERT_EQ(built_vertices.size(), vertices.size());
  for (size_t v = 0; v < vertices.size(); ++v) {
    // Positions are enough to tell the vertices apart, because no two points of the grid coincide
    // in x and y.
    if (built_vertices[v].GetPosition() != vertices[v]) {
      ADD_FAILURE() << "vertex " << v << " is not the " << v << "th point the edges reach";
      break;
    }
  }
}

TEST(MeshAdditionTest, TheBuilderRefusesAMeshAsAnOperationDoes) {
  const auto with_square = [](ModelBuilder& builder) {
    test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(0, 0, 2)});
  };
  ModelBuilder untouched;
  with_square(untouched);
  // The state of a builder that never saw a mesh. After a refusal, the other builders must end up
  // exactly here.
  const test::StateSnapshot expected = test::Snapshot(*untouched.Build()->GetState());
  const std::vector<MeshPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
  struct Case {
    const char* name;
    std::vector<MeshPoint> points;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<uint8_t> flags;
  };
  // 1e300 is finite but out of range, and that case has no polygons, so points are checked even
  // when nothing uses them. The mesh with a missing point has a good polygon first, which the
  // builder must not keep.
  const std::vector<Case> cases = {
      {"a point out of range", {{0, 0, 0}, {1e300, 0, 0}}, {}, {}},
      {"flags of the wrong count", square, {{0, 1, 2}}, {1, 1}},
      {"a missing point after a good polygon", square, {{0, 1, 2}, {0, 2, 6}}, {}},
      {"a planar bow tie", square, {{0, 4, 3, 2}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshInput input;
    input.points = c.points;
    input.polygons = MeshPolygons(c.polygons);
    input.flags = c.flags;
    // This model has no square, because it serves just to obtain the operation's error for the
    // comparison below.
    Model model = *ModelBuilder().Build();
    const auto in_operation = AddMeshInOperation(model, input);
    ASSERT_FALSE(in_operation.has_value());
    ModelBuilder builder;
    with_square(builder);
    const MeshSoftening softening{input.smooth_angle, input.soft_edges, input.flags};
    const auto refused = builder.AddMesh(builder.RootEntities(), input.points, input.polygons, softening);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), in_operation.error());
    // The builder must still build after a refusal, and what it builds must hold the square and
    // nothing of the mesh.
    EXPECT_EQ(test::FirstDifference(expected, test::Snapshot(*builder.Build()->GetState())), "");
  }
}

// A builder's model is checked whole when it is built. A mesh's own records are checked as they are made, so the
// model is refused at the build only for what other steps did, before or after the mesh, or for a mesh's edge
// shorter than the point tolerance.
TEST(MeshAdditionTest, TheBuilderStillRefusesWhatItsMeshStepDidNotCheck) {
  const std::vector<MeshPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Case {
    const char* name;
    std::vector<MeshPoint> points;
    // Steps taken around the mesh; an empty one is skipped. The later step is handed the first
    // root face, so it can act on what the mesh made.
    std::function<void(ModelBuilder&)> before;
    std::function<void(ModelBuilder&, const Face&)> after;
  };
  // The ends are 1e-12 apart. The edge stands at x = 5, away from the mesh, so it can't disturb
  // the mesh step itself.
  const auto short_edge = [](ModelBuilder& builder) {
    const Vertex a = builder.AddVertex(builder.RootEntities(), {5, 0, 0});
    const Vertex b = builder.AddVertex(builder.RootEntities(), {5, 0, 1e-12});
    builder.AddEdge(builder.RootEntities(), a, b, std::nullopt, false, false, false);
  };
  const std::vector<Case> cases = {
      {"an edge too short made before the mesh", square, short_edge, nullptr},
      {"an edge too short made after the mesh", square, nullptr,
       [&](ModelBuilder& builder, const Face&) { short_edge(builder); }},
      {"a mesh face put on a material instead of a layer", square, nullptr,
       [](ModelBuilder& builder, const Face& face) {
         const Material material = builder.AddMaterial("paint", Color{}, std::nullopt);
         // The call itself accepts a material where a layer belongs; the test expects the refusal
         // at the build.
         ASSERT_TRUE(builder.SetElementLayer(face, material).has_value());
       }},
      // The fan of a bent quad whose diagonal joins two corners a ten-billionth apart.
      {"a mesh whose fan diagonal is too short", {{0, 0, 0}, {0, 1, 0}, {5e-10, 0, 0}, {0, -1, 0.1}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    if (c.before) c.before(builder);
    const std::vector<MeshPolygon> polygons = MeshPolygons({{0, 1, 2, 3}});
    const auto added = builder.AddMesh(builder.RootEntities(), c.points, polygons, {});
    // The mesh step must succeed in each case. Otherwise the failed build at the end would say
    // nothing about the check made there.
    ASSERT_TRUE(added.has_value());
    if (c.after) {
      const std::vector<Face> faces = builder.RootEntities().GetFaces();
      ASSERT_FALSE(faces.empty());
      c.after(builder, faces.front());
    }
    EXPECT_FALSE(builder.Build().has_value());
  }
}

}  // namespace
}  // namespace model
