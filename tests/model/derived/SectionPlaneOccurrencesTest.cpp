// Tests of collecting the active section planes along an instance path and of filtering what they cut away.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "SolidShapes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlaneOccurrence.h"

namespace model {
namespace {

using A = cgmath::Affine3<double>;
using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

// Takes the builder from the caller, so that a test can go on using the handles it collected while
// filling it.
Model BuildOrFail(ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return std::move(*model);
}

// Appends the containers from the outermost inwards; without steps the result is the root path.
// Each step must be placed in the context that the path has reached so far, as the result of
// Append is dereferenced unchecked.
InstancePath PathThrough(const Model& model, const std::vector<DrawingElement>& steps) {
  InstancePath path = *InstancePath::Root(model);
  for (const DrawingElement& step : steps) path = *path.Append(step);
  return path;
}

void ExpectNear(const P& actual, const P& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}
// Vectors are compared through the overload for points, so both share one tolerance.
void ExpectNear(const V& actual, const V& expected) {
  ExpectNear(cgmath::AsPoint(actual), cgmath::AsPoint(expected));
}

// A chain of five contexts, the root and four nested component definitions, each with an active plane x = depth.
struct NestedPlanes {
  ModelBuilder builder;
  // planes[i] lies in context i, and steps[i] leads from context i to context i + 1, so there are
  // five planes but four steps.
  std::vector<SectionPlane> planes;
  std::vector<DrawingElement> steps;

