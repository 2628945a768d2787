// Tests of moving the stored geometry of a context by an affine transformation, as a move and as a copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AnnotationTestSupport.h"
#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"
#include "model/Curve.h"
#include "model/Entities.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/TransformEntities.h"

namespace model::transform_entities_test {

using Affine = cgmath::Affine3<double>;
using test::ExpectError;
using test::P3;
using test::V3;

// The rows' copies are transformations of existing elements that leave pinned annotations where they are.
detail::TransformedElements Given(bool copy) {
  return copy ? detail::TransformedElements::kCopy : detail::TransformedElements::kExisting;
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Determinant -1: a mirror reverses the winding of a loop, so a face moved by it would point the
// other way unless its loops are turned over.
const Affine kMirrorX = Affine::Scaling(-1, 1, 1);

V3 Offset(const P3& p) {
  return cgmath::AsVector(p);
}

void ExpectNear(const P3& actual, const P3& expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A closed tetrahedron whose faces share their edges and face outward: corners at `corner` and one unit along
// each axis from it.
struct Tetrahedron {
  // In the order corner, +x, +y, +z, which AddTetrahedron's face table and the tests that pick
  // vertices by index rely on.
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::vector<Face> faces;
};

Tetrahedron AddTetrahedron(ModelBuilder& b, const Entities& context, const P3& corner) {
  Tetrahedron solid;
  for (const V3& step : {V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}}) {
    solid.vertices.push_back(b.AddVertex(context, corner + step));
  }
  std::map<std::pair<size_t, size_t>, Edge> edges;
  // Makes the edge between two corners on first request and reuses it afterwards. The key holds
  // the lower index first, so 0 to 2 and 2 to 0 find the same edge; the use is marked reversed
  // when it runs from the higher index to the lower. The twelve uses pass each of the six edges
  // once in each direction, which closes the solid.
  const auto use = [&](size_t from, size_t to) {
    const std::pair key{std::min(from, to), std::max(from, to)};
    auto found = edges.find(key);
    if (found == edges.end()) {
      const Edge edge =
          b.AddEdge(context, solid.vertices[key.first], solid.vertices[key.second], std::nullopt, false, false, false);
      solid.edges.push_back(edge);
      found = edges.emplace(key, edge).first;
    }
    return b.AddEdgeUse(context, found->second, from > to);
  };
  // Winding is counter-clockwise seen from outside. For 0, 2, 1 the sides from corner 0 are +y and
  // +x, and y cross x is -z, pointing down out of the base.
  const size_t corners[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  for (const auto& face : corners) {
    const std::vector<EdgeUse> uses = {use(face[0], face[1]), use(face[1], face[2]), use(face[2], face[0])};
    const std::vector<Loop> loops = {b.AddLoop(context, uses)};
    solid.faces.push_back(b.AddFace(context, loops, std::nullopt, false, std::nullopt));
  }
  return solid;
}

P3 Centre(const std::vector<P3>& points) {
  V3 sum{};
  for (const P3& p : points) sum += Offset(p);
  return cgmath::AsPoint(sum / static_cast<double>(points.size()));
}

// Every face of a closed solid faces away from the solid's centre.
void ExpectFacingOutward(const std::vector<Face>& faces) {
  // Each corner of a tetrahedron is collected three times, once for each face at it, so the mean
  // is still its centroid. For a convex solid the mean lies inside, which the sign test below
  // needs; a hollowed shape could fail it.
  std::vector<P3> corners;
  for (const Face& face : faces) {
    const auto outer = face.LoopPolygons({}).front();
    corners.insert(corners.end(), outer.begin(), outer.end());
  }
  const P3 centre = Centre(corners);
  for (const Face& face : faces) {
    const std::optional<V3> normal = face.GetNormal();
    ASSERT_TRUE(normal.has_value());
    // An affine map carries the centroid along with the corners, so this works on moved solids
    // too: a loop left unturned after a mirror makes the product negative.
    EXPECT_GT(cgmath::Dot(*normal, Centre(face.LoopPolygons({}).front()) - centre), 0.0)
        << "face " << face.GetId().GetValue();
  }
}

std::vector<Entity> AsEntities(const auto& handles) {
  return std::vector<Entity>(handles.begin(), handles.end());
}

// The root holds a tetrahedron, a textured square at z = 5, a half circle made an arc, a plain curve, a guide, a
// leader text pinned at the tetrahedron's corner (1, 0, 0), a dimension along its first side and a section plane. A
// group at (20, 0, 0) places a definition that holds a tetrahedron of its own.
struct TransformFixture {
  Model model;
  Entities root;
  Tetrahedron solid;
  Face square;
  std::vector<Vertex> square_corners;
  std::vector<Edge> arc_edges;
  ArcCurve arc;
  std::vector<Edge> curve_edges;
  Curve curve;
  Guide guide;
  Text pinned;
  LinearDimension dimension;
  SectionPlane section;
  Group group;
  Tetrahedron nested;

  detail::ModelState& State() { return *model.GetState(); }
};

// Joins the points into an open chain: neighbouring edges share a vertex, and n points give n - 1
// edges. Writing the loop test as i + 1 < size also copes with no points, where size - 1 would
// wrap around.
std::vector<Edge> AddChain(ModelBuilder& b, const Entities& context, const std::vector<P3>& points) {
  std::vector<Vertex> vertices;
  for (const P3& p : points) vertices.push_back(b.AddVertex(context, p));
  std::vector<Edge> edges;
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    edges.push_back(b.AddEdge(context, vertices[i], vertices[i + 1], std::nullopt, false, false, false));
  }
  return edges;
}

TransformFixture MakeTransformFixture() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Tetrahedron solid = AddTetrahedron(b, root, {0, 0, 0});
  const Material brick = b.AddMaterial("brick", Color{0.6f, 0.3f, 0.2f, 1.0f}, ImageTexture{{1, 2, 3}, 0.5, 0.25});
  std::vector<Vertex> square_corners;
  for (const P3& p : test::Square(10, 0, 2, 5)) square_corners.push_back(b.AddVertex(root, p));
  const std::vector<Loop> square_loops = {test::AddLoopThrough(b, root, square_corners)};
  const Face square = b.AddFace(root, square_loops, brick, false, std::nullopt);

  // Four points at 0, 60, 120 and 180 degrees around (-10, 0, 0) make three edges, from (-9, 0, 0)
  // to (-11, 0, 0). The centre, radius and angles given to AddArcCurve below describe the same
  // circle and have to change along with them.
  std::vector<P3> half_circle;
  for (int i = 0; i <= 3; ++i) {
    const double angle = std::numbers::pi * i / 3;
    half_circle.push_back({-10 + std::cos(angle), std::sin(angle), 0});
  }
  const std::vector<Edge> arc_edges = AddChain(b, root, half_circle);
  const ArcCurve arc = b.AddArcCurve(root, arc_edges, {-10, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, 0, std::numbers::pi, false);
  const std::vector<Edge> curve_edges = AddChain(b, root, {{-20, 0, 0}, {-19, 1, 0}, {-18, 0, 0}});
  const Curve curve = b.AddCurve(root, curve_edges);
  const Guide guide = b.AddGuide(root, {5, 5, 0}, {0, 0, 3}, false);
  // Neither the text nor the dimension is given a vertex. They share the coordinates of corners of
  // the solid, and that is what ties them to it when the corners move.
  const Text pinned = b.AddText(root, "corner", {1, 0, 0}, {0, 1, 0}, std::nullopt, false, test::LabelStyle());
  const LinearDimension dimension = b.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "", false);
  const SectionPlane section = b.AddSectionPlane(root, {0, 0, 2}, {0, 0, 1}, "cut", "A", false, false);

  const ComponentDefinition part = b.AddComponentDefinition("Part");
  const Tetrahedron nested = AddTetrahedron(b, part.GetEntities(), {0, 0, 0});
  const Group group = b.AddGroup(root, "g", part, Affine::Translation({20, 0, 0}), std::nullopt, false);
  auto built = b.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  // The values fill the struct in the order its fields are declared, so a field added or moved
  // there has to be added or moved here.
  return {std::move(*built), root,    solid, square, square_corners, arc_edges, arc, curve_edges, curve, guide, pinned,
          dimension,         section, group, nested};
}

struct Started {
  // Declared before the operation because members are initialised in this order and the operation
  // begins on this model. Destruction runs the other way, so the operation goes first.
  TransformFixture t = MakeTransformFixture();
  ModelOperation operation = *t.model.BeginOperation("Transform");
};

TEST(TransformEntitiesTest, RefusalsWriteNothing) {
  Started s;
  TransformFixture& t = s.t;
  const std::vector<Entity> face = {t.solid.faces[0]};
  const Loop loop = t.solid.faces[0].GetOuterLoop();
  struct Row {
    const char* name;
    std::vector<Entity> elements;
    Affine transformation;
    int32_t code;
    const char* message;
  };
  const char* kArgumentMessage = "transformation requires entities and a finite, invertible transform";
  // A factor of 1e-16 counts as singular, although 1e-12 passes this check in
  // FailuresLeaveTheModelAsItWas. Rows with a good face before the bad element show that a refusal
  // leaves the good one unmoved as well. The identity rows show that having nothing to move does
  // not excuse an unsupported or foreign element.
  const std::vector<Row> rows = {
      {"no elements", {}, Affine::Translation({1, 0, 0}), 2, kArgumentMessage},
      {"singular", face, Affine::Scaling(1, 1e-16, 1), 2, kArgumentMessage},
      {"not finite", face, Affine::Translation({kNan, 0, 0}), 2, kArgumentMessage},
      {"element of a nested context",
       {t.solid.faces[0], t.nested.faces[0]},
       Affine::Translation({1, 0, 0}),
       0,
       "entity is outside the drawing context"},
      {"a loop", {t.solid.faces[0], loop}, Affine::Translation({1, 0, 0}), 2, "unsupported entity transformation"},
      {"a curve", {t.curve}, Affine::Translation({1, 0, 0}), 2, "unsupported entity transformation"},
      {"identity with a loop", {loop}, Affine(), 2, "unsupported entity transformation"},
      {"identity with a nested element", {t.nested.edges[0]}, Affine(), 0, "entity is outside the drawing context"},
  };
  const test::StateSnapshot before = test::Snapshot(t.State());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectError(detail::TransformOrCopyEntities(t.root, s.operation, row.elements, row.transformation,
                                                detail::TransformedElements::kExisting),
                row.code, row.message);
  }
  ExpectError(t.root.TransformEntities(ModelOperation({}, 0), std::vector<DrawingElement>{t.solid.faces[0]},
                                       Affine::Translation({1, 0, 0})),
              4, "transformation requires the active operation for this model");
  // An identity with good elements succeeds and writes nothing, so the operation still has an
  // empty change set afterwards.
  ASSERT_TRUE(t.root.TransformEntities(s.operation, std::vector<DrawingElement>{t.solid.faces[0], t.group}, Affine())
                  .has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(t.State()), before), "");
  EXPECT_TRUE(t.State().history.active->changes.IsEmpty());
}

