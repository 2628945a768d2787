// Tests of purging the definitions that nothing reachable places, and the materials and layers nothing left uses.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "PropertyTestModel.h"
#include "ValidModel.h"

namespace model::test {
namespace {

// The root places `placed`, whose contents use a material and a layer. `unplaced` is placed nowhere and holds the
// only instance of `nested`; only its contents use `dead_material` and `dead_layer`. A guide of the root is the
// only thing on `guide_layer`; `free_material` and `free_layer` are used by nothing at all.
struct PurgeModel {
  Model model;
  ComponentDefinition placed;
  ComponentDefinition unplaced;
  ComponentDefinition nested;
  Material used_material;
  Material dead_material;
  Material free_material;
  Layer used_layer;
  Layer guide_layer;
  Layer dead_layer;
  Layer free_layer;
};

// The contents of the model are built through one ModelBuilder, and the handles it gives out are
// returned beside the finished model, so the tests can compare their ids after the purge. Checks
// here are EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value.
PurgeModel MakePurgeModel() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Material used_material = builder.AddMaterial("Used", {1, 0, 0, 1});
  const Material dead_material = builder.AddMaterial("Dead", {0, 1, 0, 1});
  const Material free_material = builder.AddMaterial("Free", {0, 0, 1, 1});
  const Layer used_layer = builder.AddLayer("Used", {}, true);
  const Layer guide_layer = builder.AddLayer("Guide", {}, true);
  const Layer dead_layer = builder.AddLayer("Dead", {}, true);
  const Layer free_layer = builder.AddLayer("Free", {}, false);

  // The order of these three calls matters: the root is context 0, and the definitions' contents
  // take contexts 1, 2 and 3 in this order. The handles below and the tests' direct reads of
  // state.contexts rely on those numbers.
  const ComponentDefinition placed = builder.AddComponentDefinition("Placed");
  const ComponentDefinition nested = builder.AddComponentDefinition("Nested");
  const ComponentDefinition unplaced = builder.AddComponentDefinition("Unplaced");
  const Entities placed_contents(root.GetState(), 1);
  const Entities nested_contents(root.GetState(), 2);
  const Entities unplaced_contents(root.GetState(), 3);

  const Face used_face = AddPolygonFace(builder, placed_contents, {Square(0, 0, 1)}, used_material);
  EXPECT_TRUE(builder.SetElementLayer(used_face, used_layer).has_value());
  // This face keeps the contents of `nested` from being empty, so its removal has something to
  // delete.
  AddPolygonFace(builder, nested_contents, {Square(0, 0, 2)});
  const Face dead_face = AddPolygonFace(builder, unplaced_contents, {Square(0, 0, 3)}, dead_material);
  EXPECT_TRUE(builder.SetElementLayer(dead_face, dead_layer).has_value());
  const Guide dead_guide = builder.AddGuide(unplaced_contents, {0, 0, 1}, {0, 0, 0}, false);
  EXPECT_TRUE(builder.SetElementLayer(dead_guide, dead_layer).has_value());
  // `nested` does have an instance, so a purge that merely looked for definitions without
  // instances would miss it on a first pass. The instance also carries dead_material, which gives
  // that material a second user besides the face.
  builder.AddComponentInstance(unplaced_contents, "Inner", nested, {}, dead_material, false);

  AddPolygonFace(builder, root, {Square(10, 0, 1)});
  // This group is what makes `placed` reachable, and through it used_material and used_layer.
  builder.AddGroup(root, "Group", placed, {}, std::nullopt, false);
  // The guide's layer must survive even though no face is on it, so the purge has to count guides
  // as users of layers.
  const Guide guide = builder.AddGuide(root, {0, 0, 0}, {1, 0, 0}, false);
  EXPECT_TRUE(builder.SetElementLayer(guide, guide_layer).has_value());

  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), placed,     unplaced,    nested,     used_material, dead_material,
          free_material,     used_layer, guide_layer, dead_layer, free_layer};
}