  NestedPlanes() {
    Entities context = builder.RootEntities();
    for (int depth = 0; depth < 5; ++depth) {
      planes.push_back(builder.AddSectionPlane(context, {double(depth), 0, 0}, {1, 0, 0}, "p", "p", true, false));
      // The innermost context gets its plane but no further instance.
      if (depth == 4) break;
      const ComponentDefinition definition = builder.AddComponentDefinition("d");
      steps.push_back(
          builder.AddComponentInstance(context, "i", definition, A::Translation({10, 0, 0}), std::nullopt, false));
      // The next round then places its plane and its instance inside the definition just added.
      context = definition.GetEntities();
    }
  }
};

TEST(SectionPlaneOccurrencesTest, CollectsTheStartPlaneAndTheOutermostNestedOnesUpToFour) {
  NestedPlanes nested;
  const Model model = BuildOrFail(nested.builder);
  const std::vector<SectionPlaneOccurrence> planes =
      CollectSectionPlanes(model.GetRootEntities(), PathThrough(model, nested.steps));
  // Five active planes lie along the path. The one left out is the innermost, planes[4], as the
  // loop below finds the first four in order.
  ASSERT_EQ(planes.size(), 4u);
  for (size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(planes[i].plane, nested.planes[i]);
    std::vector<EntityId> ids;
    // The path of plane i consists of the first i steps: none for the root's plane, three for the
    // last one collected.
    for (size_t s = 0; s < i; ++s) ids.push_back(nested.steps[s].GetId());
    EXPECT_EQ(planes[i].path, ids);
    // Each step moves its contents 10 along x, and plane i sits at x = i in its own context.
    ExpectNear(planes[i].point, {10.0 * double(i) + double(i), 0, 0});
    // The steps only translate, which leaves normals unchanged.
    ExpectNear(planes[i].normal, {1, 0, 0});
  }
}

TEST(SectionPlaneOccurrencesTest, AnInvalidPathCollectsNothing) {
  ModelBuilder builder;
  // The root has an active plane that does take effect on valid paths, so an empty result below
  // can only come from the path.
  builder.AddSectionPlane(builder.RootEntities(), {0, 0, 0}, {0, 0, 1}, "p", "p", true, false);
  const ComponentDefinition definition = builder.AddComponentDefinition("d");
  const Group group = builder.AddGroup(builder.RootEntities(), "g", definition, {}, std::nullopt, false);
  Model model = BuildOrFail(builder);
  // The path is made while the group still exists; deleting the group afterwards is what makes it
  // invalid.
  const InstancePath path = PathThrough(model, {group});
  auto operation = model.BeginOperation("erase");
  ASSERT_TRUE(operation.has_value());
  {
    // The writer works inside the open operation, and its block ends before the commit, so it is
    // finished and gone by then.
    detail::MutationWriter writer(*model.GetState());
    writer.Delete(group.GetId());
    writer.Finish();
  }
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_FALSE(path.IsValid());
  EXPECT_TRUE(CollectSectionPlanes(model.GetRootEntities(), path).empty());
}

TEST(SectionPlaneOccurrencesTest, PlanesMapThroughTheirContainers) {
  struct Row {
    const char* name;
    A transform;
    P point;
    V normal;
    std::optional<P> mapped_point;  // none: the plane is left out
    V mapped_normal;
  };
  const double r = std::sqrt(0.5);
  // In the first row the inverse transpose turns (r, r, 0) into (r / 2, r, 0), which points along
  // (1, 2, 0). Dividing by its length, the root of 5, gives the expected normal. Scaling the
  // normal like a point would give the direction (2, 1, 0) instead.
  const std::vector<Row> rows = {
      {"scaled by (2, 1, 1): the normal by the inverse transpose",
       A::Scaling(2, 1, 1),
       {1, 0, 0},
       {r, r, 0},
       P{2, 0, 0},
       V{1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0}},
      {"mirrored: the kept side mirrors too", A::Scaling(-1, 1, 1), {1, 2, 3}, {1, 0, 0}, P{-1, 2, 3}, V{-1, 0, 0}},
      {"singular", A::Scaling(1, 1, 0), {0, 0, 0}, {1, 0, 0}, std::nullopt, V{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    const SectionPlane root_plane =
        builder.AddSectionPlane(builder.RootEntities(), {0, 0, -5}, {0, 0, 1}, "root", "r", true, false);
    const ComponentDefinition outer = builder.AddComponentDefinition("outer");
    const ComponentDefinition inner = builder.AddComponentDefinition("inner");
    // Placed without a transform for now, so that the build succeeds; the row's transform replaces
    // it later.
    const ComponentInstance placed =
        builder.AddComponentInstance(builder.RootEntities(), "outer", outer, {}, std::nullopt, false);
    builder.AddSectionPlane(outer.GetEntities(), row.point, row.normal, "outer", "o", true, false);
    const ComponentInstance nested =
        builder.AddComponentInstance(outer.GetEntities(), "inner", inner, {}, std::nullopt, false);
    // A second level below the tested container. With a singular transform this plane has to
    // disappear along with the outer one, although its own instance is placed normally.
    builder.AddSectionPlane(inner.GetEntities(), {0, 0, 0}, {0, 1, 0}, "inner", "i", true, false);
    Model model = BuildOrFail(builder);
    // The validator refuses a singular placement, so it is written after the build.
    model.GetState()->entities[placed.GetId()].payload.Get<detail::ContainerRecord>().transformation = row.transform;

    const std::vector<SectionPlaneOccurrence> planes =
        CollectSectionPlanes(model.GetRootEntities(), PathThrough(model, {placed, nested}));
    ASSERT_FALSE(planes.empty());
    EXPECT_EQ(planes[0].plane, root_plane);
    if (!row.mapped_point) {
      // Nothing below a singular container takes effect.
      EXPECT_EQ(planes.size(), 1u);
      continue;
    }
    // The root's plane, the outer one and the inner one, in the order of the path.
    ASSERT_EQ(planes.size(), 3u);
    ExpectNear(planes[1].point, *row.mapped_point);
    ExpectNear(planes[1].normal, row.mapped_normal);
  }
}

TEST(SectionPlaneOccurrencesTest, LayersDecideWhichActivePlanesTakeEffect) {
  struct Row {
    const char* name;
    bool layer_visible;
    bool plane_hidden;
    bool active;
    // No instance or group leads to the definition, so no path can reach the plane.
    bool in_unplaced_definition;
    bool takes_effect;
  };
  // Hiding the plane itself only concerns the plane as an element and does not stop it from
  // cutting, whereas a hidden layer does stop it. A plane in an unplaced definition still counts
  // for the question asked of the whole model.
  const std::vector<Row> rows = {
      {"on a visible layer", true, false, true, false, true},
      {"on a hidden layer", false, false, true, false, false},
      {"hidden itself, still cutting", true, true, true, false, true},
      {"not active", true, false, false, false, false},
      {"in a definition placed nowhere", true, false, true, true, true},
      {"in a definition placed nowhere, on a hidden layer", false, false, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    const Layer layer = builder.AddLayer("l", {1, 1, 1, 1}, row.layer_visible);
    Entities context = builder.RootEntities();
    if (row.in_unplaced_definition) context = builder.AddComponentDefinition("d").GetEntities();
    const SectionPlane plane =
        builder.AddSectionPlane(context, {0, 0, 0}, {0, 0, 1}, "p", "p", row.active, row.plane_hidden);
    ASSERT_TRUE(builder.SetElementLayer(plane, layer).has_value());
    const Model model = BuildOrFail(builder);
    EXPECT_EQ(AnyActiveSectionPlane(model), row.takes_effect);
    // Planes are collected along a path, and the root path does not lead into the unplaced
    // definition, so those rows check only the answer for the whole model.
    if (!row.in_unplaced_definition) {
      const auto planes = CollectSectionPlanes(model.GetRootEntities(), *InstancePath::Root(model));
      EXPECT_EQ(planes.size(), row.takes_effect ? 1u : 0u);
    }
  }
}

TEST(SectionPlaneOccurrencesTest, FilterRemovesOnlyFacesAndEdgesCutAwayEntirely) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // The plane keeps z >= 0 in the root; the group lifts its contents by 1, so there z >= -1 is kept.
  const ComponentDefinition definition = builder.AddComponentDefinition("d");
  const Group group = builder.AddGroup(root, "g", definition, A::Translation({0, 0, 1}), std::nullopt, false);
  builder.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "p", "p", true, false);
  test::SolidShapes inside(builder, definition.GetEntities());
  // Lifted by 1, this face lies at z = 0, exactly on the plane. Touching the plane is enough to be
  // kept.
  const Face on_plane = inside.AddFace({{{0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}}});
  const Face below = inside.AddFace({{{0, 0, -2}, {1, 0, -2}, {1, 1, -2}, {0, 1, -2}}});
  // In the root it reaches from z = -2 to z = 1, so part of it survives the cut and the whole face
  // stays in the list.
  const Face straddling = inside.AddFace({{{5, 0, -3}, {6, 0, -3}, {6, 0, 0}, {5, 0, 0}}});
  const Edge edge_below =
      builder.AddEdge(definition.GetEntities(), builder.AddVertex(definition.GetEntities(), {9, 0, -2}),
                      builder.AddVertex(definition.GetEntities(), {9, 1, -3}), std::nullopt, false, false, false);
  // One end is lifted to z = 0 and the other to -2. The end on the plane keeps the edge, while the
  // edge before it ends at -1 and -2 and goes.
  const Edge edge_touching =
      builder.AddEdge(definition.GetEntities(), builder.AddVertex(definition.GetEntities(), {9, 5, -1}),
                      builder.AddVertex(definition.GetEntities(), {9, 6, -3}), std::nullopt, false, false, false);
  // Far below the plane in either context, yet it stays, because the filter judges only faces and
  // edges.
  const Guide guide = builder.AddGuide(definition.GetEntities(), {0, 0, -9}, {1, 0, 0}, false);
  const Model model = BuildOrFail(builder);

  // Faces, edges and the guide are mixed on purpose of the comparison: the kept elements must come
  // back in the order given, not grouped by kind.
  const std::vector<Entity> elements = {below, on_plane, guide, edge_below, straddling, edge_touching};
  const std::vector<Entity> kept = {on_plane, guide, straddling, edge_touching};
  // Through the group, only the face and the edge that lie below z = -1 in its own coordinates are
  // dropped.
  EXPECT_EQ(FilterSectionedElements(model.GetRootEntities(), PathThrough(model, {group}), elements), kept);
  // Taken as root elements, without the group's lift, everything below z = 0 goes.
  EXPECT_EQ(FilterSectionedElements(model.GetRootEntities(), *InstancePath::Root(model), elements),
            (std::vector<Entity>{guide, straddling}));
}

TEST(SectionPlaneOccurrencesTest, FilterWithoutPlanesKeepsTheListAsItIs) {
  ModelBuilder builder;
  test::SolidShapes shapes(builder, builder.RootEntities());
  const std::vector<Face> faces = shapes.AddBox({0, 0, 0}, {1, 1, 1});
  const Model model = BuildOrFail(builder);
  // Given in reverse of the order in which the faces were added, so that a result sorted by
  // creation would not pass as unchanged.
  const std::vector<Entity> elements(faces.rbegin(), faces.rend());
  EXPECT_EQ(FilterSectionedElements(model.GetRootEntities(), *InstancePath::Root(model), elements), elements);
}

}  // namespace
}  // namespace model