TEST(TransformEntitiesTest, MovesEveryVertexOnceAndCarriesGuidesAndAnnotations) {
  Started s;
  TransformFixture& t = s.t;
  // Faces and edges are both selected, so each corner is reached through several elements. Moving
  // it more than once would show: (1, 0, 0) goes to (3, 2, 3) the first time and to (7, 4, 12) the
  // second.
  std::vector<DrawingElement> elements(t.solid.faces.begin(), t.solid.faces.end());
  elements.insert(elements.end(), t.solid.edges.begin(), t.solid.edges.end());
  elements.insert(elements.end(), {t.guide, t.pinned, t.dimension, t.section});
  std::vector<P3> before;
  for (const Vertex& v : t.solid.vertices) before.push_back(v.GetPosition());
  // The arguments are the images of the x, y and z axes, then the shift. The guide at (5, 5, 0)
  // therefore goes to (2 * 5 + 1, 5 + 2, 0 + 3) = (11, 7, 3), and its direction (0, 0, 3) to (0,
  // 0, 9), without the shift.
  const Affine stretch({2, 0, 0}, {0, 1, 0}, {0, 0, 3}, {1, 2, 3});
  ASSERT_TRUE(t.root.TransformEntities(s.operation, elements, stretch).has_value());

  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t.solid.vertices[i].GetPosition(), stretch(before[i]));
  EXPECT_EQ(t.guide.GetPosition(), (P3{11, 7, 3}));
  EXPECT_EQ(t.guide.GetDirection(), (V3{0, 0, 9}));  // carried, not made unit
  EXPECT_EQ(t.pinned.GetPoint(), (P3{3, 2, 3}));
  EXPECT_EQ(t.pinned.GetLeader(), (V3{0, 1, 0}));
  EXPECT_EQ(t.dimension.GetStart(), (P3{1, 2, 3}));
  EXPECT_EQ(t.dimension.GetEnd(), (P3{3, 2, 3}));
  // The plane's point goes from z = 2 to 3 * 2 + 3 = 9, but unlike the guide's direction its
  // normal is a unit vector again.
  EXPECT_EQ(t.section.GetPlane(), (cgmath::Plane3<double>{{1, 2, 9}, {0, 0, 1}}));
  ExpectFacingOutward(t.solid.faces);
  test::ExpectValidModel(t.model);
}

