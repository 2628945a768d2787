// Exploding groups and component instances: what takes their place, what it inherits, how it joins the geometry
// already there, and refusals and late failures that leave the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "SolidShapes.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"

namespace model::container_explode_test {

using Affine = cgmath::Affine3<double>;
using ExplodeResult = std::expected<std::vector<DrawingElement>, ModelError>;
using test::P3;

// Each test builds a model through ModelBuilder, explodes containers of the root and compares the
// returned elements and what the root then holds with what is expected. Most go through
// ExplodeInRoot, which opens an operation, checks the model while that operation is still open,
// then commits or aborts. The result is a list of plain DrawingElement handles, so tests that need
// a face, guide or plane make one from the model's state and the element's id. The two tests about
// failures call Explode themselves, because they compare the state before and after the call while
// the operation is open.
Model BuildModel(ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return std::move(*model);
}

// Explodes `containers` of the root in an operation of its own, checks the model and commits what succeeded.
ExplodeResult ExplodeInRoot(Model& model, const std::vector<DrawingElement>& containers) {
  auto operation = model.BeginOperation("Explode");
  EXPECT_TRUE(operation.has_value());
  ExplodeResult result = model.GetRootEntities().Explode(*operation, containers);
  // The check comes before the commit or abort and runs for both outcomes, so a failed explode
  // must leave a valid model by itself, without help from Abort.
  test::ExpectValidModel(model);
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  } else {
    operation->Abort();
  }
  return result;
}

// Keeps the order of the list, which the tests rely on to tell a guide or plane at a given
// position.
std::vector<EntityType> Types(const std::vector<DrawingElement>& elements) {
  std::vector<EntityType> types;
  for (const DrawingElement& element : elements) types.push_back(element.GetType());
  return types;
}

// Takes the minimum of each coordinate separately over the first polygon, so the result is a real
// corner only for shapes such as the axis-aligned squares used here. A unit square moved by 5
// along x gives (5, 0, 0). The starting value of 1e300 is larger than any coordinate drawn, so the
// first point replaces it.
P3 LowestCorner(const Face& face) {
  P3 lowest{1e300, 1e300, 1e300};
  const std::vector<std::vector<P3>> polygons = face.LoopPolygons(Affine{});
  for (const P3& p : polygons[0]) {
    lowest = {std::min(lowest.x, p.x), std::min(lowest.y, p.y), std::min(lowest.z, p.z)};
  }
  return lowest;
}

// Averages the corners, not the area, which is enough to find a point inside a convex face. Points
// are turned into vectors from the origin to be summed, then turned back: the unit square gives
// (0.5, 0.5, 0).
P3 Centroid(const Face& face) {
  const std::vector<P3> outer = face.LoopPolygons(Affine{})[0];
  cgmath::Vector3<double> sum{0, 0, 0};
  for (const P3& p : outer) sum = sum + (p - P3{0, 0, 0});
  return P3{0, 0, 0} + sum * (1.0 / static_cast<double>(outer.size()));
}