// The purge is checked from the returned counts, then the public lists, then the raw state, before
// a second purge and an undo.
TEST(PurgeUnusedTest, RemovesWhatNothingReachableUsesAndUndoBringsItBack) {
  PurgeModel fixture = MakePurgeModel();
  detail::ModelState& state = *fixture.model.GetState();
  const StateSnapshot before = Snapshot(state);
  const detail::ContextContents root_before = state.contexts[0];
  // The member ids are copied now because the purge empties this context, and its list could no
  // longer tell which entities to check.
  const std::vector<EntityId> unplaced_members = state.contexts[3].elements.ToVector();

  auto operation = fixture.model.BeginOperation("Purge");
  ASSERT_TRUE(operation.has_value());
  const auto counts = fixture.model.PurgeUnused(*operation);
  ASSERT_TRUE(counts.has_value());
  // Two definitions (unplaced, nested), two materials (dead, free) and two layers (dead, free) go.
  EXPECT_EQ(*counts, (PurgeCounts{2, 2, 2}));
  ASSERT_TRUE(operation->Commit().has_value());

  EXPECT_EQ(Ids(fixture.model.GetDefinitions()), (std::vector<uint64_t>{fixture.placed.GetId().GetValue()}));
  EXPECT_EQ(Ids(fixture.model.GetMaterials()), (std::vector<uint64_t>{fixture.used_material.GetId().GetValue()}));
  EXPECT_EQ(Ids(fixture.model.GetLayers()),
            (std::vector<uint64_t>{fixture.used_layer.GetId().GetValue(), fixture.guide_layer.GetId().GetValue()}));
  EXPECT_EQ(state.contexts[0], root_before);
  EXPECT_TRUE(state.contexts[1].live);
  for (const uint64_t context : {2u, 3u}) {
    SCOPED_TRACE(context);
    // Removed contexts keep their slots, so indices 2 and 3 can still be read after the purge;
    // they are marked as not live.
    EXPECT_FALSE(state.contexts[context].live);
    // Comparing with a default value whose live flag is cleared catches any leftover contents, not
    // just a leftover element list.
    detail::ContextContents emptied;
    emptied.live = false;
    EXPECT_EQ(state.contexts[context], emptied);
  }
  // Entities are marked as deleted in place, so their old ids still index the table.
  for (const EntityId member : unplaced_members) EXPECT_TRUE(state.entities[member].deleted);
  ExpectValidModel(fixture.model);

  // Nested leftovers went in the same call.
  operation = fixture.model.BeginOperation("Purge again");
  ASSERT_TRUE(operation.has_value());
  EXPECT_EQ(fixture.model.PurgeUnused(*operation), (PurgeCounts{}));
  EXPECT_FALSE(operation->HasChanges());
  // With this operation aborted, the committed purge is again the latest step, which is what Undo
  // below must reverse.
  operation->Abort();

  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_EQ(FirstDifference(before, Snapshot(state)), "");
  ExpectValidModel(fixture.model);
}

// Materials and layers of the fixture first get users, so a purge has nothing to remove and must
// also leave no trace in the history.
TEST(PurgeUnusedTest, AModelWhoseEverythingIsUsedIsLeftAlone) {
  PropertyTestModel fixture = MakePropertyTestModel();
  fixture.Commit([&](const ModelOperation& op) {
    // A failed ASSERT inside this lambda ends the lambda, not the whole test.
    ASSERT_TRUE(fixture.face.SetMaterial(op, fixture.red).has_value());
    ASSERT_TRUE(fixture.group.SetMaterial(op, fixture.blue).has_value());
    ASSERT_TRUE(fixture.guide.SetLayer(op, fixture.first_layer).has_value());
    ASSERT_TRUE(fixture.text.SetLayer(op, fixture.second_layer).has_value());
  });
  // This handle is made directly instead of by BeginOperation. The purge must answer with an error
  // and not with zero counts, so a caller can tell a refusal from having nothing to purge.
  const ModelOperation inactive(fixture.model.GetState(), 0);
  const auto refused = fixture.model.PurgeUnused(inactive);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ModelError::kInvalidState);
  EXPECT_EQ(refused.error().message, "invalid model operation");

  auto operation = fixture.model.BeginOperation("Purge");
  ASSERT_TRUE(operation.has_value());
  EXPECT_EQ(fixture.model.PurgeUnused(*operation), (PurgeCounts{}));
  // The journal is inspected as well as HasChanges: a purge that removes nothing must not write
  // records that would later become an undo step.
  EXPECT_TRUE(fixture.State().history.active->changes.IsEmpty());
  EXPECT_FALSE(operation->HasChanges());
}

}  // namespace
}  // namespace model::test