TEST(TransformEntitiesTest, MirrorTurnsEveryFaceMovedWholeOverExactlyOnce) {
  struct Row {
    const char* name;
    Affine transformation;
    bool copy;
    bool by_vertices;  // select the solid's vertices instead of its faces and edges
  };
  const Affine point_reflection({-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {3, 0, 0});
  // The scaled row exchanges x and y with factors 3 and 2; its determinant is -6, so it mirrors
  // without a negative entry. Selecting the vertices covers faces that move whole without being
  // selected themselves. In the last row the determinant is positive and the loops must stay as
  // they are.
  const std::vector<Row> rows = {
      {"mirror", kMirrorX, false, false},
      {"mirror as a copy", kMirrorX, true, false},
      {"mirror through the vertices", kMirrorX, false, true},
      {"point reflection", point_reflection, false, false},
      {"mirror with a scale", Affine({0, 3, 0}, {2, 0, 0}, {0, 0, 1}, {1, 1, 1}), true, true},
      {"turn, no mirror", Affine::Rotation({0, 0, 0}, {1, 1, 0}, 120), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Started s;
    TransformFixture& t = s.t;
    std::vector<Entity> elements = row.by_vertices ? AsEntities(t.solid.vertices) : AsEntities(t.solid.faces);
    // A face turned over twice would be inside out again, so selecting the edges as well as the
    // faces checks that reaching a face in two ways does not repeat the turn.
    if (!row.by_vertices) elements.insert(elements.end(), t.solid.edges.begin(), t.solid.edges.end());
    elements.push_back(t.group);
    const detail::ModelState& state = t.State();
    std::vector<detail::EntityRecord> nested_loops;
    for (const Face& face : t.nested.faces) nested_loops.push_back(state.entities[face.GetOuterLoop().GetId()]);
    ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, elements, row.transformation, Given(row.copy)));

    ExpectFacingOutward(t.solid.faces);
    // The nested solid is mirrored by its group's placement alone; its own faces stay as they are.
    EXPECT_EQ(t.group.GetTransformation(), row.transformation.Compose(Affine::Translation({20, 0, 0})));
    for (size_t i = 0; i < t.nested.faces.size(); ++i) {
      EXPECT_EQ(state.entities[t.nested.faces[i].GetOuterLoop().GetId()], nested_loops[i]);
    }
    ExpectFacingOutward(t.nested.faces);
    test::ExpectValidModel(t.model);
  }
}

