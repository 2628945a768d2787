// Tests of the face handle's reads: loops, polygons, area, normal, colour and texture placement.
#include <gtest/gtest.h>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"

namespace model {
namespace {

using test::P3;
using test::V3;
using A = cgmath::Affine3<double>;

// `MakeFaces` fills this as an aggregate, so the order of the fields must match its initialiser
// list.
struct Faces {
  Model model;
  Face holed;      // side 2 with a hole of side 1
  Face overfull;   // holes larger than the outer loop
  Face collinear;  // all points on one line
  Face plain;      // no material
  Face textured;   // a material with a 0.5 by 0.25 texture
  Face colored;    // a material without texture
  Face placed;     // a stored placement, no material
  Face repeating;  // its loop comes back to a vertex it just left
};

Faces MakeFaces() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material textured = b.AddMaterial("Tiles", {0.2f, 0.4f, 0.6f, 1.0f}, ImageTexture{{1, 2, 3}, 0.5, 0.25});
  const Material colored = b.AddMaterial("Red", {1.0f, 0.0f, 0.0f, 0.5f});
  // The handles already refer to the builder's state, so `model` can stay empty until everything
  // has been added. `repeating` gets a placeholder as well, because its loop is built by hand
  // below.
  Faces f{
      Model(),
      test::AddPolygonFace(b, root, {test::Square(0, 0, 2), test::Square(0.5, 0.5, 1)}),
      test::AddPolygonFace(b, root, {test::Square(10, 0, 1), test::Square(10, 0, 1), test::Square(10, 0, 1)}),
      test::AddPolygonFace(b, root, {{{20, 0, 0}, {21, 0, 0}, {22, 0, 0}}}),
      test::AddPolygonFace(b, root, {test::Square(30, 0, 1)}),
      test::AddPolygonFace(b, root, {test::Square(40, 0, 1)}, textured),
      test::AddPolygonFace(b, root, {test::Square(50, 0, 1)}, colored),
      test::AddPolygonFace(b, root, {test::Square(60, 0, 1)}, std::nullopt, UvTransform{2, 0, 0, 0, 2, 0, 0, 0, 1}),
      Face({}, EntityId::None()),
  };
  // Uses starting at a, b, c, c, d, a: the repeated c and the closing a are dropped from its polygon.
  const std::vector<Vertex> v = {b.AddVertex(root, {70, 0, 0}), b.AddVertex(root, {71, 0, 0}),
                                 b.AddVertex(root, {71, 1, 0}), b.AddVertex(root, {70, 1, 0})};
  std::vector<EdgeUse> uses;
  // The pairs {2, 2} and {0, 0} are edges from a vertex to itself. They repeat a start vertex
  // while each use still begins where the one before ended.
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 0}, {0, 0}}) {
    uses.push_back(b.AddEdgeUse(root, b.AddEdge(root, v[from], v[to], std::nullopt, false, false, false), false));
  }
  const std::vector<Loop> loops = {b.AddLoop(root, uses)};
  f.repeating = b.AddFace(root, loops, std::nullopt, false, std::nullopt);
  // Validation would refuse the degenerate faces: use the builder's state directly.
  f.model = Model::Adopt(b.RootEntities().GetState().lock());
  return f;
}

// The holed face gives 4 - 1 = 3, and scaling x and y by 2 multiplies that by 4. The overfull face
// would give 1 - 1 - 1 = -1, which is reported as 0.
TEST(FaceTest, AreaSubtractsHolesAndFollowsTheTransformation) {
  const Faces f = MakeFaces();
  EXPECT_DOUBLE_EQ(f.holed.GetArea(A()), 3.0);
  EXPECT_DOUBLE_EQ(f.holed.GetArea(A::Scaling(2, 2, 1)), 12.0);
  EXPECT_EQ(f.overfull.GetArea(A()), 0.0);
  EXPECT_EQ(f.holed.GetLoops().size(), 2u);
  EXPECT_EQ(f.holed.GetOuterLoop(), f.holed.GetLoops().front());
}

TEST(FaceTest, LoopPolygonsFollowTheLoopsAndTheTransformation) {
  const Faces f = MakeFaces();
  const auto polygons = f.holed.LoopPolygons(A::Translation({0, 0, 5}));
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], (std::vector<P3>{{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}}));
  EXPECT_EQ(polygons[1].front(), (P3{0.5, 0.5, 5}));
  EXPECT_EQ(f.holed.GetNormal(), (V3{0, 0, 1}));
  // Points on one line span no plane, so there is no normal to return.
  EXPECT_FALSE(f.collinear.GetNormal().has_value());
}

