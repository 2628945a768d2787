// Tests of the derived-data rebuild: bounds of entities and contexts from their vertices, placed definitions and
// their hulls, the contexts that place a changed one, and contexts that are no longer live.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "EditTestSupport.h"
#include "core/detail/DerivedData.h"
#include "core/detail/DerivedEntries.h"
#include "core/detail/RecordStore.h"
#include "model/ModelBuilder.h"

namespace model::test {
namespace {

using Box = cgmath::BBox3<double>;

Box BoxOf(Point3 min, Point3 max) {
  return Box{min, max};
}

TEST(DerivedData, CommitsBoundEntitiesAndContextsAndPlacedDefinitions) {
  Model model;
  std::vector<EntityId> triangle;
  std::vector<EntityId> inner;
  EntityId face;
  EntityId group;
  uint64_t context = 0;
  CommitEdit(model, "Build", [&](MutationWriter& writer) {
    triangle = WriteTriangle(writer, 0, 2.0);
    face = WriteTriangleFace(writer, triangle);
    context = writer.AddContext();
    inner = WriteTriangle(writer, context);
    detail::ContainerRecord placed;
    placed.definition = WriteDefinition(writer, context);
    placed.transformation = cgmath::Affine3<double>::Translation({10, 0, 0});
    group = WriteContainer(writer, EntityType::kGroup, std::move(placed));
  });
  const detail::ModelState& state = *model.GetState();
  ASSERT_EQ(state.element_bounds.Size(), state.entities.Count());
  EXPECT_EQ(state.element_bounds.Bounds(state.entities, triangle[4]), BoxOf({0, 0, 2}, {1, 1, 2}));
  EXPECT_EQ(state.element_bounds.Bounds(state.entities, face), BoxOf({0, 0, 2}, {1, 1, 2}));
  EXPECT_EQ(state.context_derived[context].bounds, BoxOf({0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(state.element_bounds.Bounds(state.entities, group), BoxOf({10, 0, 0}, {11, 1, 0}));
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {11, 1, 2}));
  for (const auto& derived : state.context_derived) EXPECT_FALSE(derived.bounds_dirty || derived.elements_dirty);

  // Undo drops the definition's context from the model and with it its bounds.
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_FALSE(state.context_derived[context].bounds.has_value());
  EXPECT_FALSE(state.context_derived[0].bounds.has_value());
  EXPECT_FALSE(state.element_bounds.Bounds(state.entities, triangle[0]).has_value()) << "released with the record";
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {11, 1, 2}));
}

// Vertices entering a context widen its span; taking them out again from the span's edge shrinks it back.
TEST(DerivedData, EnteringVerticesGrowTheSpanAndOnesLeavingFromItsEdgeShrinkIt) {
  Model model;
  CommitEdit(model, "Ground", [&](MutationWriter& writer) { WriteTriangle(writer, 0, 0.0); });
  const detail::ModelState& state = *model.GetState();
  CommitEdit(model, "Above", [&](MutationWriter& writer) { WriteTriangle(writer, 0, 2.0); });
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {1, 1, 2}));
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {1, 1, 0}));
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {1, 1, 2}));
}

TEST(DerivedData, AContextNoLongerLiveDropsItsBoundsEvenWhenNotFlagged) {
  Model model;
  uint64_t context = 0;
  CommitEdit(model, "Build", [&](MutationWriter& writer) {
    context = writer.AddContext();
    WriteTriangle(writer, context);
  });
  detail::ModelState& state = *model.GetState();
  ASSERT_TRUE(state.context_derived[context].bounds.has_value());
  state.contexts[context].live = false;  // no change was noted for it
  model.RefreshDerivedData();
  EXPECT_FALSE(state.context_derived[context].bounds.has_value());
}

// A file may nest definitions far deeper than the call stack could follow level by level.
TEST(DerivedData, DeeplyNestedDefinitionsAreBoundedWithoutExhaustingTheStack) {
  constexpr int kDepth = 100000;
  ModelBuilder builder;
  std::vector<ComponentDefinition> definitions;
  definitions.reserve(kDepth);
  for (int i = 0; i < kDepth; ++i) definitions.push_back(builder.AddComponentDefinition("level"));
  const auto step = cgmath::Affine3<double>::Translation({1, 0, 0});
  const Entities root = builder.RootEntities();
  // Definitions own the contexts 1, 2, ... in the order they were added.
  const auto contents = [&](int level) { return Entities(root.GetState(), level + 1); };
  builder.AddComponentInstance(root, "top", definitions[0], step, std::nullopt, false);
  for (int i = 0; i + 1 < kDepth; ++i) {
    builder.AddComponentInstance(contents(i), "nested", definitions[i + 1], step, std::nullopt, false);
  }
  builder.AddVertex(contents(kDepth - 1), {0, 2, 3});
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const auto bounds = model->GetRootEntities().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(*bounds, BoxOf({kDepth, 2, 3}, {kDepth, 2, 3}));
}