TEST(TransformEntitiesTest, TexturedFaceMovedWholeKeepsItsTextureOnTheSameSpots) {
  const std::vector<std::pair<const char*, Affine>> rows = {
      {"translation in its plane", Affine::Translation({3, -1, 0})},
      {"lift", Affine::Translation({0, 0, 2})},
      {"turn about a slanted axis", Affine::Rotation({1, 2, 3}, {1, 2, 2}, 35)},
      {"uneven scale", Affine::Scaling(2, 0.5, 3)},
      {"mirror", kMirrorX},
      {"mirror across z", Affine::Scaling(1, 1, -1)},
  };
  for (const auto& [name, transformation] : rows) {
    SCOPED_TRACE(name);
    Started s;
    TransformFixture& t = s.t;
    // Three points not on one line fix an affine map of the plane, so equal coordinates here mean
    // equal coordinates across the square as long as the texture has no perspective.
    const std::vector<P3> spots = {{10, 0, 5}, {12, 2, 5}, {10.5, 1.75, 5}};
    std::vector<cgmath::Point2<double>> before;
    for (const P3& p : spots) before.push_back(t.square.GetTextureCoordinates(p));
    const std::vector<DrawingElement> elements = {t.square, t.solid.faces[0]};
    ASSERT_TRUE(t.root.TransformEntities(s.operation, elements, transformation).has_value());
    for (size_t i = 0; i < spots.size(); ++i) {
      const cgmath::Point2<double> after = t.square.GetTextureCoordinates(transformation(spots[i]));
      EXPECT_NEAR(after.x, before[i].x, 1e-9);
      EXPECT_NEAR(after.y, before[i].y, 1e-9);
    }
    // An untextured face without a placement gets none.
    EXPECT_FALSE(t.solid.faces[0].GetUvTransform().has_value());
    test::ExpectValidModel(t.model);
  }
}

