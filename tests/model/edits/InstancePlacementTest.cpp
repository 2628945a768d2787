// Placing instances of existing definitions: the placement itself and every refusal, which leaves the model as it was.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace model::instance_placement_test {

using Affine = cgmath::Affine3<double>;

// `outer` places `inner`; the root places `outer` and a group of `grouped`; `loose` is placed nowhere.
struct Library {
  Model model;
  // The definitions are handles used together with the model above. MakeLibrary fills the fields
  // by position, so their order here must match its return statement.
  ComponentDefinition inner;
  ComponentDefinition outer;
  ComponentDefinition grouped;
  ComponentDefinition loose;
};

// Each call builds a separate model with the same contents, so two libraries give definitions that
// look alike but belong to different models.
Library MakeLibrary() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition inner = builder.AddComponentDefinition("Inner");
  const ComponentDefinition outer = builder.AddComponentDefinition("Outer");
  // Created like the other definitions. It becomes a group's definition through AddGroup below,
  // and that is what later makes AddInstance refuse it.
  const ComponentDefinition grouped = builder.AddComponentDefinition("");
  const ComponentDefinition loose = builder.AddComponentDefinition("Loose");
  test::AddPolygonFace(builder, inner.GetEntities(), {test::Square(0, 0, 1)});
  // This link from outer to inner is what the test of indirect cycles relies on: placing outer
  // inside inner would close the loop.
  builder.AddComponentInstance(outer.GetEntities(), "", inner, Affine{}, std::nullopt, false);
  builder.AddComponentInstance(root, "", outer, Affine{}, std::nullopt, false);
  builder.AddGroup(root, "", grouped, Affine::Translation({3, 0, 0}), std::nullopt, false);
  auto model = builder.Build();
  // The message is read only on failure, since an expected that holds a value has no error to
  // read.
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), inner, outer, grouped, loose};
}

TEST(InstancePlacementTest, PlacesDistinctInstancesWithTheGivenTransform) {
  Library t = MakeLibrary();
  const Entities root = t.model.GetRootEntities();
  // The negative z scale mirrors the contents. The scale's determinant is 2 * 2 * -1 = -4, not
  // zero, so the transform can be inverted and must be accepted.
  const Affine placement = Affine::Translation({1, 2, 3}).Compose(Affine::Scaling(2, 2, -1));
  auto operation = t.model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  const auto first = root.AddInstance(*operation, t.loose, placement);
  // The same definition at the same place a second time is not a duplicate to be merged: it gets
  // an id of its own.
  const auto second = root.AddInstance(*operation, t.loose, placement);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_NE(first->GetId(), second->GetId());
  EXPECT_EQ(first->GetTransformation(), placement);
  EXPECT_EQ(first->GetDefinition(), t.loose);
  EXPECT_EQ(first->GetName(), "");
  // The operation is still open, so the root shows new instances before any commit.
  EXPECT_TRUE(root.Contains(*second));
  // A definition placed elsewhere can be placed again, also inside another definition.
  ASSERT_TRUE(t.loose.GetEntities().AddInstance(*operation, t.inner, Affine{}).has_value());
  test::ExpectValidModel(t.model);
}

TEST(InstancePlacementTest, RefusalsChangeNothing) {
  Library t = MakeLibrary();
  Library other = MakeLibrary();
  const Entities root = t.model.GetRootEntities();
  const Entities inner_contents = t.inner.GetEntities();
  // A handle made by hand for context 999, which the model does not have.
  const Entities dead(t.model.GetState(), 999);
  // NaN stands in for a transform that isn't finite. It is a separate case from the zero scale,
  // which is finite but flattens y and can't be inverted.
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const uint64_t inner_id = t.inner.GetId().GetValue();
  const uint64_t outer_id = t.outer.GetId().GetValue();
  const uint64_t inner_context = inner_contents.GetContext();
  struct Case {
    std::string name;
    Entities context;
    ComponentDefinition definition;
    Affine transformation;
    ModelError error;
  };
  // The id lists are compared too: the first names the refused definition, the second the context.
  // In the last case inner would hold outer, which already places inner, so the search for cycles
  // must look through nested placements and not just at the direct parent.
  const std::vector<Case> cases{
      {"dead context", dead, t.loose, Affine{}, ModelError(0, "drawing context is invalid", {}, {999})},
      {"definition of another model", root, other.loose, Affine{},
       ModelError(0, "the component definition is not in this model")},
      {"zero scale", root, t.loose, Affine::Scaling(1, 0, 1),
       ModelError(2, "placing a component requires a finite invertible transform")},
      {"not a number", root, t.loose, Affine::Translation({kNan, 0, 0}),
       ModelError(2, "placing a component requires a finite invertible transform")},
      {"a group's definition", root, t.grouped, Affine{},
       ModelError(0, "a group's definition can't be placed as a component", {t.grouped.GetId().GetValue()})},
      {"inside its own definition", inner_contents, t.inner, Affine{},
       ModelError(0, "a component can't be placed inside its own definition", {inner_id}, {inner_context})},
      {"inside a definition it contains", inner_contents, t.outer, Affine{},
       ModelError(0, "a component can't be placed inside its own definition", {outer_id}, {inner_context})},
  };
  auto operation = t.model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  // Taken once, after the operation began. The cases share that operation, so a refusal must
  // neither change the model nor end the operation for the next case.
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placed = c.context.AddInstance(*operation, c.definition, c.transformation);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error(), c.error);
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
  }
  // This operation belongs to no model. The definition, context and transform are good, so the
  // operation alone is the reason for the refusal.
  const auto unlocked = root.AddInstance(ModelOperation({}, 0), t.loose, Affine{});
  ASSERT_FALSE(unlocked.has_value());
  EXPECT_EQ(unlocked.error(), ModelError(4, "placing a component requires the active operation for this model"));

  // An erased definition is no longer one of the model's.
  operation->Abort();
  // The handle in t.loose outlives the definition it names. The deletion is committed through the
  // writer, after the open operation was aborted.
  test::CommitEdit(t.model, "Erase", [&](test::MutationWriter& writer) { writer.Delete(t.loose.GetId()); });
  auto again = t.model.BeginOperation("Place");
  ASSERT_TRUE(again.has_value());
  // The stale handle gets the same answer as a definition of another model: what counts is whether
  // the model holds it now.
  const auto erased = root.AddInstance(*again, t.loose, Affine{});
  ASSERT_FALSE(erased.has_value());
  EXPECT_EQ(erased.error(), ModelError(0, "the component definition is not in this model"));
}

}  // namespace model::instance_placement_test