// Smooth shading reads a face's uses of smooth edges only, with their direction and the loop they lie in.
TEST(FaceTest, SmoothEdgeUsesNameTheirEdgeDirectionAndLoop) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  // Builds a loop through `corners` in which only side `smooth_side` is smooth, and hands that
  // edge back through `smooth`. With `reversed`, the edge is stored with its ends swapped and its
  // use is marked reversed, so the two cancel out and the loop still runs from corner i to corner
  // i + 1.
  const auto loop_of = [&](const std::vector<P3>& corners, size_t smooth_side, bool reversed, Edge& smooth) {
    std::vector<Vertex> v;
    for (const P3& corner : corners) v.push_back(b.AddVertex(root, corner));
    std::vector<EdgeUse> uses;
    for (size_t i = 0; i < v.size(); ++i) {
      const bool is_smooth = i == smooth_side;
      const Vertex& from = v[i];
      const Vertex& to = v[(i + 1) % v.size()];
      const Edge edge = b.AddEdge(root, reversed && is_smooth ? to : from, reversed && is_smooth ? from : to,
                                  std::nullopt, false, is_smooth, false);
      if (is_smooth) smooth = edge;
      uses.push_back(b.AddEdgeUse(root, edge, reversed && is_smooth));
    }
    return b.AddLoop(root, uses);
  };
  // Placeholders that `loop_of` overwrites when it reaches the smooth side.
  Edge outer_smooth({}, EntityId::None());
  Edge hole_smooth({}, EntityId::None());
  const Loop outer = loop_of(test::Square(0, 0, 4), 1, false, outer_smooth);
  const std::vector<P3> hole_square = test::Square(1, 1, 1);
  // The corners are passed backwards so that the hole runs against the outer loop.
  const Loop hole = loop_of({hole_square.rbegin(), hole_square.rend()}, 2, true, hole_smooth);
  const std::vector<Loop> loops = {outer, hole};
  const Face face = b.AddFace(root, loops, std::nullopt, false, std::nullopt);

  // The list starts with a made-up entry to show that the call appends. Its loop number 9 also
  // shows that numbering starts from 0 for the face and does not go on from what the list holds.
  std::vector<SmoothEdgeUse> uses = {{EntityId(7), false, 9}};
  face.AppendSmoothEdgeUses(uses);
  // One entry from before, one smooth side of the outer loop and one of the hole. The entries are
  // read by index below, hence the assertion.
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(uses[0].edge, EntityId(7));  // what the list held stays
  EXPECT_EQ(uses[1].edge, outer_smooth.GetId());
  EXPECT_FALSE(uses[1].reversed);
  EXPECT_EQ(uses[1].loop, 0u);
  EXPECT_EQ(uses[2].edge, hole_smooth.GetId());
  EXPECT_TRUE(uses[2].reversed);
  EXPECT_EQ(uses[2].loop, 1u);
}

// The polygons read in one walk with the smooth uses are those of the two reads apart, for every kind of face.
TEST(FaceTest, PolygonsReadWithTheSmoothUsesAreThoseOfTheSeparateReads) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  std::vector<Vertex> outer;
  for (const P3& corner : test::Square(0, 0, 4)) outer.push_back(b.AddVertex(root, corner));
  std::vector<Vertex> inner;
  const std::vector<P3> hole = test::Square(1, 1, 1);
  for (auto corner = hole.rbegin(); corner != hole.rend(); ++corner) inner.push_back(b.AddVertex(root, *corner));
  // `smooth[i]` belongs to the side from `v[i]` to the next corner, so the flags need one entry
  // for each vertex.
  const auto loop_of = [&](const std::vector<Vertex>& v, std::vector<bool> smooth) {
    std::vector<EdgeUse> uses;
    for (size_t i = 0; i < v.size(); ++i) {
      const Edge edge = b.AddEdge(root, v[i], v[(i + 1) % v.size()], std::nullopt, false, smooth[i], false);
      uses.push_back(b.AddEdgeUse(root, edge, false));
    }
    return b.AddLoop(root, uses);
  };
  const Loop outer_loop = loop_of(outer, {true, false, true, true});
  const Loop hole_loop = loop_of(inner, {false, true, false, true});
  const std::vector<Loop> loops = {outer_loop, hole_loop};
  const Face smooth_holed = b.AddFace(root, loops, std::nullopt, false, std::nullopt);
  // These faces live in a model of their own, while `smooth_holed` is read through the state of
  // `b`, which therefore has to stay alive to the end of the test.
  const Faces f = MakeFaces();
  const cgmath::Affine3<double> moved = cgmath::Affine3<double>::Translation({1, 2, 3});

  // Besides plain and holed faces, the list has degenerate ones, whose dropped vertices or missing
  // normal must not make the two ways of reading differ.
  for (const Face& face : {smooth_holed, f.plain, f.holed, f.collinear, f.repeating, f.overfull}) {
    SCOPED_TRACE(face.GetId().GetValue());
    std::vector<SmoothEdgeUse> apart = {{EntityId(7), true, 9}};
    face.AppendSmoothEdgeUses(apart);
    // Both lists start with the same entry, so a combined read that cleared its list would show up
    // as a difference in size.
    std::vector<SmoothEdgeUse> together = {{EntityId(7), true, 9}};
    EXPECT_EQ(face.LoopPolygons(moved, together), face.LoopPolygons(moved));
    ASSERT_EQ(together.size(), apart.size());
    for (size_t i = 0; i < apart.size(); ++i) {
      EXPECT_EQ(together[i].edge, apart[i].edge);
      EXPECT_EQ(together[i].reversed, apart[i].reversed);
      EXPECT_EQ(together[i].loop, apart[i].loop);
    }
  }
  std::vector<SmoothEdgeUse> uses;
  (void)smooth_holed.LoopPolygons({}, uses);
  // Three smooth sides of the outer loop and two of the hole. This makes sure that the comparison
  // above had smooth uses to compare.
  EXPECT_EQ(uses.size(), 5u);
}