TEST(TransformEntitiesTest, ArcsStayArcsOnlyWhenMovedWholeByARotation) {
  struct Row {
    const char* name;
    Affine transformation;
    bool whole;
    bool kept;
  };
  // An evenly scaled or mirrored arc is still circular, but the arc curve is dropped all the same;
  // just the rotation and the translation keep it.
  const std::vector<Row> rows = {
      {"translation", Affine::Translation({1, 2, 3}), true, true},
      {"quarter turn", Affine::Rotation({0, 0, 0}, {0, 0, 1}, 90), true, true},
      {"uniform scale", Affine::Scaling(2, 2, 2), true, false},
      {"mirror", kMirrorX, true, false},
      {"part of the arc", Affine::Translation({1, 2, 3}), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Started s;
    TransformFixture& t = s.t;
    // The plain curve is moved whole in each row and has to survive them all. It is built from its
    // edges alone, without a circle that a scale or a mirror could make wrong.
    std::vector<Entity> elements = AsEntities(t.curve_edges);
    if (row.whole) {
      elements.insert(elements.end(), t.arc_edges.begin(), t.arc_edges.end());
    } else {
      // Moves one edge of three. Its far vertex also belongs to the second edge, so the points no
      // longer lie on the stored circle.
      elements.push_back(t.arc_edges.front());
    }
    ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, elements, row.transformation,
                                                detail::TransformedElements::kExisting));

    EXPECT_EQ(t.arc.IsValid(), row.kept);
    for (const Edge& edge : t.arc_edges) {
      EXPECT_EQ(edge.GetCurve(), row.kept ? std::optional<Curve>(t.arc) : std::nullopt);
    }
    if (row.kept) {
      ExpectNear(t.arc.GetCenter(), row.transformation(P3{-10, 0, 0}));
      // Directions go through TransformVector, which leaves the translation out. For the quarter
      // turn the centre goes to (0, -10, 0) and the x axis to (0, 1, 0).
      ExpectNear(cgmath::AsPoint(t.arc.GetNormal()), cgmath::AsPoint(row.transformation.TransformVector({0, 0, 1})));
      ExpectNear(cgmath::AsPoint(t.arc.GetXAxis()), cgmath::AsPoint(row.transformation.TransformVector({1, 0, 0})));
      EXPECT_EQ(t.arc.GetRadius(), 1.0);
    }
    EXPECT_TRUE(t.curve.IsValid());
    for (const Edge& edge : t.curve_edges) EXPECT_EQ(edge.GetCurve(), std::optional<Curve>(t.curve));
    test::ExpectValidModel(t.model);
  }
}

TEST(TransformEntitiesTest, PartlyMovedPlanarFaceIsFoldedAndWholeFacesAreNot) {
  {
    Started s;
    TransformFixture& t = s.t;
    // All four corners turn together, so the face stays flat and must not be split. The count of 5
    // is the root's own faces, the tetrahedron's four and the square; the nested solid's are not
    // among them.
    ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, AsEntities(t.square_corners),
                                                Affine::Rotation({10, 0, 5}, {1, 0, 0}, 30),
                                                detail::TransformedElements::kExisting));
    EXPECT_TRUE(t.square.IsValid());
    EXPECT_EQ(t.root.GetFaces().size(), 5u);
  }
  Started s;
  TransformFixture& t = s.t;
  // Lifting one corner of four by 1 leaves them off a common plane, so the square has to be
  // divided. How many faces come of it is left open: the test asks for more than 5, each of them
  // flat.
  ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, std::vector<Entity>{t.square_corners[2]},
                                              Affine::Translation({0, 0, 1}), detail::TransformedElements::kExisting));
  EXPECT_GT(t.root.GetFaces().size(), 5u);
  for (const Face& face : t.root.GetFaces()) EXPECT_TRUE(detail::IsFacePlanar(t.State(), face.GetId()));
  test::ExpectValidModel(t.model);
}

TEST(TransformEntitiesTest, FailuresLeaveTheModelAsItWas) {
  Started s;
  TransformFixture& t = s.t;
  const Affine huge = Affine::Scaling(1e308, 1, 1);
  struct Row {
    const char* name;
    std::vector<Entity> elements;
    Affine transformation;
    int32_t code;
    const char* message;
  };
  // The square's corners lie 10 or more along x, so the huge scale overflows them.
  std::vector<Entity> solid_and_square = AsEntities(t.solid.faces);
  solid_and_square.push_back(t.square);
  // In the placement row the face's corner at x = 1 also lands at 1e308, yet the group's message
  // is the one that has to come back. The dimension row shrinks a length of 1 to 1e-12. In the
  // last row vertex 1 moves from (1, 0, 0) onto vertex 0, which reports code 1, not 2.
  const std::vector<Row> rows = {
      {"vertex overflows", solid_and_square, huge, 2, "resulting vertex position is outside the supported range"},
      {"placement overflows",
       {t.solid.faces[0], t.group},
       huge,
       2,
       "resulting transformation is outside the supported range"},
      {"guide overflows",
       {t.solid.faces[0], t.guide},
       // The guide at y = 5 leaves the range; the solid, within y = 1, stays in it.
       Affine::Scaling(1, 5e4, 1),
       2,
       "resulting guide geometry is outside the supported range"},
      {"dimension collapses",
       {t.solid.faces[0], t.dimension},
       Affine::Scaling(1e-12, 1, 1),
       2,
       "resulting annotation geometry is outside the supported range"},
      {"edge collapses", {t.solid.vertices[1]}, Affine::Translation({-1, 0, 0}), 1, "move would collapse an edge"},
  };
  const test::StateSnapshot before = test::Snapshot(t.State());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectError(detail::TransformOrCopyEntities(t.root, s.operation, row.elements, row.transformation,
                                                detail::TransformedElements::kExisting),
                row.code, row.message);
    EXPECT_EQ(test::FirstDifference(test::Snapshot(t.State()), before), "");
  }
  EXPECT_TRUE(t.State().history.active->changes.IsEmpty());
}

