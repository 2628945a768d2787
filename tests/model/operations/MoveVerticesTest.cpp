// Tests of moving chosen vertices of a context, each by its own offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "AnnotationTestSupport.h"
#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/FaceHoles.h"
#include "model/Entities.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/WarpedFaceSplit.h"

namespace model::move_vertices_test {
namespace {

using test::P3;
using test::V3;

// New vertices at `points` joined into one face.
std::vector<Vertex> AddFaceThrough(ModelBuilder& builder, const Entities& context, const std::vector<P3>& points,
                                   std::optional<Material> material = std::nullopt) {
  std::vector<Vertex> vertices;
  // The returned handles keep the order of `points`, and tests pick corners by that index, so
  // `square[2]` is the vertex made from the third point.
  for (const P3& p : points) vertices.push_back(builder.AddVertex(context, p));
  const std::vector<Loop> loops = {test::AddLoopThrough(builder, context, vertices)};
  builder.AddFace(context, loops, material, false, std::nullopt);
  return vertices;
}

// Vertices at `points` joined by an open chain of edges.
std::vector<Edge> AddChain(ModelBuilder& builder, const Entities& context, const std::vector<P3>& points) {
  std::vector<Vertex> vertices;
  for (const P3& p : points) vertices.push_back(builder.AddVertex(context, p));
  std::vector<Edge> edges;
  // Comparing `i + 1` with the size, rather than `i` with the size minus one, keeps an empty list
  // from wrapping the unsigned count. Four points give three edges, each running from the earlier
  // vertex to the later one, which `ArcVertices` and `CurveVertices` depend on.
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    edges.push_back(builder.AddEdge(context, vertices[i], vertices[i + 1], std::nullopt, false, false, false));
  }
  return edges;
}

// The root holds a red unit square, a triangle, a square with a square hole, an L-shaped face, a half circle made an
// arc, a plain curve, a vertex at the edge of the supported range, a leader text at the square's corner (1, 1, 0) and
// another 2e-9 beside it, and a dimension along the square's first side. A group places a definition that holds a
// square of its own.
struct MoveFixture {
  Model model;
  Entities root;
  Entities inner;
  std::vector<Vertex> square;
  std::vector<Vertex> triangle;
  // Indices 0 to 3 are the outer square and 4 to 7 the hole, so `holed[6]` is the hole corner at
  // (13, 3, 0).
  std::vector<Vertex> holed;  // outer corners, then hole corners
  std::vector<Vertex> ell;
  std::vector<Vertex> inner_square;
  std::vector<Edge> arc_edges;
  ArcCurve arc;
  std::vector<Edge> curve_edges;
  Vertex far;
  Text pinned;
  Text beside;
  LinearDimension dimension;
  Material red;