// Without a material the colour is opaque white. Without a texture the size is 1 by 1, so dividing
// by it leaves coordinates in metres.
TEST(FaceTest, ColourAndTextureSizeComeFromTheMaterial) {
  const Faces f = MakeFaces();
  EXPECT_EQ(f.plain.GetColor(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(f.colored.GetColor(), (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(f.plain.GetTextureSize(), (TextureSize{1, 1}));
  EXPECT_EQ(f.colored.GetTextureSize(), (TextureSize{1, 1}));
  EXPECT_EQ(f.textured.GetTextureSize(), (TextureSize{0.5, 0.25}));
  EXPECT_FALSE(f.plain.GetMaterial().has_value());
  ASSERT_TRUE(f.textured.GetMaterial().has_value());
}

TEST(FaceTest, TextureCoordinatesUseSizePlacementAndAFallbackNormal) {
  const Faces f = MakeFaces();
  // `face` points into `f`, which must outlive the rows.
  struct Row {
    const char* name;
    const Face* face;
    P3 point;
    cgmath::Point2<double> uv;
  };
  // The textured row divides by the image size: 40.5 / 0.5 = 81 and 0.25 / 0.25 = 1. The stored
  // placement has a scale of 2, which also divides: 60 / 2 = 30 and 1 / 2 = 0.5. The collinear
  // face has no normal, so its point keeps x and y as its coordinates.
  const Row rows[] = {
      {"metres without a texture", &f.plain, {30.5, 0.25, 0}, {30.5, 0.25}},
      {"repeats of the image", &f.textured, {40.5, 0.25, 0}, {81, 1}},
      {"stored placement", &f.placed, {60, 1, 0}, {30, 0.5}},
      {"degenerate face looks along z", &f.collinear, {1, 2, 3}, {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto uv = row.face->GetTextureCoordinates(row.point);
    EXPECT_NEAR(uv.x, row.uv.x, 1e-9);
    EXPECT_NEAR(uv.y, row.uv.y, 1e-9);
  }
}

TEST(FaceTest, ReversedPlacementExistsOnlyForShownTextures) {
  const Faces f = MakeFaces();
  EXPECT_FALSE(f.plain.GetReversedUvTransform().has_value());
  EXPECT_FALSE(f.colored.GetReversedUvTransform().has_value());
  const auto mirrored = f.textured.GetReversedUvTransform();
  ASSERT_TRUE(mirrored.has_value());
  // Entries 0 and 4 are the first two on the diagonal of the 3 by 3 placement: one axis keeps its
  // direction and the other is flipped.
  EXPECT_NEAR((*mirrored)[0], 1, 1e-12);
  EXPECT_NEAR((*mirrored)[4], -1, 1e-12);
  // A degenerate face keeps what it has.
  EXPECT_EQ(f.collinear.GetReversedUvTransform(), f.collinear.GetUvTransform());
  // A stored placement is carried even without a texture.
  EXPECT_TRUE(f.placed.GetReversedUvTransform().has_value());
}

TEST(FaceTest, PolygonDropsRepeatedVertices) {
  const Faces f = MakeFaces();
  const auto polygons = f.repeating.LoopPolygons(A());
  ASSERT_EQ(polygons.size(), 1u);
  // Six uses start at a, b, c, c, d, a. The second c equals its neighbour and the last a equals
  // the first, which leaves four corners.
  EXPECT_EQ(polygons[0].size(), 4u);
}

}  // namespace
}  // namespace model