// A placement's range check may read the hulls the derived data keep; a corner moved earlier in the same operation
// drops the hull of its own context only, so whether placed directly or through a group inside the placed
// definition, the corner where it is now decides.
TEST(TransformEntitiesTest, APlacementIsCheckedAgainstItsContentsAsTheyAreNow) {
  // One such shift stays in range and two do not. As built, the contents end near 0.6 of the
  // limit. With the corner moved first it lies at 0.6 inside the definition, and the placement
  // adds another 0.6, making 1.2 times the limit.
  const double far = 0.6 * kMaxCoordinate;
  for (const bool wrapped : {false, true}) {
    for (const bool corner_moved : {false, true}) {
      SCOPED_TRACE(std::string(wrapped ? "inside a group" : "placed directly") +
                   (corner_moved ? ", corner moved first" : ", as built"));
      // The root places `outer` at x = 20; `outer` holds the tetrahedron itself or a group placing it.
      ModelBuilder b;
      const ComponentDefinition inner = b.AddComponentDefinition("Inner");
      const Tetrahedron solid = AddTetrahedron(b, inner.GetEntities(), {0, 0, 0});
      ComponentDefinition outer = inner;
      if (wrapped) {
        outer = b.AddComponentDefinition("Outer");
        b.AddGroup(outer.GetEntities(), "inner", inner, Affine(), std::nullopt, false);
      }
      const Group placed =
          b.AddGroup(b.RootEntities(), "outer", outer, Affine::Translation({20, 0, 0}), std::nullopt, false);
      auto model = b.Build();
      ASSERT_TRUE(model.has_value()) << model.error().message;
      // Asking for the bounds makes the model compute and keep the hulls. The check on the hull
      // below makes sure that one is there, as otherwise the placement test could not meet an
      // outdated one.
      ASSERT_TRUE(model->GetRootEntities().GetBounds().has_value());
      const detail::ModelState& state = *model->GetState();
      ASSERT_TRUE(state.context_derived[outer.GetEntities().GetContext()].hull.has_value());
      auto operation = model->BeginOperation("Move");
      ASSERT_TRUE(operation.has_value());
      if (corner_moved) {
        // Run on the inner context, within the same operation. When wrapped, the outer
        // definition's own entities do not change, so its kept hull still has the corner at its
        // old place.
        ASSERT_TRUE(
            detail::TransformOrCopyEntities(inner.GetEntities(), *operation, std::vector<Entity>{solid.vertices[1]},
                                            Affine::Translation({far, 0, 0}), detail::TransformedElements::kExisting));
      }
      const auto moved =
          detail::TransformOrCopyEntities(model->GetRootEntities(), *operation, std::vector<Entity>{placed},
                                          Affine::Translation({far, 0, 0}), detail::TransformedElements::kExisting);
      if (corner_moved) {
        ExpectError(moved, 2, "resulting transformation is outside the supported range");
      } else {
        EXPECT_TRUE(moved.has_value()) << moved.error().message;
      }
    }
  }
}

TEST(TransformEntitiesTest, PinnedTextsFollowAMoveButNotACopy) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "move");
    Started s;
    TransformFixture& t = s.t;
    ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, AsEntities(t.solid.faces),
                                                Affine::Translation({0, 0, 2}), Given(copy)));
    // Neither annotation is selected. The text and the dimension's end stand at (1, 0, 0), a
    // corner of the given faces, so a move by 2 takes them to (1, 0, 2), while a copy leaves them.
    const P3 corner = copy ? P3{1, 0, 0} : P3{1, 0, 2};
    EXPECT_EQ(t.pinned.GetPoint(), corner);
    EXPECT_EQ(t.dimension.GetEnd(), corner);
    test::ExpectValidModel(t.model);
  }
}