TEST(ContainerExplodeTest, GroupGivesWayToItsGuideThenItsGeometry) {
  ModelBuilder builder;
  const ComponentDefinition box = builder.AddComponentDefinition("");
  test::AddPolygonFace(builder, box.GetEntities(), {test::Square(0, 0, 1)});
  builder.AddGuide(box.GetEntities(), {0, 0, 0}, {0, 1, 0}, false);
  // The contents are drawn at the definition's origin and the group is moved by 5 along x, so
  // elements left at x = 0 would show that the placement was not applied.
  const Group group =
      builder.AddGroup(builder.RootEntities(), "", box, Affine::Translation({5, 0, 0}), std::nullopt, false);
  Model model = BuildModel(builder);

  // Given twice, exploded once.
  const ExplodeResult result = ExplodeInRoot(model, {group, group});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The guide first, then the pasted face and its edges in the paste's order.
  std::vector<EntityType> types = Types(*result);
  // One guide, one face and the four edges of the square: a group exploded twice would give more.
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types[0], EntityType::kGuide);
  // Only the guide's place at the front is fixed. The rest is sorted so that the test does not
  // depend on the order of the paste, and the expected list works because kEdge sorts before
  // kFace.
  std::ranges::sort(types.begin() + 1, types.end());
  EXPECT_EQ(types, (std::vector<EntityType>{EntityType::kGuide, EntityType::kEdge, EntityType::kEdge, EntityType::kEdge,
                                            EntityType::kEdge, EntityType::kFace}));
  const Guide guide(model.GetState(), (*result)[0].GetId());
  // The placement moves the guide's position from (0, 0, 0) to (5, 0, 0), while a translation
  // leaves its direction as it was.
  EXPECT_EQ(guide.GetPosition(), (P3{5, 0, 0}));
  EXPECT_EQ(guide.GetDirection(), (cgmath::Vector3<double>{0, 1, 0}));
  const auto face = std::ranges::find(*result, EntityType::kFace, &DrawingElement::GetType);
  ASSERT_NE(face, result->end());
  EXPECT_EQ(LowestCorner(Face(model.GetState(), face->GetId())), (P3{5, 0, 0}));
  const Entities root = model.GetRootEntities();
  EXPECT_TRUE(root.GetGroups().empty());
  EXPECT_EQ(root.GetFaces().size(), 1u);
  // The group goes but its definition stays, still with its own face: what the root receives is a
  // copy of the contents.
  EXPECT_EQ(model.GetDefinitions().size(), 1u);
  EXPECT_EQ(box.GetEntities().GetFaces().size(), 1u);
}

TEST(ContainerExplodeTest, EmptyGroupExplodesIntoNothingAndGoes) {
  ModelBuilder builder;
  const ComponentDefinition empty = builder.AddComponentDefinition("");
  const Group group = builder.AddGroup(builder.RootEntities(), "", empty, Affine{}, std::nullopt, false);
  Model model = BuildModel(builder);
  const ExplodeResult result = ExplodeInRoot(model, {group});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // A group with nothing in it succeeds with an empty list. This differs from an empty list of
  // containers, which RefusalsChangeNothing expects to be refused.
  EXPECT_TRUE(result->empty());
  EXPECT_TRUE(model.GetRootEntities().GetGroups().empty());
}

