// Copying elements: what a copy duplicates, several copies at once, annotations, integration and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlane.h"
#include "model/Vertex.h"

namespace model::entity_copy_test {

using Affine = cgmath::Affine3<double>;
using test::P3;

// A unit square face, an open curve of three edges away from it, a group, a guide line and an active section plane.
struct Scene {
  // The handles below were given out by the builder before the build; the tests use them on this
  // model unchanged, after the build and the move into this struct.
  Model model;
  Face square;
  // In order along the curve: edge i joins point i to point i + 1, so index 1 is the middle edge,
  // which the partial-curve case picks.
  std::vector<Edge> curve_edges;
  Group group;
  Guide guide;
  SectionPlane section;
};

// The parts lie apart from one another so that a test can copy one of them without the result
// meeting the rest. Several expected values below are derived from the positions set here.
Scene MakeScene() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Face square = test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)});
  std::vector<Vertex> v;
  for (const P3& p : std::vector<P3>{{0, 5, 0}, {1, 5, 0}, {2, 6, 0}, {3, 6, 0}})
    v.push_back(builder.AddVertex(root, p));
  std::vector<Edge> edges;
  // Four points give three edges; the last point is not joined back to the first, so the curve
  // stays open.
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    edges.push_back(builder.AddEdge(root, v[i], v[i + 1], std::nullopt, false, false, false));
  }
  builder.AddCurve(root, edges);
  const ComponentDefinition box = builder.AddComponentDefinition("");
  test::AddPolygonFace(builder, box.GetEntities(), {test::Square(0, 0, 1)});
  // The group's offset of -5 along y is the start value for the group test, which moves a copy by
  // a further -3 and expects -8.
  const Group group = builder.AddGroup(root, "", box, Affine::Translation({0, -5, 0}), std::nullopt, false);
  const Guide guide = builder.AddGuide(root, {0, 0, 1}, {1, 0, 0}, false);
  const SectionPlane section = builder.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, 1}, "cut", "A", true, false);
  auto model = builder.Build();
  // A fatal ASSERT compiles only in functions that return void, and this one returns a Scene.
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  // The values are matched to the members by position, so this order must follow the declaration
  // order of Scene.
  return {std::move(*model), square, edges, group, guide, section};
}

// The smallest corner of the box around the face's outer boundary.
P3 LowestCorner(const Face& face) {
  // Starts above every coordinate the tests use, so that the first point replaces all three
  // values. The minimum is taken for each axis on its own: for an axis-aligned square from (10, 0,
  // 0) to (11, 1, 0) it is the real corner (10, 0, 0), but for other shapes it may be no vertex at
  // all.
  P3 lowest{1e300, 1e300, 1e300};
  const auto polygons = face.LoopPolygons(cgmath::Affine3<double>{});
  for (const P3& p : polygons[0]) {
    lowest = {std::min(lowest.x, p.x), std::min(lowest.y, p.y), std::min(lowest.z, p.z)};
  }
  return lowest;
}

// Keeps the order of the elements, so comparing the returned list checks the order of a copy's
// result as well as its contents.
template <typename Result>
std::vector<EntityType> Types(const Result& elements) {
  std::vector<EntityType> types;
  for (const auto& element : elements) types.push_back(element.GetType());
  return types;
}

// The copy lands at x 10 to 11, clear of everything in the scene, so nothing merges and the counts
// grow by exactly one square: one face, four edges and four vertices.
TEST(EntityCopyTest, FaceCopyDuplicatesItsBoundaryAndLeavesTheSource) {
  Scene t = MakeScene();
  const Entities root = t.model.GetRootEntities();
  const size_t faces = root.GetFaces().size();
  const size_t edges = root.GetEdges().size();
  const size_t vertices = root.GetVertices().size();
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  // The square is chosen twice on purpose: a duplicate in the selection must still give one copy.
  const std::vector<DrawingElement> chosen{t.square, t.square};
  const auto copies = root.CopyEntities(*operation, chosen, Affine::Translation({10, 0, 0}));
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  test::ExpectValidModel(t.model);
  // The result lists the face first and then its boundary edges. The four new vertices are not
  // listed; only the vertex count below shows them.
  EXPECT_EQ(Types(*copies), (std::vector<EntityType>{EntityType::kFace, EntityType::kEdge, EntityType::kEdge,
                                                     EntityType::kEdge, EntityType::kEdge}));
  EXPECT_EQ(root.GetFaces().size(), faces + 1);
  EXPECT_EQ(root.GetEdges().size(), edges + 4);
  EXPECT_EQ(root.GetVertices().size(), vertices + 4);
  // The result holds untyped elements, so a Face handle is made from the state and the id to read
  // the geometry.
  const Face copy(t.model.GetState(), (*copies)[0].GetId());
  EXPECT_EQ(LowestCorner(copy), (P3{10, 0, 0}));
  EXPECT_EQ(LowestCorner(t.square), (P3{0, 0, 0}));
}