// The root holds a group whose contents hold an instance of a triangle's definition; moving a vertex of the
// triangle reaches both contexts above it in the same rebuild.
TEST(DerivedData, AnEditInsideADefinitionReachesEveryContextThatPlacesIt) {
  Model model;
  std::vector<EntityId> triangle;
  uint64_t group_contents = 0;
  CommitEdit(model, "Build", [&](MutationWriter& writer) {
    const uint64_t part = writer.AddContext();
    triangle = WriteTriangle(writer, part);
    group_contents = writer.AddContext();
    detail::ContainerRecord instance;
    instance.definition = WriteDefinition(writer, part);
    instance.transformation = cgmath::Affine3<double>::Translation({0, 0, 5});
    WriteContainer(writer, EntityType::kComponentInstance, std::move(instance), group_contents);
    detail::ContainerRecord group;
    group.definition = WriteDefinition(writer, group_contents);
    group.transformation = cgmath::Affine3<double>::Translation({10, 0, 0});
    WriteContainer(writer, EntityType::kGroup, std::move(group));
  });
  const detail::ModelState& state = *model.GetState();
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({10, 0, 5}, {11, 1, 5}));
  CommitEdit(model, "Move", [&](MutationWriter& writer) {
    writer.Edit(triangle[1]).payload.Get<detail::VertexRecord>().position = {3, 0, 0};
  });
  EXPECT_EQ(state.context_derived[group_contents].bounds, BoxOf({0, 0, 5}, {3, 1, 5}));
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({10, 0, 5}, {13, 1, 5}));
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({10, 0, 5}, {11, 1, 5}));
}

// The root's own geometry changing leaves its placements' boxes as they were; the placement moving, its
// definition's contents changing and undoing each redo them, and the root's bounds follow every step.
TEST(DerivedData, PlacementBoxesAreRedoneOnlyWhenAPlacementOrWhatItPlacesChanged) {
  Model model;
  std::vector<EntityId> inner;
  EntityId instance;
  CommitEdit(model, "Build", [&](MutationWriter& writer) {
    WriteTriangle(writer, 0, 0.0);
    const uint64_t part = writer.AddContext();
    inner = WriteTriangle(writer, part);
    detail::ContainerRecord placed;
    placed.definition = WriteDefinition(writer, part);
    placed.transformation = cgmath::Affine3<double>::Translation({10, 0, 0});
    instance = WriteContainer(writer, EntityType::kComponentInstance, std::move(placed));
  });
  const detail::ModelState& state = *model.GetState();
  const auto instance_box = [&] { return state.element_bounds.Bounds(state.entities, instance); };
  const auto root_bounds = [&] { return state.context_derived[0].bounds; };

  CommitEdit(model, "Above", [&](MutationWriter& writer) {
    WriteTriangle(writer, 0, 2.0);
    EXPECT_FALSE(state.context_derived[0].placements_dirty) << "the root's own geometry changed";
  });
  EXPECT_EQ(instance_box(), BoxOf({10, 0, 0}, {11, 1, 0}));
  EXPECT_EQ(root_bounds(), BoxOf({0, 0, 0}, {11, 1, 2}));

  CommitEdit(model, "Move", [&](MutationWriter& writer) {
    writer.Edit(instance).payload.Get<detail::ContainerRecord>().transformation =
        cgmath::Affine3<double>::Translation({20, 0, 0});
  });
  EXPECT_EQ(instance_box(), BoxOf({20, 0, 0}, {21, 1, 0}));
  EXPECT_EQ(root_bounds(), BoxOf({0, 0, 0}, {21, 1, 2}));

  CommitEdit(model, "Stretch", [&](MutationWriter& writer) {
    writer.Edit(inner[1]).payload.Get<detail::VertexRecord>().position = {3, 0, -1};
  });
  EXPECT_EQ(instance_box(), BoxOf({20, 0, -1}, {23, 1, 0}));
  EXPECT_EQ(root_bounds(), BoxOf({0, 0, -1}, {23, 1, 2}));

  const Box after_each_undo[] = {BoxOf({20, 0, 0}, {21, 1, 0}), BoxOf({10, 0, 0}, {11, 1, 0}),
                                 BoxOf({10, 0, 0}, {11, 1, 0})};
  for (const Box& expected : after_each_undo) {
    ASSERT_TRUE(model.Undo().has_value());
    EXPECT_EQ(instance_box(), expected);
  }
  EXPECT_EQ(root_bounds(), BoxOf({0, 0, 0}, {11, 1, 0}));
}

