// Tests of the derived-data rebuild: bounds of entities and contexts from their vertices, placed definitions and
// contexts that are no longer live.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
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
  ASSERT_EQ(state.entity_derived.Size(), state.entities.Count());
  EXPECT_EQ(state.entity_derived.Bounds(state.entities, triangle[4]), BoxOf({0, 0, 2}, {1, 1, 2}));
  EXPECT_EQ(state.entity_derived.Bounds(state.entities, face), BoxOf({0, 0, 2}, {1, 1, 2}));
  EXPECT_EQ(state.context_derived[context].bounds, BoxOf({0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(state.entity_derived.Bounds(state.entities, group), BoxOf({10, 0, 0}, {11, 1, 0}));
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {11, 1, 2}));
  for (const auto& derived : state.context_derived) EXPECT_FALSE(derived.stale || derived.geometry_stale);

  // Undo drops the definition's context from the model and with it its bounds.
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_FALSE(state.context_derived[context].bounds.has_value());
  EXPECT_FALSE(state.context_derived[0].bounds.has_value());
  EXPECT_FALSE(state.entity_derived.Bounds(state.entities, triangle[0]).has_value()) << "released with the record";
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.context_derived[0].bounds, BoxOf({0, 0, 0}, {11, 1, 2}));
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

}  // namespace
}  // namespace model::test