TEST(TransformEntitiesTest, NotesTopologyWithGeometryOrContents) {
  struct Row {
    const char* name;
    bool group;
    ChangeCategory expected;
  };
  const ChangeCategory watched = ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology;
  const std::vector<Row> rows = {
      {"groups only", true, ChangeCategory::kContents | ChangeCategory::kTopology},
      {"vertices only", false, ChangeCategory::kGeometry | ChangeCategory::kTopology},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Started s;
    TransformFixture& t = s.t;
    // Moving a group changes its placement and no vertex, so geometry must not be noted; moving
    // corners changes no placement, so contents must not be.
    const std::vector<Entity> elements = row.group ? std::vector<Entity>{t.group} : AsEntities(t.square_corners);
    const test::StateSnapshot before = test::Snapshot(t.State());
    ASSERT_TRUE(detail::TransformOrCopyEntities(t.root, s.operation, elements, Affine::Translation({0, 3, 0}),
                                                detail::TransformedElements::kExisting));
    test::ExpectValidModel(t.model);
    const auto changes = s.operation.Commit();
    ASSERT_TRUE(changes.has_value());
    EXPECT_EQ(changes->GetContextChangeKinds(t.root) & watched, row.expected);
    ASSERT_TRUE(t.model.Undo().has_value());
    EXPECT_EQ(test::FirstDifference(test::Snapshot(t.State()), before), "");
  }
}

TEST(TransformEntitiesTest, ContainerTransformAppliesAfterItsPlacement) {
  Started s;
  TransformFixture& t = s.t;
  ExpectError(t.group.Transform(ModelOperation({}, 0), Affine::Translation({1, 0, 0})), 4,
              "transformation requires the active operation for this model");
  // A face is a drawing element but no container. The identity does not help: the kind is checked
  // even when there is nothing to move.
  ExpectError(DrawingElement(t.solid.faces[0]).Transform(s.operation, Affine()), 0, "invalid container");
  ExpectError(t.group.Transform(s.operation, Affine::Scaling(0, 1, 1)), 2,
              "transformation requires entities and a finite, invertible transform");
  ExpectError(t.group.Transform(s.operation, Affine::Scaling(1e308, 1, 1)), 2,
              "resulting transformation is outside the supported range");

  const Affine turn = Affine::Rotation({0, 0, 0}, {0, 0, 1}, 90);
  // The new transformation is applied after the stored one. The group's origin goes from (20, 0,
  // 0) to (0, 20, 0); composed the other way round it would stay at (20, 0, 0).
  ASSERT_TRUE(t.group.Transform(s.operation, turn).has_value());
  EXPECT_EQ(t.group.GetTransformation(), turn.Compose(Affine::Translation({20, 0, 0})));
  test::ExpectValidModel(t.model);

  {
    // Deletes the group's record directly in the state. The test still holds the handle, so the
    // call that follows shows how a handle to a deleted group is refused.
    detail::MutationWriter writer(t.State());
    writer.Delete(t.group.GetId());
    writer.Finish();
  }
  ExpectError(t.group.Transform(s.operation, turn), 0, "invalid container");
}

}  // namespace model::transform_entities_test