  // Gives the live state rather than a copy, so checks made while an operation is still open see
  // what it has written so far.
  detail::ModelState& State() { return *model.GetState(); }
  // Rebuilds the chain's vertices from its edges: the start of the first edge, then the end of
  // each edge. Three edges give four vertices. This needs at least one edge, stored in chain order
  // and all pointing the same way, as `AddChain` makes them.
  std::vector<Vertex> ArcVertices() const {
    std::vector<Vertex> vertices{arc_edges.front().GetStart()};
    for (const Edge& edge : arc_edges) vertices.push_back(edge.GetEnd());
    return vertices;
  }
  std::vector<Vertex> CurveVertices() const {
    std::vector<Vertex> vertices{curve_edges.front().GetStart()};
    for (const Edge& edge : curve_edges) vertices.push_back(edge.GetEnd());
    return vertices;
  }
};

// Tests change the model, so they call this for a new fixture instead of sharing one. The shapes
// lie apart along x, so that moving one leaves the others alone.
MoveFixture MakeMoveFixture() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material red = b.AddMaterial("red", Color{1, 0, 0, 1});
  const std::vector<Vertex> square = AddFaceThrough(b, root, test::Square(0, 0, 1), red);
  const std::vector<Vertex> triangle = AddFaceThrough(b, root, {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}});
  std::vector<Vertex> holed;
  std::vector<Loop> holed_loops;
  // The outer ring has to come first: its loop is passed to `AddFace` ahead of the hole's, and its
  // corners take the first four places in `holed`. Both rings go into one face, which is why
  // `AddFaceThrough`, with its single loop, does not serve here.
  for (const std::vector<P3>& ring : {test::Square(10, 0, 4), test::Square(11, 1, 2)}) {
    std::vector<Vertex> ring_vertices;
    for (const P3& p : ring) ring_vertices.push_back(b.AddVertex(root, p));
    holed_loops.push_back(test::AddLoopThrough(b, root, ring_vertices));
    holed.insert(holed.end(), ring_vertices.begin(), ring_vertices.end());
  }
  b.AddFace(root, holed_loops, std::nullopt, false, std::nullopt);
  const std::vector<Vertex> ell =
      AddFaceThrough(b, root, {{40, 0, 0}, {42, 0, 0}, {42, 1, 0}, {41, 1, 0}, {41, 2, 0}, {40, 2, 0}});

  std::vector<P3> half_circle;
  // The inclusive bound gives four points at 0, 60, 120 and 180 degrees, so the half circle from
  // (21, 0, 0) to (19, 0, 0) has three edges.
  for (int i = 0; i <= 3; ++i) {
    const double angle = std::numbers::pi * i / 3;
    half_circle.push_back({20 + std::cos(angle), std::sin(angle), 0});
  }
  const std::vector<Edge> arc_edges = AddChain(b, root, half_circle);
  // Centre, radius and angles must agree with the points computed above: radius 1 about (20, 0,
  // 0), from 0 to pi. Changing one side without the other would describe an arc that its own edges
  // do not follow.
  const ArcCurve arc = b.AddArcCurve(root, arc_edges, {20, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, 0, std::numbers::pi, false);
  const std::vector<Edge> curve_edges = AddChain(b, root, {{30, 0, 0}, {31, 1, 0}, {32, 0, 0}, {33, 1, 0}});
  b.AddCurve(root, curve_edges);
  // This vertex has no edges, so pushing it further along x can fail on the coordinate range alone
  // and not on an edge or a face.
  const Vertex far = b.AddVertex(root, {kMaxCoordinate, 0, 0});
  const Text pinned = b.AddText(root, "corner", {1, 1, 0}, {0, 1, 0}, std::nullopt, false, test::LabelStyle());
  // This text is the counterpart of `pinned`: so close to the corner that a loose comparison would
  // take it along, yet it has to stay where it is.
  const Text beside = b.AddText(root, "beside", {1 + 2e-9, 1, 0}, {0, 1, 0}, std::nullopt, false, test::LabelStyle());
  // The dimension is given positions, not vertices. Its ends coincide with `square[0]` and
  // `square[1]`, and that coincidence is what the move has to notice.
  const LinearDimension dimension = b.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "", false);

  const ComponentDefinition definition = b.AddComponentDefinition("Part");
  // The definition's entities form a context of their own, so `inner_square` has the same
  // coordinates as `square` but does not belong to `root`.
  const Entities inner = definition.GetEntities();
  const std::vector<Vertex> inner_square = AddFaceThrough(b, inner, test::Square(0, 0, 1), red);
  b.AddGroup(root, "g", definition, {}, std::nullopt, false);
  auto built = b.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  // The values must follow the order in which the fields are declared. Several neighbours share a
  // type, so swapping two of them, such as `square` and `triangle`, would still compile and
  // quietly give tests the wrong shape.
  return {std::move(*built), root, inner,       square, triangle, holed,  ell,       inner_square,
          arc_edges,         arc,  curve_edges, far,    pinned,   beside, dimension, red};
}

// Runs the move in its own operation and commits it. A refused move must leave the state exactly as before the
// call while the operation is still open, so that the operation's own roll-back cannot hide a partial write.
std::expected<void, ModelError> MoveInOperation(Model& model, const Entities& context,
                                                const std::vector<Vertex>& vertices, const std::vector<V3>& offsets) {
  auto operation = model.BeginOperation("move");
  EXPECT_TRUE(operation.has_value());
  // Taken after the operation has begun, so whatever opening it changes in the state is not
  // mistaken for a write by the move.
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto result = context.MoveVertices(*operation, vertices, offsets);
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  } else {
    // The comparison has to come before `Abort`, which would undo a partial write and let the
    // check pass.
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
    operation->Abort();
  }
  return result;
}

