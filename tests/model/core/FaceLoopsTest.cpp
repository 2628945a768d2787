// Tests of a face's loops read as vertex ids and polygons, and of the checked read for extrusion.
#include <gtest/gtest.h>

#include <utility>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

using test::P3;
using A = cgmath::Affine3<double>;

// The faces are handles that resolve through the state held by `model`, so they can be read only
// while that model holds the state. `pinch_vertices` lists a, b, c, d, e once each, although the
// pinched loop visits a twice.
struct LoopFaces {
  Model model;
  Face holed;     // side 2 with a hole of side 1
  Face pinched;   // one loop through a, b, c, a, d, e
  Face touching;  // a triangular hole through the outer loop's first corner
  std::vector<EntityId> pinch_vertices;
};

LoopFaces MakeLoopFaces() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Face holed = test::AddPolygonFace(b, root, {test::Square(0, 0, 2), test::Square(0.5, 0.5, 1)});

  // Five vertices make six corners: a at (10, 0) joins the triangle a, b, c to the triangle a, d,
  // e, and `pinch[0]` is passed twice so that both visits carry the same id.
  std::vector<Vertex> pinch;
  for (const P3& p : std::vector<P3>{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {9, 0, 0}, {9, -1, 0}}) {
    pinch.push_back(b.AddVertex(root, p));
  }
  const std::vector<Loop> pinched_loop = {
      test::AddLoopThrough(b, root, {pinch[0], pinch[1], pinch[2], pinch[0], pinch[3], pinch[4]})};
  const Face pinched = b.AddFace(root, pinched_loop, std::nullopt, false, std::nullopt);

  std::vector<Vertex> corners;
  for (const P3& p : test::Square(20, 0, 2)) corners.push_back(b.AddVertex(root, p));
  // Both loops take `corners[0]` itself, not a second vertex at the same position, so they share
  // one id. The hole runs clockwise, against the outer square.
  const std::vector<Loop> touching_loops = {
      test::AddLoopThrough(b, root, corners),
      test::AddLoopThrough(b, root, {corners[0], b.AddVertex(root, {20.2, 0.5, 0}), b.AddVertex(root, {20.5, 0.2, 0})}),
  };
  const Face touching = b.AddFace(root, touching_loops, std::nullopt, false, std::nullopt);

  std::vector<EntityId> pinch_ids;
  for (const Vertex& v : pinch) pinch_ids.push_back(v.GetId());
  // `lock()` takes shared ownership while the builder is still alive, so the state outlives the
  // builder that is destroyed on return.
  return {Model::Adopt(root.GetState().lock()), holed, pinched, touching, std::move(pinch_ids)};
}

// Loops made of chosen edge uses, to reach the cases a well-formed loop never shows.
TEST(FaceLoopVerticesTest, StartVertexOfEachUseWithRepeatsDropped) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const std::vector<Vertex> v = {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}),
                                 b.AddVertex(root, {1, 1, 0}), b.AddVertex(root, {0, 1, 0})};
  // `from` and `to` are the ends as the edge stores them. A reversed use runs from `to` to `from`,
  // so {2, 0, true} starts at vertex 0.
  struct Use {
    int from;
    int to;
    bool reversed;
  };
  // `expected` holds indices into `v`, turned into ids once the face is built.
  struct Row {
    const char* name;
    std::vector<Use> uses;
    std::vector<int> expected;
  };
  // The third row starts at 0, 1, 1, 3 and the second 1 goes, being equal to its neighbour. The
  // fourth starts at 0, 1, 2, 0 and the last 0 goes, being equal to the first.
  const std::vector<Row> rows = {
      {"forward uses", {{0, 1, false}, {1, 2, false}, {2, 0, false}}, {0, 1, 2}},
      {"reversed uses start at the edge's end", {{2, 0, true}, {1, 2, true}, {0, 1, true}}, {0, 2, 1}},
      {"a use starting where the one before started",
       {{0, 1, false}, {1, 2, false}, {1, 3, false}, {3, 0, false}},
       {0, 1, 3}},
      {"the first vertex again at the end", {{0, 1, false}, {1, 2, false}, {2, 0, false}, {0, 3, false}}, {0, 1, 2}},
      {"only one vertex, repeated", {{0, 0, false}, {0, 0, false}}, {0}},
      {"no uses", {}, {}},
  };
  std::vector<std::pair<Face, std::vector<EntityId>>> faces;
  for (const Row& row : rows) {
    std::vector<EdgeUse> uses;
    for (const Use& use : row.uses) {
      // Each use gets an edge of its own, so consecutive uses need not meet: {1, 2} can be
      // followed by {1, 3}.
      const Edge edge = b.AddEdge(root, v[use.from], v[use.to], std::nullopt, false, false, false);
      uses.push_back(b.AddEdgeUse(root, edge, use.reversed));
    }
    const std::vector<Loop> loops = {b.AddLoop(root, uses)};
    std::vector<EntityId> expected;
    for (int index : row.expected) expected.push_back(v[index].GetId());
    faces.emplace_back(b.AddFace(root, loops, std::nullopt, false, std::nullopt), std::move(expected));
  }
  const Model model = Model::Adopt(root.GetState().lock());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const auto loops = FaceLoopVertices(*model.GetState(), faces[i].first.GetId());
    // A loop without uses still counts as a loop, with an empty vertex list. The assertion also
    // guards the access to `loops[0]`.
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0], faces[i].second);
  }
}