// A right triangle turned 45 degrees about Z: its instance's box is the turned box of the triangle's box, while the
// context that holds it is bounded by the turned corners alone. Empty contents and annotations bound nothing.
TEST(DerivedData, PlacementsAreBoundedByTheirContentsHullPoints) {
  ModelBuilder b;
  const ComponentDefinition triangle = b.AddComponentDefinition("triangle");
  test::AddPolygonFace(b, triangle.GetEntities(), {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  const ComponentDefinition empty = b.AddComponentDefinition("empty");
  b.AddGuide(empty.GetEntities(), {7, 7, 7}, {1, 0, 0}, false);
  const Entities root = b.RootEntities();
  const auto turn = cgmath::Affine3<double>::Rotation({0, 0, 0}, {0, 0, 1}, 45);
  const ComponentInstance turned = b.AddComponentInstance(root, "", triangle, turn, std::nullopt, false);
  const Group nothing = b.AddGroup(root, "", empty, cgmath::Affine3<double>(), std::nullopt, false);
  b.AddGuide(root, {-9, -9, -9}, {0, 0, 0}, false);
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const double h = std::sqrt(0.5);
  const auto instance_box = turned.GetBounds();
  ASSERT_TRUE(instance_box.has_value());
  EXPECT_NEAR(instance_box->max.y, 2 * h, 1e-12);
  const auto root_box = model->GetRootEntities().GetBounds();
  ASSERT_TRUE(root_box.has_value());
  EXPECT_NEAR(root_box->min.x, -h, 1e-12);
  EXPECT_NEAR(root_box->max.x, h, 1e-12);
  EXPECT_NEAR(root_box->max.y, h, 1e-12);
  EXPECT_EQ(root_box->min.z, 0);
  EXPECT_EQ(root_box->max.z, 0);
  EXPECT_FALSE(nothing.GetBounds().has_value());
  EXPECT_FALSE(empty.GetBounds().has_value());
  const detail::ModelState& state = *model->GetState();
  ASSERT_TRUE(state.context_derived[1].hull.has_value()) << "kept for the next placement";
  EXPECT_EQ(state.context_derived[1].hull->size(), 3u);
}

TEST(DerivedData, ResizingTheContextTableAddsStaleEntriesAndDropsHulls) {
  detail::ModelState state;
  state.ResizeContextDerived(3);
  for (const auto& derived : state.context_derived) {
    EXPECT_TRUE(derived.bounds_dirty && derived.elements_dirty);
    EXPECT_FALSE(derived.bounds || derived.geometry_bounds || derived.hull);
  }
  state.context_derived[2].hull.emplace(1, Point3{1, 2, 3});
  state.ResizeContextDerived(2);
  state.ResizeContextDerived(3);
  EXPECT_FALSE(state.context_derived[2].hull.has_value());
}

// Kept boxes share storage whose places are reused: each id must still read its own box, and dropped or reset ids
// none, after places were freed and taken again.
TEST(DerivedData, KeptBoxesStayWithTheirIdsWhilePlacesAreReused) {
  detail::RecordStore records;
  detail::ElementBoundsTable table;
  const Box a = BoxOf({0, 0, 0}, {1, 1, 1});
  const Box b = BoxOf({2, 0, 0}, {3, 1, 1});
  const Box c = BoxOf({4, 0, 0}, {5, 1, 1});
  const Box d = BoxOf({6, 0, 0}, {7, 1, 1});
  table.Resize(4);
  table.SetBox(EntityId(1), a);
  table.SetBox(EntityId(2), b);
  table.Reset(EntityId(1));
  table.SetBox(EntityId(3), c);
  table.SetBox(EntityId(2), d);
  EXPECT_FALSE(table.Bounds(records, EntityId(1)).has_value());
  EXPECT_EQ(table.Bounds(records, EntityId(2)), d);
  EXPECT_EQ(table.Bounds(records, EntityId(3)), c);

  table.Resize(3);
  table.Resize(4);
  EXPECT_FALSE(table.Bounds(records, EntityId(3)).has_value()) << "dropped with its id";
  table.SetBox(EntityId(0), a);
  table.SetBox(EntityId(3), b);
  EXPECT_EQ(table.Bounds(records, EntityId(0)), a);
  EXPECT_EQ(table.Bounds(records, EntityId(2)), d);
  EXPECT_EQ(table.Bounds(records, EntityId(3)), b);
  EXPECT_FALSE(table.Bounds(records, EntityId(4)).has_value()) << "beyond the table";
}

// A builder hands its model over with the entity boxes set from what its validation proved instead of from each
// record: they must be the boxes a rebuild reading every record finds, for every kind, in every context, also when
// merging holes has deleted records on the way.
TEST(DerivedData, ABuiltModelHasTheBoxesARebuildFromItsRecordsFinds) {
  const std::vector<P3> outer = Square(0, 0, 5);
  // Clockwise seen from +z, as holes of a counter-clockwise face run.
  const auto hole = [](double low, double high) {
    return std::vector<P3>{{low, low, 0}, {low, high, 0}, {high, high, 0}, {high, low, 0}};
  };
  struct Row {
    const char* name;
    bool normalize;
    std::vector<std::vector<P3>> holes;
    uint64_t normalized;
  };
  const std::vector<Row> rows{
      {"built", false, {hole(1, 2)}, 0},
      {"normalized, nothing to merge", true, {hole(1, 2)}, 0},
      {"normalized, nested holes merged", true, {hole(1, 4), hole(2, 3)}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    const Entities root = builder.RootEntities();
    const ComponentDefinition definition = builder.AddComponentDefinition("inner");
    AddPolygonFace(builder, definition.GetEntities(), {Square(0, 0, 1, 3)});
    builder.AddComponentInstance(root, "placed", definition, cgmath::Affine3<double>::Translation({20, 0, 0}),
                                 std::nullopt, false);
    std::vector<std::vector<P3>> loops{outer};
    loops.insert(loops.end(), row.holes.begin(), row.holes.end());
    AddPolygonFace(builder, root, loops);
    // A loose edge and a curve of two edges beside the faces.
    const Vertex a = builder.AddVertex(root, {10, 0, 1});
    const Vertex b = builder.AddVertex(root, {11, 0, 1});
    const Vertex c = builder.AddVertex(root, {11, 2, 1});
    const Vertex d = builder.AddVertex(root, {12, 3, 1});
    const auto edge = [&](Vertex start, Vertex end) {
      return builder.AddEdge(root, start, end, std::nullopt, false, false, false);
    };
    edge(a, b);
    const Edge curved[] = {edge(b, c), edge(c, d)};
    builder.AddCurve(root, curved);

    std::optional<Model> model;
    if (row.normalize) {
      auto built = builder.BuildWithNormalizedFaces();
      ASSERT_TRUE(built.has_value()) << built.error().message;
      ASSERT_EQ(built->faces_normalized, row.normalized);
      model.emplace(std::move(built->model));
    } else {
      auto built = builder.Build();
      ASSERT_TRUE(built.has_value()) << built.error().message;
      model.emplace(std::move(*built));
    }
    detail::ModelState& state = *model->GetState();
    // What each entity's box is, and whether its entry says it has one (which the parts' entries are read by).
    using Entry = std::pair<std::optional<Box>, bool>;
    const auto entry = [&](uint64_t id) {
      return Entry(state.element_bounds.Bounds(state.entities, EntityId(id)),
                   state.element_bounds.HasBox(EntityId(id)));
    };
    std::vector<Entry> handed_over;
    for (uint64_t id = 0; id < state.entities.Count(); ++id) handed_over.push_back(entry(id));
    std::vector<std::optional<Box>> contexts;
    for (const auto& derived : state.context_derived) contexts.push_back(derived.bounds);

    for (uint64_t context = 0; context < state.contexts.size(); ++context) {
      detail::MarkContextStale(state, context, true);
    }
    state.RebuildDerivedData();
    for (uint64_t id = 0; id < state.entities.Count(); ++id) {
      EXPECT_EQ(handed_over[id], entry(id)) << "entity " << id;
    }
    for (uint64_t context = 0; context < state.contexts.size(); ++context) {
      EXPECT_EQ(contexts[context], state.context_derived[context].bounds) << "context " << context;
    }
  }
}

// An entry keeping a box belongs to an entity whose box is not in its records; setting it as one that is would
// lose the kept box's slot for good.
TEST(DerivedDataDeathTest, SettingAnEntryThatKeepsABoxFromTheRecordsEndsTheProcess) {
  LogChecksToStderr();
  detail::ElementBoundsTable table;
  table.Resize(2);
  table.SetBox(EntityId(1), BoxOf({0, 0, 0}, {1, 1, 1}));
  EXPECT_DEATH(table.SetDerived(EntityId(1), true), "entity 1 would drop its kept box");
}

}  // namespace
}  // namespace model::test