// The faces at any of `corners`, ascending.
std::vector<Face> FacesAround(const std::vector<Vertex>& corners) {
  std::vector<Face> faces;
  for (const Vertex& corner : corners) {
    for (const Edge& edge : corner.GetEdges()) {
      for (const Face& face : edge.GetFaces()) {
        // A face is reached once per edge at each corner, so a lone square would turn up eight
        // times, from four corners with two edges each. The search keeps the first find.
        if (std::ranges::find(faces, face) == faces.end()) faces.push_back(face);
      }
    }
  }
  // The order by id does not depend on which corner or edge led to a face, so lists from before
  // and after a move can be compared directly.
  std::ranges::sort(faces, {}, &Face::GetId);
  return faces;
}

// One refused move: what is moved, by how much, and the error it must give.
struct MoveRefusal {
  std::vector<Vertex> vertices;
  std::vector<V3> offsets;
  ModelError expected;
};

TEST(MoveVerticesTest, RefusalsLeaveEverythingAsItWas) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. The vertices and ids
    // of a refusal exist only once a fixture is built, so each row makes its refusal from the
    // fixture it is handed.
    MoveRefusal (*make)(const MoveFixture&);
  };
  const std::vector<Row> rows = {
      {"spans of different lengths",
       [](const MoveFixture& f) -> MoveRefusal {
         return {{f.square[0], f.square[1]},
                 {{0, 0, 1}},
                 ModelError(ModelError::kInvalidArgument, "each moved vertex needs one offset")};
       }},
      {"offset not finite",
       [](const MoveFixture& f) -> MoveRefusal {
         // The first offset is good and the second is not, so checking just the first would let
         // this move through.
         return {{f.square[0], f.square[1]},
                 {{0, 0, 1}, {0, std::numeric_limits<double>::quiet_NaN(), 0}},
                 ModelError(ModelError::kInvalidArgument, "vertex offsets must be finite")};
       }},
      {"offset not finite, reported before the vertex's context",
       [](const MoveFixture& f) -> MoveRefusal {
         // Two things are wrong here, the infinite offset and the foreign vertex. The expected
         // error fixes which one is reported.
         return {{f.inner_square[0]},
                 {{std::numeric_limits<double>::infinity(), 0, 0}},
                 ModelError(ModelError::kInvalidArgument, "vertex offsets must be finite")};
       }},
      {"vertex of a nested context",
       [](const MoveFixture& f) -> MoveRefusal {
         // The valid root vertex comes first, so the refusal also shows that it was not moved
         // before the second one was examined.
         return {{f.square[0], f.inner_square[0]},
                 {{0, 0, 1}, {0, 0, 1}},
                 ModelError(ModelError::kInvalidEntity, "vertex is outside the drawing context")};
       }},
      {"vertex given twice, once without moving",
       [](const MoveFixture& f) -> MoveRefusal {
         // The first mention of `square[2]` has a zero offset. Dropping zero offsets before
         // looking for duplicates would leave one mention and wrongly accept the move. The error
         // also carries the id of the repeated vertex.
         return {
             {f.square[2], f.triangle[0], f.square[2]},
             {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}},
             ModelError(ModelError::kInvalidArgument, "each vertex can move once", {f.square[2].GetId().GetValue()})};
       }},
      {"position overflows",
       [](const MoveFixture& f) -> MoveRefusal {
         // The second vertex already sits at `kMaxCoordinate`, so adding 1 to x leaves the range
         // although the offset itself is finite and small. The good move listed first must not be
         // kept.
         return {{f.square[2], f.far},
                 {{0, 0, 1}, {1, 0, 0}},
                 ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("resulting vertex position"))};
       }},
      // The dimension's end and the leader text would follow first.
      {"edge collapses",
       [](const MoveFixture& f) -> MoveRefusal {
         // `square[1]` goes from (1, 0, 0) to (0, 0, 0), where `square[0]` is, so the edge between
         // them would have no length.
         return {{f.square[2], f.square[1]},
                 {{0, 0, 1}, {-1, 0, 0}},
                 ModelError(ModelError::kGeometry, "move would collapse an edge")};
       }},
      {"triangle corner onto its neighbour: the edge is reported before the face",
       [](const MoveFixture& f) -> MoveRefusal {
         // The corner goes from (3, 1, 0) to (3, 0, 0), onto `triangle[0]`. That also leaves the
         // triangle without area, so both errors would fit and the order of the checks decides.
         return {{f.triangle[2]}, {{0, -1, 0}}, ModelError(ModelError::kGeometry, "move would collapse an edge")};
       }},
      {"triangle flattened onto a line",
       [](const MoveFixture& f) -> MoveRefusal {
         // The corner goes from (3, 1, 0) to (5, 0, 0). The corners then lie at x = 3, 4 and 5 on
         // one line: no two meet, so no edge collapses, but the face has no area.
         return {{f.triangle[2]}, {{2, -1, 0}}, ModelError(ModelError::kGeometry, "move would degenerate a face")};
       }},
      {"hole corner pushed out of the face",
       [](const MoveFixture& f) -> MoveRefusal {
         // `holed[0]` is a corner of a single face, so the first face of its first edge is the one
         // the error has to name.
         const EntityId face = f.holed[0].GetEdges().front().GetFaces().front().GetId();
         // The hole corner goes from (13, 3) to (15, 5), beyond the outer corner at (14, 4). The
         // raised square corner is a valid change that must vanish with the refusal.
         return {
             {f.square[2], f.holed[6]},
             {{0, 0, 1}, {2, 2, 0}},
             detail::MakeFaceHoleError(face, 0, "has a hole crossing, coinciding with, or outside its outer boundary")};
       }},
      // Its inner corner and the corner across meet; the square, raised too, was split first.
      {"face bent into a shape no planar faces cover",
       [](const MoveFixture& f) -> MoveRefusal {
         const EntityId face = f.ell[0].GetEdges().front().GetFaces().front().GetId();
         // `ell[3]` goes from (41, 1, 0) and `ell[5]` from (40, 2, 0), both to (40, 1, -0.5). They
         // are not neighbours along the outline, so no edge collapses and the refusal comes from
         // the face itself.
         return {{f.square[2], f.ell[3], f.ell[5]},
                 {{0, 0, 1}, {-1, 0, -0.5}, {0, -1, -0.5}},
                 detail::MakeWarpedFaceError(face, 0)};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a new model, so a row that wrongly changes something cannot affect the
    // next one. The refusal is built afterwards because it holds handles into this model.
    MoveFixture f = MakeMoveFixture();
    const MoveRefusal refusal = row.make(f);
    const auto result = MoveInOperation(f.model, f.root, refusal.vertices, refusal.offsets);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), refusal.expected);
  }
}