TEST(EntityCopyTest, SeveralTransformationsMakeIndependentCopies) {
  Scene t = MakeScene();
  const Entities root = t.model.GetRootEntities();
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  const std::vector<DrawingElement> chosen{t.square};
  // Steps of 2 leave a gap of 1 between the unit squares. Copies that touched would share edges
  // and break the count of 15 below.
  const std::vector<Affine> steps{Affine::Translation({2, 0, 0}), Affine::Translation({4, 0, 0}),
                                  Affine::Translation({6, 0, 0})};
  const auto copies = root.CopyEntities(*operation, chosen, steps);
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  test::ExpectValidModel(t.model);
  ASSERT_EQ(copies->size(), 15u);
  for (size_t k = 0; k < steps.size(); ++k) {
    // Each copy takes five consecutive entries, a face and its four edges, in the order of the
    // transformations. For k = 2 the face is entry 10 and its corner is at x = 6.
    const Face copy(t.model.GetState(), (*copies)[5 * k].GetId());
    EXPECT_EQ(LowestCorner(copy), (P3{2.0 * static_cast<double>(k + 1), 0, 0}));
  }
}

TEST(EntityCopyTest, CurvesCopyOnlyWhenWhole) {
  struct Case {
    std::string name;
    std::vector<size_t> chosen;
    bool curve_copied;
  };
  for (const Case& c : std::vector<Case>{{"one edge of three", {1}, false}, {"all three", {0, 1, 2}, true}}) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case, so that the first case's copies cannot affect the second.
    Scene t = MakeScene();
    const Entities root = t.model.GetRootEntities();
    std::vector<DrawingElement> chosen;
    for (const size_t i : c.chosen) chosen.push_back(t.curve_edges[i]);
    auto operation = t.model.BeginOperation("Copy");
    ASSERT_TRUE(operation.has_value());
    const auto copies = root.CopyEntities(*operation, chosen, Affine::Translation({0, 10, 0}));
    ASSERT_TRUE(copies.has_value()) << copies.error().message;
    test::ExpectValidModel(t.model);
    // Only the edges are returned, even when the curve is copied too; the new curve is reached
    // through them.
    ASSERT_EQ(copies->size(), c.chosen.size());
    const Edge first(t.model.GetState(), (*copies)[0].GetId());
    // Fatal, because the checks below dereference the curve when one is expected.
    ASSERT_EQ(first.GetCurve().has_value(), c.curve_copied);
    if (c.curve_copied) {
      // The copied edges must belong to a new curve of their own and not join the source's.
      EXPECT_NE(first.GetCurve()->GetId(), t.curve_edges[0].GetCurve()->GetId());
      EXPECT_EQ(test::Ids(first.GetCurve()->GetEdges()), test::Ids(*copies));
    }
    // The source curve keeps its three edges in both cases, also when just its middle edge was
    // copied.
    EXPECT_EQ(t.curve_edges[1].GetCurve()->GetEdges().size(), 3u);
  }
}

