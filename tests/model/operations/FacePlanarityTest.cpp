// Tests of a face's loop corners and of the face planarity test.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "operations/detail/FacePlanarity.h"

namespace model::detail {
namespace {

using test::P3;

// The first loop is the outer one, which sets the plane; further loops are holes whose corners are
// tested against it.
struct PlanarityRow {
  const char* name;
  std::vector<std::vector<P3>> loops;
  bool planar;
};

TEST(IsFacePlanarTest, TestsEveryCornerAgainstTheOuterLoopPlane) {
  // The tilted square lies in the plane z = x, so planarity does not depend on the axes. Two
  // corners or collinear ones span no plane and count as not planar. The two hole rows bracket the
  // tolerance: 1e-9 passes and 2e-9 fails.
  const std::vector<PlanarityRow> rows = {
      {"flat square", {test::Square(0, 0, 1)}, true},
      {"tilted square", {{{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}}, true},
      // Lifting an outer corner tilts the normal with it, so the tolerance is probed with a hole corner.
      {"hole corner 1e-9 off the plane", {test::Square(0, 0, 4), {{1, 1, 0}, {2, 1, 1e-9}, {2, 2, 0}}}, true},
      {"hole corner 2e-9 off the plane", {test::Square(0, 0, 4), {{1, 1, 0}, {2, 1, 2e-9}, {2, 2, 0}}}, false},
      {"outer corner lifted", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-3}, {0, 1, 0}}}, false},
      {"two corners", {{{0, 0, 0}, {1, 0, 0}}}, false},
      {"collinear corners", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, false},
      {"flat hole", {test::Square(0, 0, 4), test::Square(1, 1, 1)}, true},
      {"hole lifted off the plane", {test::Square(0, 0, 4), test::Square(1, 1, 1, 0.5)}, false},
  };
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Face> faces;
  for (const PlanarityRow& row : rows) faces.push_back(test::AddPolygonFace(builder, root, row.loops));
  // The state is adopted straight from the builder without calling Build(), so the faces that are
  // not planar are in the model for the test to judge.
  const Model model = Model::Adopt(root.GetState().lock());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(IsFacePlanar(*model.GetState(), faces[i].GetId()), rows[i].planar) << rows[i].name;
  }
}

TEST(FaceLoopCornersTest, ReversedUseStartsAtTheEdgesEnd) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const std::vector<Vertex> v = {builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}),
                                 builder.AddVertex(root, {0, 1, 0})};
  // Edges run a->b, c->b, c->a; the loop walks a, b, c, so the last two uses are reversed.
  const std::vector<Edge> e = {builder.AddEdge(root, v[0], v[1], std::nullopt, false, false, false),
                               builder.AddEdge(root, v[2], v[1], std::nullopt, false, false, false),
                               builder.AddEdge(root, v[2], v[0], std::nullopt, false, false, false)};
  // The flag tells whether the loop walks the edge against its own direction. The middle edge runs
  // c->b but is walked from b to c, so it is true; c->a is walked from its own start.
  const std::vector<EdgeUse> uses = {builder.AddEdgeUse(root, e[0], false), builder.AddEdgeUse(root, e[1], true),
                                     builder.AddEdgeUse(root, e[2], false)};
  const std::vector<Loop> loops = {builder.AddLoop(root, uses)};
  const Face face = builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  const Model model = Model::Adopt(root.GetState().lock());

  // Each corner pairs a use's edge with the vertex where the walk enters it. For the reversed edge
  // that is its end, b; taking its start instead would list c twice and leave out b.
  const std::vector<std::vector<LoopCorner>> expected = {
      {{e[0].GetId(), v[0].GetId()}, {e[1].GetId(), v[1].GetId()}, {e[2].GetId(), v[2].GetId()}}};
  EXPECT_EQ(FaceLoopCorners(*model.GetState(), face.GetId()), expected);
}

}  // namespace
}  // namespace model::detail