namespace model::transform_entities_test {
namespace {

// A change set tells a rigid motion of a whole context only when nothing else of that context changed: readers carry
// what they built through it instead of reading the context again.
TEST(TransformEntitiesTest, ChangeSetsTellAContextMovedWholeByARigidMotion) {
  // Compose applies its argument first: rotate by 30 degrees about z, then shift. Lengths and
  // handedness stay, so the result is still rigid.
  const Affine turn = Affine::Translation({1, 2, 3}).Compose(Affine::Rotation({0, 0, 0}, {0, 0, 1}, 30));
  struct Row {
    const char* name;
    Affine transform;
    bool copy;
    size_t vertices;  // of the nested tetrahedron, from the first
    bool edit_first;  // another transform of part of the context earlier in the operation
    bool expect_motion;
  };
  // Three of four vertices leave part of the context behind. Scaling changes lengths; a mirror
  // keeps them but is not accepted as a rigid motion here. A copy is not reported as one either.
  const std::vector<Row> rows = {
      {"translation of every vertex", Affine::Translation({0, 3, 0}), false, 4, false, true},
      {"rotation and translation", turn, false, 4, false, true},
      {"some vertices", Affine::Translation({0, 3, 0}), false, 3, false, false},
      {"scaling", Affine::Scaling(2, 2, 2), false, 4, false, false},
      {"mirror", kMirrorX, false, 4, false, false},
      {"copy", Affine::Translation({0, 3, 0}), true, 4, false, false},
      {"after another edit of the context", Affine::Translation({0, 3, 0}), false, 4, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Started s;
    TransformFixture& t = s.t;
    const Entities part = t.group.GetDefinition().GetEntities();
    if (row.edit_first) {
      // Moves corner 0 away from the others, so the solid changes shape but no edge collapses. The
      // later move of all four is rigid, yet the operation as a whole is not.
      ASSERT_TRUE(detail::TransformOrCopyEntities(part, s.operation, std::vector<Entity>{t.nested.vertices[0]},
                                                  Affine::Translation({-0.5, -0.5, -0.5}),
                                                  detail::TransformedElements::kExisting));
    }
    const std::vector<Entity> moved(t.nested.vertices.begin(), t.nested.vertices.begin() + row.vertices);
    ASSERT_TRUE(detail::TransformOrCopyEntities(part, s.operation, moved, row.transform, Given(row.copy)));
    const auto changes = s.operation.Commit();
    ASSERT_TRUE(changes.has_value());
    const std::optional<Affine> motion = changes->GetContextMotion(part.GetContext());
    EXPECT_EQ(motion.has_value(), row.expect_motion);
    if (motion) {
      EXPECT_EQ(*motion, row.transform);
    }
    // The group stays where it is in the root; the motion belongs to the definition's context and
    // is not passed up to the context that places it.
    EXPECT_FALSE(changes->GetContextMotion(t.root.GetContext()).has_value());
  }
}

TEST(TransformEntitiesTest, LaterChangesOfTheContextTakeTheMotionBack) {
  Started s;
  TransformFixture& t = s.t;
  const Entities part = t.group.GetDefinition().GetEntities();
  const std::vector<Entity> all(t.nested.vertices.begin(), t.nested.vertices.end());
  // The two shifts add up to one of (2, 0, 0), still rigid, but within an operation the second
  // counts as another change of the context and takes the first motion back.
  ASSERT_TRUE(detail::TransformOrCopyEntities(part, s.operation, all, Affine::Translation({1, 0, 0}),
                                              detail::TransformedElements::kExisting));
  ASSERT_TRUE(detail::TransformOrCopyEntities(part, s.operation, all, Affine::Translation({1, 0, 0}),
                                              detail::TransformedElements::kExisting));
  const auto changes = s.operation.Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_FALSE(changes->GetContextMotion(part.GetContext()).has_value())
      << "two transforms in one operation are not one noted motion";

  // Across commits the pending change set composes motions, and loses one that another change follows.
  ASSERT_TRUE(t.model.TakePendingChanges().has_value());
  const auto move = [&](const Affine& transform) {
    auto operation = t.model.BeginOperation("Move");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(
        detail::TransformOrCopyEntities(part, *operation, all, transform, detail::TransformedElements::kExisting));
    ASSERT_TRUE(operation->Commit().has_value());
  };
  // The order shows in the result: the origin is shifted to (1, 0, 0) and then turned to (0, 1,
  // 0). Turning first would leave it at (1, 0, 0).
  move(Affine::Translation({1, 0, 0}));
  move(Affine::Rotation({0, 0, 0}, {0, 0, 1}, 90));
  // Taking the changes empties the pending set, so the check further down sees just the two
  // commits that follow.
  auto pending = t.model.TakePendingChanges();
  ASSERT_TRUE(pending.has_value());
  const std::optional<Affine> composed = pending->GetContextMotion(part.GetContext());
  ASSERT_TRUE(composed.has_value());
  ExpectNear(composed->TransformPoint({0, 0, 0}), {0, 1, 0});

  // A whole move followed by a commit that moves a single vertex: the merged changes are no longer
  // one motion, though the first commit alone would be.
  move(Affine::Translation({1, 0, 0}));
  {
    auto operation = t.model.BeginOperation("Move one");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(detail::TransformOrCopyEntities(part, *operation, std::vector<Entity>{t.nested.vertices[0]},
                                                Affine::Translation({-0.5, -0.5, -0.5}),
                                                detail::TransformedElements::kExisting));
    ASSERT_TRUE(operation->Commit().has_value());
  }
  pending = t.model.TakePendingChanges();
  ASSERT_TRUE(pending.has_value());
  EXPECT_FALSE(pending->GetContextMotion(part.GetContext()).has_value());
}

}  // namespace
}  // namespace model::transform_entities_test