TEST(MoveVerticesTest, DeletedVertexIsOutsideTheContext) {
  MoveFixture f = MakeMoveFixture();
  // The vertex has no edges, so deleting it directly leaves nothing that still refers to it. The
  // handle in `f` outlives the entity, and using it must give the same error as a vertex of
  // another context.
  test::CommitEdit(f.model, "erase", [&](detail::MutationWriter& writer) { writer.Delete(f.far.GetId()); });
  const auto result = MoveInOperation(f.model, f.root, {f.far}, {{0, 0, 1}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ModelError(ModelError::kInvalidEntity, "vertex is outside the drawing context"));
}

TEST(MoveVerticesTest, OnlyTheModelsActiveOperationMoves) {
  MoveFixture f = MakeMoveFixture();
  Model other;
  // This operation is active, but in another model. A check that asked only whether the operation
  // is active would accept it.
  auto foreign = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign.has_value());
  const std::vector<Vertex> vertices{f.square[0]};
  const std::vector<V3> offsets{{0, 0, 1}};
  test::ExpectRefusedWithoutChange<std::expected<void, ModelError>>(
      f.model, [&] { return f.root.MoveVertices(*foreign, vertices, offsets); }, ModelError::kInvalidState,
      "moving vertices requires the active operation for this model");
}