TEST(FaceLoopVerticesTest, KeepsLoopOrderAndEveryVisitOfAPinch) {
  const LoopFaces f = MakeLoopFaces();
  const auto holed = FaceLoopVertices(*f.model.GetState(), f.holed.GetId());
  ASSERT_EQ(holed.size(), 2u);
  EXPECT_EQ(holed[0].size(), 4u);
  EXPECT_EQ(holed[1].size(), 4u);

  const std::vector<EntityId>& p = f.pinch_vertices;
  // Only neighbouring repeats are dropped, and the loop's two ends count as neighbours. Here a
  // stands at positions 0 and 3 and the loop ends with e, so both visits stay.
  EXPECT_EQ(FaceLoopVertices(*f.model.GetState(), f.pinched.GetId()),
            (std::vector<std::vector<EntityId>>{{p[0], p[1], p[2], p[0], p[3], p[4]}}));
}

TEST(FaceLoopPolygonsTest, PositionsCarriedThroughTheTransform) {
  const LoopFaces f = MakeLoopFaces();
  // The first three triples are the images of the x, y and z axes, the last is the offset. Corner
  // (2, 0, 0) goes to 2 * (0, 2, 0) + (1, 1, 5) = (1, 5, 5). All values are exact in binary, so
  // the polygons can be compared with ==.
  const A transform{{0, 2, 0}, {-2, 0, 0}, {0, 0, 1}, {1, 1, 5}};  // a quarter turn, scaled by 2, then moved
  const PolygonSet polygons = FaceLoopPolygons(*f.model.GetState(), f.holed.GetId(), transform);
  const PolygonSet expected = {{{1, 1, 5}, {1, 5, 5}, {-3, 5, 5}, {-3, 1, 5}},
                               {{0, 2, 5}, {0, 4, 5}, {-2, 4, 5}, {-2, 2, 5}}};
  EXPECT_EQ(polygons, expected);
  EXPECT_EQ(f.holed.LoopPolygons(transform), expected);
}

TEST(FaceLoopPolygonsTest, StaleHandleFailsTheCheck) {
  LoopFaces f = MakeLoopFaces();
  test::CommitEdit(f.model, "Erase", [&](MutationWriter& writer) { writer.DeleteFaceWithLoops(f.holed.GetId()); });
  test::ExpectValidModel(f.model);
  // The death test runs its statement in a child process and matches what that writes to stderr,
  // so the log is redirected inside the statement. The outer parentheses keep the comma from
  // splitting the macro's arguments.
  EXPECT_DEATH((test::LogChecksToStderr(), (void)f.holed.LoopPolygons(A())), "does not resolve as its requested type");
}

TEST(ReadExtrusionFaceTest, ReadsFacesWhoseLoopsPassEachVertexOnce) {
  const LoopFaces f = MakeLoopFaces();
  // The touching face passes although two of its loops share a vertex: visits are counted within
  // one loop, not across the face.
  for (const Face* face : {&f.holed, &f.touching}) {
    const auto polygons = ReadExtrusionFace(*face, A::Translation({0, 0, 1}));
    ASSERT_TRUE(polygons.has_value()) << polygons.error().message;
    EXPECT_EQ(*polygons, FaceLoopPolygons(*f.model.GetState(), face->GetId(), A::Translation({0, 0, 1})));
  }
}

TEST(ReadExtrusionFaceTest, RefusesPinchedLoopsAndFacesThatAreGone) {
  LoopFaces f = MakeLoopFaces();
  const uint64_t pinched = f.pinched.GetId().GetValue();
  // The error names the face, not the vertex visited twice.
  EXPECT_EQ(ReadExtrusionFace(f.pinched, A()).error(),
            ModelError(ModelError::kGeometry, "face boundary revisits a vertex", {pinched}));

  const uint64_t holed = f.holed.GetId().GetValue();
  test::CommitEdit(f.model, "Erase", [&](MutationWriter& writer) { writer.DeleteFaceWithLoops(f.holed.GetId()); });
  test::ExpectValidModel(f.model);
  const ModelError gone(ModelError::kInvalidEntity, "face is deleted or expired", {holed});
  EXPECT_EQ(ReadExtrusionFace(f.holed, A()).error(), gone);

  const Face touching = f.touching;
  // Replacing the model releases its state, which a face handle does not keep alive. The read then
  // reports the same error as for a deleted face, where the unchecked read above dies.
  f.model = Model();
  EXPECT_EQ(ReadExtrusionFace(touching, A()).error(),
            ModelError(ModelError::kInvalidEntity, "face is deleted or expired", {touching.GetId().GetValue()}));
}

}  // namespace
}  // namespace model::detail