TEST(ContainerExplodeTest, ElementsTakeWhatTheyLackFromTheContainer) {
  struct Expected {
    std::optional<std::string> material;
    bool hidden;
    std::optional<std::string> layer;
  };
  struct Case {
    std::string name;
    bool dressed_group;  // painted "Red", hidden and on the layer "Group"
    Expected bare;       // a face with nothing of its own, and its edges
    Expected own;        // a face painted "Blue" on the layer "Own"
    Expected guide;      // a guide, which has no material
  };
  // The group's material and layer fill in only what an element lacks, but its hidden state
  // applies to everything. In the dressed case the bare face becomes Red on "Group", while the
  // Blue face keeps Blue and "Own" and is still hidden. In the plain case nothing is added.
  const std::vector<Case> cases{
      {"plain group", false, {std::nullopt, false, std::nullopt}, {"Blue", false, "Own"}, {std::nullopt, false, {}}},
      {"dressed group", true, {"Red", true, "Group"}, {"Blue", true, "Own"}, {std::nullopt, true, "Group"}},
  };
  // Comparing names, with nullopt for no material, lets the table of cases be written before any
  // model or material exists.
  auto material_name = [](const std::optional<Material>& material) -> std::optional<std::string> {
    if (!material) return std::nullopt;
    return material->GetName();
  };
  auto layer_name = [](const DrawingElement& element) -> std::optional<std::string> {
    const std::optional<Layer> layer = element.GetLayer();
    if (!layer) return std::nullopt;
    return layer->GetName();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    const Material red = builder.AddMaterial("Red", Color{1, 0, 0, 1});
    const Material blue = builder.AddMaterial("Blue", Color{0, 0, 1, 1});
    const Layer group_layer = builder.AddLayer("Group", Color{}, true);
    const Layer own_layer = builder.AddLayer("Own", Color{}, true);
    const ComponentDefinition contents = builder.AddComponentDefinition("");
    test::AddPolygonFace(builder, contents.GetEntities(), {test::Square(0, 0, 1)});
    // The two squares lie apart, at x from 0 to 1 and from 3 to 4, so they share no edge. Material
    // and layer are given to the face alone, which is why its edges are expected to behave like
    // the bare ones.
    const Face own = test::AddPolygonFace(builder, contents.GetEntities(), {test::Square(3, 0, 1)}, blue);
    ASSERT_TRUE(builder.SetElementLayer(own, own_layer).has_value());
    builder.AddGuide(contents.GetEntities(), {0, 0, 0}, {1, 0, 0}, false);
    const Group group =
        builder.AddGroup(builder.RootEntities(), "", contents, Affine{},
                         c.dressed_group ? std::optional<Material>(red) : std::nullopt, c.dressed_group);
    if (c.dressed_group) {
      ASSERT_TRUE(builder.SetElementLayer(group, group_layer).has_value());
    }
    Model model = BuildModel(builder);

    const ExplodeResult result = ExplodeInRoot(model, {group});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    for (const DrawingElement& element : *result) {
      SCOPED_TRACE(static_cast<int>(element.GetType()));
      const Expected* expected = &c.bare;  // edges have nothing of their own here
      std::optional<Material> material;
      // For a guide `material` stays empty, which matches the nullopt in both of its expectations.
      if (element.GetType() == EntityType::kGuide) {
        expected = &c.guide;
      } else if (element.GetType() == EntityType::kFace) {
        const Face face(model.GetState(), element.GetId());
        // The group has the identity placement, so the lowest x is 0 for the bare face and 3 for
        // the painted one, and 2 separates them.
        if (LowestCorner(face).x > 2) expected = &c.own;
        material = face.GetMaterial();
      } else {
        material = Edge(model.GetState(), element.GetId()).GetMaterial();
      }
      EXPECT_EQ(material_name(material), expected->material);
      EXPECT_EQ(element.IsHidden(), expected->hidden);
      EXPECT_EQ(layer_name(element), expected->layer);
    }
  }
}

