// Tests of validating a set of drawing contexts and of the definition walk on its own.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"

namespace model {
namespace {

std::string EntitiesLabel(const Entity& entity) {
  return "entity " + std::to_string(entity.GetId().GetValue());
}

detail::ModelState& BuilderState(ModelBuilder& b) {
  return *b.RootEntities().GetState().lock();
}

// The root holds a hundred vertices, so that a set of small contexts keeps its owners in a hash map.
struct PartialFixture {
  ModelBuilder b;
  Entities root = b.RootEntities();
  ComponentDefinition first = b.AddComponentDefinition("first");
  ComponentDefinition second = b.AddComponentDefinition("second");
  Entities first_contents{root.GetState(), 1};
  Entities second_contents{root.GetState(), 2};

  PartialFixture() {
    for (int i = 0; i < 100; ++i) b.AddVertex(root, {double(i), 0, 0});
  }
  // The builder fills the model's owner table only when it finishes.
  std::optional<ModelError> Validate(std::vector<uint64_t> contexts) {
    BuilderState(b).RebuildOwnerTable();
    return detail::ValidateEntities(BuilderState(b), contexts, 1);
  }
};

TEST(ValidateEntitiesTest, ChecksOnlyTheGivenContexts) {
  PartialFixture f;
  const Vertex broken = f.b.AddVertex(f.first_contents, {std::nan(""), 0, 0});
  const std::string message = EntitiesLabel(broken) + " has a non-finite position";
  EXPECT_FALSE(f.Validate({}).has_value());
  EXPECT_FALSE(f.Validate({0, 2}).has_value());
  for (const std::vector<uint64_t>& set : {std::vector<uint64_t>{1}, {2, 1, 2}, {1, 0}}) {
    const std::optional<ModelError> error = f.Validate(set);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, ModelError(1, message, {broken.GetId().GetValue()}, {1}));
  }
}

TEST(ValidateEntitiesTest, RefusesContextsThatAreNotLive) {
  PartialFixture f;
  BuilderState(f.b).contexts[2].live = false;
  EXPECT_EQ(f.Validate({0, 2}), ModelError(0, "invalid drawing context", {}, {2}));
  EXPECT_EQ(f.Validate({7, 1}), ModelError(0, "invalid drawing context", {}, {7}));
  // The whole model checks a retired context like any other.
  const std::optional<ModelError> whole = detail::ValidateModel(BuilderState(f.b), 1);
  EXPECT_FALSE(whole.has_value()) << whole->message;
}

// Whether the owners are kept in a table over the store (the whole model) or a hash map (a few small contexts),
// an entity listed by two contexts of the set is found.
TEST(ValidateEntitiesTest, FindsAnEntityListedByTwoContextsOfTheSet) {
  PartialFixture f;
  const Vertex shared = f.b.AddVertex(f.first_contents, {0, 0, 0});
  BuilderState(f.b).contexts[2].vertices.Insert(shared.GetId());
  const ModelError expected(0, EntitiesLabel(shared) + " belongs to multiple drawing contexts",
                            {shared.GetId().GetValue()}, {1, 2});
  EXPECT_EQ(f.Validate({1, 2}), expected);
  EXPECT_EQ(detail::ValidateModel(BuilderState(f.b), 1), expected);
  EXPECT_FALSE(f.Validate({2}).has_value());
}

// A reference out of the set is judged by the model's owner table.
TEST(ValidateEntitiesTest, ReferencesLeavingTheSetNameTheirOwner) {
  PartialFixture f;
  const Vertex inner = f.b.AddVertex(f.second_contents, {0, 0, 0});
  const Edge edge = f.b.AddEdge(f.first_contents, f.b.AddVertex(f.first_contents, {1, 0, 0}), inner, std::nullopt,
                                false, false, false);
  const ModelError expected(0,
                            EntitiesLabel(edge) + " crosses a drawing-context boundary through " + EntitiesLabel(inner),
                            {edge.GetId().GetValue(), inner.GetId().GetValue()}, {1, 2});
  EXPECT_EQ(f.Validate({1}), expected);
  EXPECT_EQ(f.Validate({1, 2}), expected);
  EXPECT_FALSE(f.Validate({2}).has_value());
}

TEST(ValidateDefinitionCyclesTest, WalksOnlyContainersFromTheGivenContexts) {
  PartialFixture f;
  // Nested, not cyclic; the broken vertex is never looked at.
  f.b.AddComponentInstance(f.root, "first", f.first, {}, std::nullopt, false);
  f.b.AddGroup(f.first_contents, "second", f.second, {}, std::nullopt, false);
  f.b.AddVertex(f.second_contents, {std::nan(""), 0, 0});
  const std::vector<uint64_t> root = {0};
  EXPECT_FALSE(detail::ValidateDefinitionCycles(BuilderState(f.b), root).has_value());

  // The second contains the first again: walking from the root reaches the first's contents a second time.
  f.b.AddComponentInstance(f.second_contents, "back", f.first, {}, std::nullopt, false);
  const ModelError cycle(3, "component definition cycle reaches " + EntitiesLabel(f.first),
                         {f.first.GetId().GetValue()}, {1});
  EXPECT_EQ(detail::ValidateDefinitionCycles(BuilderState(f.b), root), cycle);
  // From the second's contents the walk comes back to them through the second.
  const std::vector<uint64_t> second = {2};
  EXPECT_EQ(detail::ValidateDefinitionCycles(BuilderState(f.b), second),
            ModelError(3, "component definition cycle reaches " + EntitiesLabel(f.second),
                       {f.second.GetId().GetValue()}, {2}));
}

TEST(ValidateDefinitionCyclesTest, ChecksTheContainersItFollows) {
  PartialFixture f;
  const Material material = f.b.AddMaterial("m", {});
  f.b.AddComponentInstance(f.root, "first", f.first, {}, std::nullopt, false);
  const ComponentInstance broken =
      f.b.AddComponentInstance(f.first_contents, "not a definition",
                               ComponentDefinition(material.GetState(), material.GetId()), {}, std::nullopt, false);
  const std::vector<uint64_t> root = {0};
  EXPECT_EQ(detail::ValidateDefinitionCycles(BuilderState(f.b), root),
            ModelError(0, EntitiesLabel(broken) + " references an invalid component definition",
                       {broken.GetId().GetValue(), material.GetId().GetValue()}, {1}));
  const std::vector<uint64_t> beyond = {9};
  EXPECT_EQ(detail::ValidateDefinitionCycles(BuilderState(f.b), beyond),
            ModelError(0, "invalid drawing context", {}, {9}));
}

}  // namespace
}  // namespace model