TEST(EntityCopyTest, GroupCopySharesItsDefinition) {
  Scene t = MakeScene();
  const Entities root = t.model.GetRootEntities();
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  const std::vector<DrawingElement> chosen{t.group};
  const auto copies = root.CopyEntities(*operation, chosen, Affine::Translation({0, -3, 0}));
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  test::ExpectValidModel(t.model);
  ASSERT_EQ(Types(*copies), std::vector<EntityType>{EntityType::kGroup});
  const Group copy(t.model.GetState(), (*copies)[0].GetId());
  EXPECT_EQ(copy.GetDefinition(), t.group.GetDefinition());
  // The copy's offset is applied on top of the group's own: -5 and -3 along y give -8.
  EXPECT_EQ(copy.GetTransformation(), Affine::Translation({0, -8, 0}));
}

TEST(EntityCopyTest, GuidesAndAnnotationsComeAfterTheGeometry) {
  Scene t = MakeScene();
  const Entities root = t.model.GetRootEntities();
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  // The selection mixes the kinds and repeats the guide. The result is expected sorted by kind and
  // without the repeat: the face at 0, its edges at 1 to 4, the guide at 5 and the section plane
  // at 6.
  const std::vector<DrawingElement> chosen{t.guide, t.section, t.square, t.guide};
  // Scaled about a point far from the source, so that the copied face meets nothing.
  const auto copies =
      root.CopyEntities(*operation, chosen, Affine::Translation({10, 0, 0}).Compose(Affine::Scaling(2, 2, 2)));
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  test::ExpectValidModel(t.model);
  ASSERT_EQ(copies->size(), 7u);
  EXPECT_EQ((*copies)[0].GetType(), EntityType::kFace);
  EXPECT_EQ((*copies)[5].GetType(), EntityType::kGuide);
  EXPECT_EQ((*copies)[6].GetType(), EntityType::kSectionPlane);
  const Guide guide(t.model.GetState(), (*copies)[5].GetId());
  // The direction is scaled with the copy and not normalised: (1, 0, 0) becomes (2, 0, 0), and the
  // translation leaves it alone.
  EXPECT_EQ(guide.GetDirection(), (cgmath::Vector3<double>{2, 0, 0}));
  // Scaling comes first and translation second: (0, 0, 1) becomes (0, 0, 2), then (10, 0, 2). The
  // other order would give x = 20.
  EXPECT_EQ(guide.GetPosition(), (P3{10, 0, 2}));
  // Copying an active section plane gives an inactive copy, and the source stays the active one.
  EXPECT_FALSE(SectionPlane(t.model.GetState(), (*copies)[6].GetId()).IsActive());
  EXPECT_TRUE(t.section.IsActive());
}

TEST(EntityCopyTest, OverlappingCopySplitsAndIsSplit) {
  Scene t = MakeScene();
  const Entities root = t.model.GetRootEntities();
  const size_t faces = root.GetFaces().size();
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  const std::vector<DrawingElement> chosen{t.square};
  const auto copies = root.CopyEntities(*operation, chosen, Affine::Translation({0.5, 0.5, 0}));
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  test::ExpectValidModel(t.model);
  // The two overlapping squares now meet in a shared middle square instead of overlapping.
  EXPECT_GT(root.GetFaces().size(), faces + 1);
}

// Copies placed clear of the rest of the context still meet one another, and one touching the source still joins
// it, whether or not an earlier edit of the operation left the context's extent unknown.
TEST(EntityCopyTest, CopiesMeetWhatTheyTouch) {
  struct Case {
    std::string name;
    std::vector<Affine> steps;
    size_t new_faces;
    size_t new_edges;
  };
  // Two separate squares have 8 edges. Overlapping, their sides cross at two points, and each
  // crossing splits two edges: 8 + 4 = 12. Sharing a side they have one edge fewer, 7, and a
  // single copy against the source adds 4 - 1 = 3.
  const std::vector<Case> cases{
      // Two overlapping squares: the overlap and the two L-shaped rests.
      {"clear copies overlapping each other",
       {Affine::Translation({10, 0, 0}), Affine::Translation({10.5, 0.5, 0})},
       3,
       12},
      {"clear copies sharing a side", {Affine::Translation({10, 0, 0}), Affine::Translation({11, 0, 0})}, 2, 7},
      {"a copy sharing a side with the source", {Affine::Translation({1, 0, 0})}, 1, 3},
  };
  for (const Case& c : cases) {
    for (const bool earlier_edit : {false, true}) {
      SCOPED_TRACE(c.name + (earlier_edit ? ", after an earlier edit" : ""));
      Scene t = MakeScene();
      const Entities root = t.model.GetRootEntities();
      auto operation = t.model.BeginOperation("Copy");
      ASSERT_TRUE(operation.has_value());
      if (earlier_edit) {
        // This edge is far from the source and from all copies, so it changes what the operation
        // has already done but not what the copies meet.
        ASSERT_TRUE(root.AddEdge(*operation, {40, 40, 0}, {41, 40, 0}, std::nullopt, {}).has_value());
      }
      // Counted after the earlier edit, so that its edge is not taken for one of the copy's.
      const size_t faces = root.GetFaces().size();
      const size_t edges = root.GetEdges().size();
      const std::vector<DrawingElement> chosen{t.square};
      const auto copies = root.CopyEntities(*operation, chosen, c.steps);
      ASSERT_TRUE(copies.has_value()) << copies.error().message;
      test::ExpectValidModel(t.model);
      EXPECT_EQ(root.GetFaces().size(), faces + c.new_faces);
      EXPECT_EQ(root.GetEdges().size(), edges + c.new_edges);
    }
  }
}