// A mirroring placement reverses the order in which a face's corners run, which would turn its
// normal inward. The two mirrored cases have determinants of -1 and -6, so exploding has to turn
// the faces back; the moved case must leave them as they are.
TEST(ContainerExplodeTest, FacesFaceOutwardUnderAnyPlacement) {
  struct Case {
    std::string name;
    Affine placement;
  };
  const std::vector<Case> cases{
      {"moved", Affine::Translation({4, 0, 0})},
      {"mirrored across x", Affine::Translation({4, 0, 0}).Compose(Affine::Scaling(-1, 1, 1))},
      {"mirrored and stretched", Affine::Translation({0, 0, 6}).Compose(Affine::Scaling(2, 3, -1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    const ComponentDefinition definition = builder.AddComponentDefinition("Box");
    test::SolidShapes(builder, definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
    const ComponentInstance instance =
        builder.AddComponentInstance(builder.RootEntities(), "", definition, c.placement, std::nullopt, false);
    Model model = BuildModel(builder);

    const ExplodeResult result = ExplodeInRoot(model, {instance});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // An affine placement carries the middle of the box to the middle of the placed box, even when
    // it stretches the axes differently, so one point serves as the inside for all six faces.
    const P3 center = c.placement.TransformPoint({0.5, 0.5, 0.5});
    const std::vector<Face> faces = model.GetRootEntities().GetFaces();
    ASSERT_EQ(faces.size(), 6u);
    for (const Face& face : faces) {
      const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
      ASSERT_TRUE(normal.has_value());
      // Positive when the normal points away from the middle. In the moved case the middle is
      // (4.5, 0.5, 0.5) and the face at x = 5 has its centre at (5, 0.5, 0.5): the difference
      // (0.5, 0, 0) and an outward normal (1, 0, 0) give 0.5.
      EXPECT_GT(cgmath::Dot(*normal, Centroid(face) - center), 0) << "face " << face.GetId().GetValue();
    }
    // The definition itself is not turned.
    for (const Face& face : definition.GetEntities().GetFaces()) {
      EXPECT_GT(cgmath::Dot(*face.GetNormal(), Centroid(face) - P3{0.5, 0.5, 0.5}), 0);
    }
  }
}

TEST(ContainerExplodeTest, OnlyTheFirstActivePlaneStaysActiveWhereNoneIs) {
  struct Case {
    std::string name;
    bool root_has_active_plane;
  };
  for (const Case& c : std::vector<Case>{{"root without an active plane", false}, {"root with one", true}}) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    const Entities root = builder.RootEntities();
    std::optional<SectionPlane> root_plane;
    if (c.root_has_active_plane) root_plane = builder.AddSectionPlane(root, {0, 0, 9}, {0, 0, 1}, "", "", true, false);
    std::vector<DrawingElement> groups;
    for (int k = 0; k < 2; ++k) {
      const ComponentDefinition contents = builder.AddComponentDefinition("");
      // Each plane is active inside its own definition, so both groups bring an active plane into
      // the root at the same time.
      builder.AddSectionPlane(contents.GetEntities(), {0, 0, 1}, {0, 0, 1}, "", "", true, false);
      groups.push_back(
          builder.AddGroup(root, "", contents, Affine::Translation({0, 0, double(k)}), std::nullopt, false));
    }
    Model model = BuildModel(builder);

    const ExplodeResult result = ExplodeInRoot(model, groups);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_EQ(Types(*result), (std::vector<EntityType>{EntityType::kSectionPlane, EntityType::kSectionPlane}));
    // The result follows the order of the groups, so the first entry comes from the first group.
    // It stays active only if the root had no active plane; the second is switched off in both
    // cases, which leaves the root with one active plane.
    EXPECT_EQ(SectionPlane(model.GetState(), (*result)[0].GetId()).IsActive(), !c.root_has_active_plane);
    EXPECT_FALSE(SectionPlane(model.GetState(), (*result)[1].GetId()).IsActive());
    if (root_plane) {
      EXPECT_TRUE(root_plane->IsActive());
    }
  }
}

TEST(ContainerExplodeTest, ExplodedGeometryJoinsWhatItTouches) {
  struct Case {
    std::string name;
    Affine placement;
    size_t faces_after;
  };
  const std::vector<Case> cases{
      {"apart", Affine::Translation({5, 0, 0}), 2},
      // Two 2 by 2 squares overlapping in a 1 by 1 square: two L shapes and the shared square.
      {"overlapping", Affine::Translation({1, 1, 0}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder builder;
    test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(0, 0, 2)});
    const ComponentDefinition contents = builder.AddComponentDefinition("");
    test::AddPolygonFace(builder, contents.GetEntities(), {test::Square(0, 0, 2)});
    const Group group = builder.AddGroup(builder.RootEntities(), "", contents, c.placement, std::nullopt, false);
    Model model = BuildModel(builder);

    const ExplodeResult result = ExplodeInRoot(model, {group});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const Entities root = model.GetRootEntities();
    EXPECT_EQ(root.GetFaces().size(), c.faces_after);
    // Joining can split or merge what was pasted, so the returned handles are checked against the
    // committed model: each must still name an element that exists.
    for (const DrawingElement& element : *result) EXPECT_TRUE(element.IsValid());

    // A line drawn across both afterwards splits them like any other faces.
    auto operation = model.BeginOperation("Line");
    ASSERT_TRUE(operation.has_value());
    // The line at y = 1.5 starts left of both squares and ends right of them, so it crosses every
    // face in either case. By the geometry 2 faces become 4 and 3 become 6; the test only asks for
    // more than before.
    const auto drawn = root.AddEdge(*operation, {-1, 1.5, 0}, {9, 1.5, 0}, std::nullopt, FaceFill{});
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
    test::ExpectValidModel(model);
    EXPECT_GT(root.GetFaces().size(), c.faces_after);
  }
}

TEST(ContainerExplodeTest, RefusalsChangeNothing) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition inner = builder.AddComponentDefinition("");
  test::AddPolygonFace(builder, inner.GetEntities(), {test::Square(0, 0, 1)});
  const ComponentDefinition outer = builder.AddComponentDefinition("");
  // This group lies in the contents of `outer`, not in the root. It is a proper container, but not
  // one that Explode on the root's entities may take.
  const Group nested = builder.AddGroup(outer.GetEntities(), "", inner, Affine{}, std::nullopt, false);
  const Group group = builder.AddGroup(root, "", outer, Affine{}, std::nullopt, false);
  const Face face = test::AddPolygonFace(builder, root, {test::Square(5, 0, 1)});
  Model model = BuildModel(builder);
  ModelBuilder other_builder;
  Model other = BuildModel(other_builder);

  struct Case {
    std::string name;
    std::vector<DrawingElement> containers;
    bool other_operation;
    int32_t code;
    std::string message;
  };
  // The mixed case lists a good group before the face, so the refusal must also hold back the
  // group that could have been exploded.
  const std::vector<Case> cases{
      {"operation of another model", {group}, true, 4, "explode requires the active operation for this model"},
      {"nothing to explode", {}, false, 0, "explode requires containers"},
      {"a face among the groups", {group, face}, false, 0, "container is outside the drawing context"},
      {"a group of a nested context", {nested}, false, 0, "container is outside the drawing context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto operation = model.BeginOperation("Explode");
    ASSERT_TRUE(operation.has_value());
    // Both models have an open operation in every case, so the first case is refused for the
    // operation that is passed, not for want of an active one.
    auto foreign = other.BeginOperation("Elsewhere");
    ASSERT_TRUE(foreign.has_value());
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    const ExplodeResult result =
        model.GetRootEntities().Explode(c.other_operation ? *foreign : *operation, c.containers);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
    // Compared before either operation is aborted: the refused call itself must leave the state
    // alone, and an abort cannot hide a change.
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
    foreign->Abort();
    operation->Abort();
  }
}

TEST(ContainerExplodeTest, LateFailureTakesBackEverythingTheCallDid) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition fine = builder.AddComponentDefinition("");
  test::AddPolygonFace(builder, fine.GetEntities(), {test::Square(0, 0, 1)});
  builder.AddGuide(fine.GetEntities(), {0, 0, 0}, {1, 0, 0}, false);
  // This group can be exploded without trouble and is listed first, so there is a face and a guide
  // to take back when the second one fails.
  const Group first = builder.AddGroup(root, "", fine, Affine::Translation({0, 0, 1}), std::nullopt, false);
  // A text at the edge of the supported range, which the second group's placement carries out of it.
  const ComponentDefinition far = builder.AddComponentDefinition("");
  // The text and the group's placement are each within range, so the builder accepts them. Only
  // together do they put the text at x = 2 * kMaxCoordinate, which is found when the group is
  // exploded.
  const Text text =
      builder.AddText(far.GetEntities(), "far", {kMaxCoordinate, 0, 0}, {0, 0, 1}, std::nullopt, false, {});
  const Group second =
      builder.AddGroup(root, "", far, Affine::Translation({kMaxCoordinate, 0, 0}), std::nullopt, false);
  Model model = BuildModel(builder);

  auto operation = model.BeginOperation("Explode");
  ASSERT_TRUE(operation.has_value());
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  const std::vector<DrawingElement> containers{first, second};
  const ExplodeResult result = model.GetRootEntities().Explode(*operation, containers);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, ModelError::kInvalidArgument);
  EXPECT_EQ(result.error().message, "explode produces invalid annotation geometry");
  // The error names the text inside the definition rather than the group given to the call.
  EXPECT_EQ(result.error().entity_ids, std::vector<uint64_t>{text.GetId().GetValue()});
  EXPECT_EQ(result.error().context_ids, std::vector<uint64_t>{0});
  // As the operation is still open here, the call must have undone the first group's explosion by
  // itself.
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  test::ExpectValidModel(model);
  operation->Abort();
}

}  // namespace model::container_explode_test