TEST(MoveVerticesTest, MovesOfNothingWriteNothing) {
  struct Row {
    const char* name;
    std::vector<V3> offsets;  // for the square's corners, in order
  };
  // The second row mixes in negative zeros, which compare equal to zero but differ in their bits,
  // so they have to count as no movement too.
  const std::vector<Row> rows = {
      {"no vertices", {}},
      {"zero offsets", {{0, 0, 0}, {-0.0, 0, 0}, {0, 0, 0}, {0, 0, -0.0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveFixture f = MakeMoveFixture();
    // Takes as many corners as the row has offsets, none or four, so the two lists agree in length
    // and the call cannot be refused for that.
    const std::vector<Vertex> vertices(f.square.begin(), f.square.begin() + row.offsets.size());
    auto operation = f.model.BeginOperation("move");
    ASSERT_TRUE(operation.has_value());
    const test::StateSnapshot before = test::Snapshot(f.State());
    ASSERT_TRUE(f.root.MoveVertices(*operation, vertices, row.offsets).has_value());
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(f.State())), "");
    // An unchanged state alone would not rule out a record rewritten with its old values. The
    // journal count and `HasChanges` show that nothing was recorded either.
    EXPECT_EQ(test::JournaledRecordCount(f.model), 0u);
    EXPECT_FALSE(operation->HasChanges());
  }
}

TEST(MoveVerticesTest, BentFacesFoldIntoPlanarFacesWithTheirAttributes) {
  struct Row {
    const char* name;
    bool inner;                 // the definition's square instead of the root's
    std::vector<size_t> moved;  // corners of the square
    V3 offset;
    size_t faces;  // where the square was
  };
  // Raising one corner or two opposite ones leaves four points that share no plane, so the square
  // becomes two triangles. Sliding a corner to (1.25, 1.5, 0) or lifting all four by 0.5 keeps a
  // common plane, so one face remains.
  const std::vector<Row> rows = {
      {"one corner raised", false, {2}, {0, 0, 0.5}, 2},
      {"one corner raised inside a definition", true, {2}, {0, 0, 0.5}, 2},
      {"two opposite corners raised", false, {1, 3}, {0, 0, 0.5}, 2},
      {"one corner slid in the plane", false, {2}, {0.25, 0.5, 0}, 1},
      {"every corner raised alike", false, {0, 1, 2, 3}, {0, 0, 0.5}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveFixture f = MakeMoveFixture();
    const Entities& context = row.inner ? f.inner : f.root;
    const std::vector<Vertex>& square = row.inner ? f.inner_square : f.square;
    std::vector<Vertex> vertices;
    for (const size_t corner : row.moved) vertices.push_back(square[corner]);
    const std::vector<V3> offsets(vertices.size(), row.offset);
    // The counts are taken before the move because the checks below are relative to them, which
    // keeps them independent of the other shapes in the context.
    const size_t edges_before = context.GetEdges().size();
    const size_t faces_before = context.GetFaces().size();

    auto operation = f.model.BeginOperation("move");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(context.MoveVertices(*operation, vertices, offsets).has_value());
    const auto changes = operation->Commit();
    ASSERT_TRUE(changes.has_value());
    // The mask ignores other kinds of change, but both of these must be set, in the rows that keep
    // a single face as well. They are looked up in the moved square's own context, which for the
    // second row is the definition's.
    EXPECT_EQ(changes->GetContextChangeKinds(context) & (ChangeCategory::kGeometry | ChangeCategory::kTopology),
              ChangeCategory::kGeometry | ChangeCategory::kTopology);

    // The corners start at z = 0, so the new height equals the offset's z, including 0 for the
    // slid corner.
    for (const Vertex& vertex : vertices) EXPECT_EQ(vertex.GetPosition().z, row.offset.z);
    // The one old face gives way to `row.faces` faces, so a square folded in two raises the count
    // by one.
    EXPECT_EQ(context.GetFaces().size(), faces_before - 1 + row.faces);
    // Cutting a face into n pieces takes n - 1 new edges, so two pieces add one edge and an uncut
    // face adds none.
    EXPECT_EQ(context.GetEdges().size(), edges_before - 1 + row.faces);
    const std::vector<Face> pieces = FacesAround(square);
    EXPECT_EQ(pieces.size(), row.faces);
    for (const Face& piece : pieces) {
      EXPECT_TRUE(detail::IsFacePlanar(f.State(), piece.GetId()));
      // The square faced up before the move. A piece whose loop ran the other way would be planar
      // and have the right material, and only this check would notice it.
      EXPECT_GT(piece.GetNormal().value_or(V3{}).z, 0);
      EXPECT_EQ(piece.GetMaterial(), f.red);
    }
    test::ExpectValidModel(f.model);
  }
}

TEST(MoveVerticesTest, FaceWarpedBeforeTheMoveStaysWarped) {
  MoveFixture f = MakeMoveFixture();
  // The corner is written straight through the writer because `MoveVertices` would fold the face
  // and leave nothing warped to test.
  test::CommitEdit(f.model, "warp", [&](detail::MutationWriter& writer) {
    writer.Edit(f.square[0].GetId()).payload.Get<detail::VertexRecord>().position.z = 0.25;
  });
  const std::vector<Face> warped = FacesAround(f.square);
  // The checks that follow index `warped[0]`, so the test has to stop here if the list does not
  // hold exactly one face.
  ASSERT_EQ(warped.size(), 1u);
  ASSERT_FALSE(detail::IsFacePlanar(f.State(), warped[0].GetId()));

  ASSERT_TRUE(MoveInOperation(f.model, f.root, {f.square[2]}, {{0, 0, 0.5}}).has_value());
  // Comparing the handles shows that the face is still the same entity, neither split nor
  // replaced. With heights 0.25, 0, 0.5 and 0 it is still bent, but it was bent before this move.
  EXPECT_EQ(FacesAround(f.square), warped);
  EXPECT_EQ(f.square[2].GetPosition(), (P3{1, 1, 0.5}));
}

TEST(MoveVerticesTest, PinnedTextsAndDimensionEndsFollowTheirVertices) {
  MoveFixture f = MakeMoveFixture();
  // Raising both corners at x = 1 by 1 tilts the square about its side at x = 0. It stays planar,
  // so no split gets in the way of the checks on the text and the dimension.
  ASSERT_TRUE(MoveInOperation(f.model, f.root, {f.square[2], f.square[1]}, {{0, 0, 1}, {0, 0, 1}}).has_value());
  EXPECT_EQ(f.pinned.GetPoint(), (P3{1, 1, 1}));
  // The leader is an offset from the text's point, so it must not change when that point moves.
  EXPECT_EQ(f.pinned.GetLeader(), (V3{0, 1, 0}));
  EXPECT_EQ(f.beside.GetPoint(), (P3{1 + 2e-9, 1, 0}));
  // The two ends follow separately: `square[0]` stays, so the start stays, while the end rises
  // with `square[1]`.
  EXPECT_EQ(f.dimension.GetStart(), (P3{0, 0, 0}));
  EXPECT_EQ(f.dimension.GetEnd(), (P3{1, 0, 1}));
  test::ExpectValidModel(f.model);
}

TEST(MoveVerticesTest, ArcsStayArcsOnlyWhenAllTheirVerticesMoveAlike) {
  struct Row {
    const char* name;
    std::vector<V3> offsets;  // per vertex along the arc and, the same, along the plain curve; missing ones stay
    bool arc_kept;
  };
  const V3 up{0, 0, 1};
  const std::vector<Row> rows = {
      {"every vertex by one offset", {up, up, up, up}, true},
      {"only some vertices", {up, up}, false},
      {"by different offsets", {up, up, up, {0, 0, 2}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveFixture f = MakeMoveFixture();
    std::vector<Vertex> vertices;
    std::vector<V3> offsets;
    // The arc and the plain curve have four vertices each and get the same offsets in one move, so
    // any difference in the outcome comes from the kind of curve. A row may list at most four
    // offsets.
    for (const std::vector<Vertex>& chain : {f.ArcVertices(), f.CurveVertices()}) {
      vertices.insert(vertices.end(), chain.begin(), chain.begin() + row.offsets.size());
      offsets.insert(offsets.end(), row.offsets.begin(), row.offsets.end());
    }
    // Read before the move, so the check at the end can tell whether the edges still belong to
    // this very curve.
    const std::optional<Curve> plain = f.curve_edges.front().GetCurve();
    ASSERT_TRUE(plain.has_value());

    ASSERT_TRUE(MoveInOperation(f.model, f.root, vertices, offsets).has_value());
    EXPECT_EQ(f.arc.IsValid(), row.arc_kept);
    for (const Edge& edge : f.arc_edges) {
      const std::optional<Curve> curve = edge.GetCurve();
      // The edges themselves survive in every row. When the arc is given up, they remain as edges
      // that belong to no curve.
      EXPECT_EQ(curve.has_value(), row.arc_kept);
      if (curve) {
        EXPECT_EQ(*curve, f.arc);
      }
    }
    if (row.arc_kept) {
      // Moving all vertices by (0, 0, 1) carries the centre from (20, 0, 0) to (20, 0, 1). Radius
      // and normal do not change when a shape is merely shifted.
      EXPECT_EQ(f.arc.GetCenter(), (P3{20, 0, 1}));
      EXPECT_EQ(f.arc.GetRadius(), 1);
      EXPECT_EQ(f.arc.GetNormal(), (V3{0, 0, 1}));
    }
    // A plain curve records no centre or radius that its points could contradict, so it stays even
    // when its vertices move unevenly.
    for (const Edge& edge : f.curve_edges) EXPECT_EQ(edge.GetCurve(), plain);
    test::ExpectValidModel(f.model);
  }
}

}  // namespace
}  // namespace model::move_vertices_test