TEST(EntityCopyTest, RefusalsChangeNothing) {
  Scene t = MakeScene();
  // Built by the same calls as the first scene, so its elements differ from that scene's by the
  // model they belong to, not by their shape.
  Scene other = MakeScene();
  const Entities root = t.model.GetRootEntities();
  const Vertex vertex = root.GetVertices()[0];
  const DrawingElement vertex_element(vertex.GetState(), vertex.GetId(), EntityType::kVertex);
  struct Case {
    std::string name;
    std::vector<DrawingElement> elements;
    std::vector<Affine> transformations;
    ModelError error;
  };
  const ModelError bad_entry(2, "copy requires entities and a finite invertible transform");
  // Some cases hold two faults to fix which refusal wins: a flat second transformation is reported
  // before the unsupported vertex, and a foreign element before the vertex after it. In the budget
  // case 5,000,000 / 14 is 357,142, whose copies need 4,999,988 records; one more needs 5,000,002.
  const std::vector<Case> cases{
      {"no elements", {}, {Affine{}}, bad_entry},
      {"no transformation", {t.square}, {}, bad_entry},
      {"flat transformation", {vertex_element}, {Affine{}, Affine::Scaling(1, 1, 0)}, bad_entry},
      {"vertex", {t.square, vertex_element}, {Affine{}}, ModelError(2, "unsupported copy element")},
      {"element of another model",
       {other.square, vertex_element},
       {Affine{}},
       ModelError(0, "copy entity is outside the drawing context")},
      {"annotation call with a foreign element",
       {t.guide, other.square},
       {Affine{}},
       ModelError(0, "copy entity is outside the drawing context")},
      {"guide and a vertex", {t.guide, vertex_element}, {Affine{}}, ModelError(2, "unsupported copy element")},
      // The square is 14 records (face, loop, four uses, edges and vertices): one more copy than fits.
      {"past the record budget",
       {t.square},
       std::vector<Affine>(5'000'000 / 14 + 1, Affine::Translation({2, 0, 0})),
       ModelError(2, "copies would create more than 5000000 records; make fewer copies or copy less")},
  };
  auto operation = t.model.BeginOperation("Copy");
  ASSERT_TRUE(operation.has_value());
  // Taken once, with the operation already open, so that only the copy calls can cause a
  // difference. The cases share this operation, and anything a refused copy left behind would fail
  // the comparison.
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto copies = root.CopyEntities(*operation, c.elements, c.transformations);
    ASSERT_FALSE(copies.has_value());
    EXPECT_EQ(copies.error(), c.error);
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
  }
  const std::vector<DrawingElement> square{t.square};
  // The selection and the transformation are valid and the model has an operation open, so the
  // refusal can come only from the operation that is passed in.
  const auto unlocked = root.CopyEntities(ModelOperation({}, 0), square, Affine{});
  ASSERT_FALSE(unlocked.has_value());
  EXPECT_EQ(unlocked.error(), ModelError(4, "copy requires the active operation for this model"));
}

}  // namespace model::entity_copy_test
