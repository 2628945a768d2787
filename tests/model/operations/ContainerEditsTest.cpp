// Tests of group and component-instance reads and edits: rename, placement and making instances and groups unique.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ContainerTree.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"
#include "model/ValueChecks.h"

namespace model::container_edits_test {

using Affine = cgmath::Affine3<double>;
using test::ExpectError;

// Exercises container handles from MakeContainerTree: reading them, renaming and placing them, and
// moving instances or groups onto a copy of their definition. Each edit needs the active
// operation. Accepted edits are checked through the handles, ExpectValidModel, the categories
// returned by Commit, and Undo; refused edits and edits without effect are checked by an empty
// journal or equal snapshots. Some tests erase records through a MutationWriter inside the open
// operation, so that a handle goes stale while its model lives on.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads history.active, so it may be called only between BeginOperation and the commit or abort.
bool JournalIsEmpty(const Model& model) {
  return model.GetState()->history.active->changes.IsEmpty();
}

TEST(ContainerEditsTest, ReadsNameDefinitionPlacementAndMaterial) {
  const test::ContainerTree t = test::MakeContainerTree();
  EXPECT_EQ(t.chairs[2].GetName(), "seat 2");
  EXPECT_EQ(t.chairs[2].GetDefinition(), t.chair);
  // The placement is read as stored in the parent context.
  EXPECT_EQ(t.chairs[2].GetTransformation(), Affine::Translation({4, 5, 0}));
  EXPECT_FALSE(t.chairs[2].GetMaterial().has_value());
  EXPECT_EQ(t.chairs[1].GetMaterial(), std::optional(t.paint));
  EXPECT_EQ(t.inner.GetName(), "inner");
  EXPECT_EQ(t.inner.GetDefinition(), t.inner_definition);
  EXPECT_EQ(t.inner.GetTransformation(), Affine::Scaling(2, 2, 2));
  EXPECT_EQ(t.chair.GetName(), "Chair");
  EXPECT_FALSE(t.chair.IsFacingCamera());
  EXPECT_TRUE(t.outer_definition.GetEntities().Contains(t.inner));
  EXPECT_TRUE(t.inner_definition.GetEntities().Contains(t.face));
}

TEST(ContainerEditsTest, RenameStoresNewNamesOnly) {
  test::ContainerTree t = test::MakeContainerTree();
  // This operation belongs to no model. A bad operation gives code 4, while a bad target in the
  // tests below gives code 0.
  ExpectError(t.inner.SetName(ModelOperation({}, 0), "x"), 4, "invalid rename operation");
  auto operation = t.model.BeginOperation("Rename");
  ASSERT_TRUE(operation.has_value());
  // Setting the name the container already has succeeds but records nothing, so the journal stays
  // empty.
  ASSERT_TRUE(t.inner.SetName(*operation, "inner").has_value());
  EXPECT_TRUE(JournalIsEmpty(t.model));
  // An empty name is a valid name, not a missing argument.
  ASSERT_TRUE(t.inner.SetName(*operation, "").has_value());
  ASSERT_TRUE(t.chairs[0].SetName(*operation, "seat 1").has_value());  // names need not be unique
  EXPECT_EQ(t.inner.GetName(), "");
  EXPECT_EQ(t.chairs[0].GetName(), "seat 1");
  test::ExpectValidModel(t.model);
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  const uint64_t outer_context = t.outer_definition.GetEntities().GetContext();
  // The mask asks whether metadata is among the noted kinds and lets others be present. The change
  // is noted on the context that holds the container: the outer definition's for inner, and 0, the
  // root, for the chair.
  EXPECT_EQ(changes->GetContextChangeKinds(outer_context) & ChangeCategory::kMetadata, ChangeCategory::kMetadata);
  EXPECT_EQ(changes->GetContextChangeKinds(0) & ChangeCategory::kMetadata, ChangeCategory::kMetadata);
  // Both renames belong to one operation, so a single undo takes them back.
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(t.inner.GetName(), "inner");
  EXPECT_EQ(t.chairs[0].GetName(), "seat 0");
}

TEST(ContainerEditsTest, RenameRefusesWhatIsNoLiveContainer) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Rename");
  ASSERT_TRUE(operation.has_value());
  {
    // Erases the chair below the handles' own interface; the handle in t.chairs keeps its id and
    // now names a deleted record.
    detail::MutationWriter writer(*t.model.GetState());
    writer.Delete(t.chairs[0].GetId());
    writer.Finish();
  }
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  ExpectError(t.chairs[0].SetName(*operation, "x"), 0, "container has no parent context");
  // The face is alive and has a parent, so it passes the parent check and fails for its kind, with
  // a different message.
  ExpectError(DrawingElement(t.face).SetName(*operation, "x"), 0, "invalid container");
  // A container whose context was retired is no longer reachable.
  t.model.GetState()->contexts[t.outer_definition.GetEntities().GetContext()].live = false;
  // The group's own record is untouched here; what makes it unreachable is the context that owns
  // it.
  ExpectError(t.inner.SetName(*operation, "x"), 0, "container has no parent context");
  ExpectError(t.inner.SetTransformation(*operation, Affine()), 0, "container has no parent context");
  // Puts the flag back, so that the comparison below shows just what the refused calls did.
  t.model.GetState()->contexts[t.outer_definition.GetEntities().GetContext()].live = true;
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
}

TEST(ContainerEditsTest, PlacementMustBeFiniteAndInvertible) {
  struct Row {
    const char* name;
    Affine transformation;
    bool accepted;
  };
  // The determinant decides. 1e-15 * 1.01 passes while 1e-15 itself is refused, so the bound lies
  // just above that value. A mirror has determinant -1 and passes, so its size counts and not its
  // sign. 1e200 * 1e200 overflows to infinity although each entry is finite.
  const std::vector<Row> rows = {
      {"identity", Affine(), true},
      {"mirror", Affine::Scaling(-1, 1, 1), true},
      {"shear", Affine({1, 0, 0}, {5, 1, 0}, {0, 0, 1}, {}), true},
      {"tiny but invertible", Affine::Scaling(1e-15, 1.01, 1), true},
      {"determinant 1e-15", Affine::Scaling(1e-15, 1, 1), false},
      {"zero scale", Affine::Scaling(1, 0, 1), false},
      {"NaN", Affine::Translation({kNan, 0, 0}), false},
      {"infinite", Affine({1, 0, 0}, {0, kInf, 0}, {0, 0, 1}, {}), false},
      {"determinant overflows", Affine::Scaling(1e200, 1e200, 1), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsFiniteInvertible(row.transformation), row.accepted);
  }

  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const Row& row : rows) {
    // Accepted rows would change the group and spoil the comparison with the snapshot, so they are
    // tested through IsFiniteInvertible alone.
    if (row.accepted) continue;
    SCOPED_TRACE(row.name);
    // A bad value has a code of its own, 2, apart from the codes for a bad operation or receiver.
    ExpectError(t.inner.SetTransformation(*operation, row.transformation), 2,
                "container requires a finite invertible transform");
  }
  // The group already has this placement, so the call succeeds and neither the state nor the
  // journal changes.
  ASSERT_TRUE(t.inner.SetTransformation(*operation, Affine::Scaling(2, 2, 2)).has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
  EXPECT_TRUE(JournalIsEmpty(t.model));

  const Affine mirror({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0});
  ASSERT_TRUE(t.inner.SetTransformation(*operation, mirror).has_value());
  EXPECT_EQ(t.inner.GetTransformation(), mirror);
  test::ExpectValidModel(t.model);
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // Moving a container counts as a change to the contents and the topology of the context it
  // stands in.
  const ChangeCategory placed = ChangeCategory::kContents | ChangeCategory::kTopology;
  EXPECT_EQ(changes->GetContextChangeKinds(t.outer_definition.GetEntities().GetContext()) & placed, placed);
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(t.inner.GetTransformation(), Affine::Scaling(2, 2, 2));
}

TEST(ContainerEditsTest, PlacementNeedsTheActiveOperationAndALiveReceiver) {
  test::ContainerTree t = test::MakeContainerTree();
  ExpectError(t.inner.SetTransformation(ModelOperation({}, 0), Affine()), 4, "invalid container operation");
  auto operation = t.model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  // The receiver is checked before the value.
  ExpectError(Group(t.model.GetState(), EntityId(1u << 20)).SetTransformation(*operation, Affine::Scaling(0, 0, 0)), 4,
              "invalid container operation");
  // A live entity of the wrong kind gets code 0, while the id far beyond the model's records above
  // gets code 4.
  ExpectError(DrawingElement(t.face).SetTransformation(*operation, Affine()), 0, "invalid container");
}

TEST(ContainerEditsTest, InstancesCanBeMadeUniqueOnlyWhenOthersKeepTheirDefinition) {
  const test::ContainerTree t = test::MakeContainerTree();
  const test::ContainerTree other = test::MakeContainerTree();
  const std::vector<ComponentInstance>& c = t.chairs;
  // Wraps a group's id in an instance handle, to show that the type it carries does not help: the
  // group is the sole placing of its definition.
  const ComponentInstance outer_as_instance(t.model.GetState(), t.outer.GetId(), EntityType::kGroup);
  struct Row {
    const char* name;
    std::vector<ComponentInstance> instances;
    bool can;
  };
  // The chair is placed three times, and one placing outside the list must remain. Repeats count
  // once, so three mentions of c[0] leave two others and pass, while the four entries with a
  // repeat cover all three chairs and fail.
  const std::vector<Row> rows = {
      {"empty", {}, false},
      {"one of three", {c[0]}, true},
      {"two of three", {c[2], c[0]}, true},
      {"all three", {c[0], c[1], c[2]}, false},
      {"repeats collapse", {c[0], c[0], c[0]}, true},
      {"all three with a repeat", {c[0], c[1], c[2], c[1]}, false},
      {"a group alone places its definition", {outer_as_instance}, false},
      {"two models", {c[0], other.chairs[0]}, false},
      {"not an instance", {ComponentInstance(t.model.GetState(), t.face.GetId())}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CanMakeInstancesUnique(row.instances), row.can);
  }
}

TEST(ContainerEditsTest, InstancesOfAGoneModelOrErasedCannotBeMadeUnique) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  {
    detail::MutationWriter writer(*t.model.GetState());
    writer.Delete(t.chairs[0].GetId());
    writer.Finish();
  }
  // One erased entry spoils the whole list, even though chairs[1] would qualify by itself.
  EXPECT_FALSE(CanMakeInstancesUnique(std::vector{t.chairs[0], t.chairs[1]}));
  // Two chairs are left after the erasure, so chairs[2] still keeps the definition in use.
  EXPECT_TRUE(CanMakeInstancesUnique(std::vector{t.chairs[1]}));
  // Ends the operation while the model is still in t, before the block below moves it out and
  // destroys it.
  operation->Abort();
  // Copies the handle out of t, since the next block moves the vector away together with the
  // model.
  const std::vector<ComponentInstance> orphans = {t.chairs[1]};
  { test::ContainerTree gone = std::move(t); }
  EXPECT_FALSE(CanMakeInstancesUnique(orphans));
}

}  // namespace model::container_edits_test

namespace model::make_unique_test {

using test::ExpectError;

// The copy holds faces of the same shape as the source's, each a record of its own.
void ExpectSameShapeOwnRecords(const ComponentDefinition& copy, const ComponentDefinition& source) {
  // Faces are paired by their place in the two lists, so the copy must also keep the order of the
  // source.
  const std::vector<Face> copied = copy.GetEntities().GetFaces();
  const std::vector<Face> original = source.GetEntities().GetFaces();
  // Guards the indexing below; on failure it returns from this helper and not from the calling
  // test.
  ASSERT_EQ(copied.size(), original.size());
  for (size_t i = 0; i < copied.size(); ++i) {
    EXPECT_NE(copied[i].GetId(), original[i].GetId());
    // Compares the outlines by their coordinates, which can agree although the ids must differ.
    EXPECT_EQ(copied[i].LoopPolygons({}), original[i].LoopPolygons({}));
  }
}

TEST(MakeUniqueTest, ListedInstancesMoveTogetherOntoOneNumberedCopy) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Make Unique");
  ASSERT_TRUE(operation.has_value());
  // The flag and the plugin data are set before the copy is made, so that the copy has something
  // to carry over.
  ASSERT_TRUE(t.chair.SetFacingCamera(*operation, true).has_value());
  ASSERT_TRUE(t.chair.SetPluginData(*operation, "tags", "wood").has_value());
  // The tally for this key while a single definition holds the value; the copy holds it too, so
  // the tally must double.
  const uint64_t tagged_bytes = t.model.GetState()->plugin_data_tally.at("tags");
  // chairs[2] is listed twice and out of order, yet it must share one copy with chairs[0].
  ASSERT_TRUE(MakeInstancesUnique(*operation, std::vector{t.chairs[2], t.chairs[0], t.chairs[2]}).has_value());

  const ComponentDefinition copy = t.chairs[0].GetDefinition();
  EXPECT_NE(copy, t.chair);
  EXPECT_EQ(t.chairs[2].GetDefinition(), copy);
  EXPECT_EQ(t.chairs[1].GetDefinition(), t.chair);
  EXPECT_EQ(copy.GetName(), "Chair#2");
  EXPECT_TRUE(copy.IsFacingCamera());
  EXPECT_EQ(copy.GetPluginData("tags"), "wood");
  EXPECT_EQ(t.model.GetState()->plugin_data_tally.at("tags"), 2 * tagged_bytes);
  ExpectSameShapeOwnRecords(copy, t.chair);
  test::ExpectValidModel(t.model);

  // Once a definition is placed only by listed instances, nothing is copied.
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  // chairs[1] is now the last placing of the first definition, and the two other chairs are all
  // the placings of the copy, so neither call has anything to separate.
  ASSERT_TRUE(t.chairs[1].MakeUnique(*operation).has_value());
  ASSERT_TRUE(MakeInstancesUnique(*operation, std::vector{t.chairs[0], t.chairs[2]}).has_value());
  // An empty list succeeds without effect here, although CanMakeInstancesUnique answers false for
  // it.
  ASSERT_TRUE(MakeInstancesUnique(*operation, std::vector<ComponentInstance>{}).has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");

  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  const ChangeCategory placed = ChangeCategory::kContents | ChangeCategory::kTopology;
  // The listed chairs stand in the root and now place another definition, which counts as a change
  // to the root's contents and topology.
  EXPECT_EQ(changes->GetContextChangeKinds(0) & placed, placed);
  const ChangeCategory filled = ChangeCategory::kGeometry | ChangeCategory::kTopology;
  // The copy's context is new, and the faces put into it note geometry and topology there.
  EXPECT_EQ(changes->GetContextChangeKinds(copy.GetEntities()) & filled, filled);
  ASSERT_TRUE(t.model.Undo().has_value());
  // Undo takes the copied definition away as well, so a handle kept to it must report that it is
  // no longer valid.
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(t.chairs[0].GetDefinition(), t.chair);
}

TEST(MakeUniqueTest, CopyTakesTheFirstFreeNumberAfterTheBaseName) {
  struct Row {
    const char* source;
    const char* expected;
  };
  // A trailing # with digits after it is cut off to get the base name, and numbering starts at 2.
  // Chair#2 has the base Chair, and as the source itself holds number 2 the copy gets 3. Chair#
  // has no digits and A#1b does not end in them, so both stay whole as the base. #7 leaves an
  // empty base and gives #2.
  const std::vector<Row> rows = {
      {"Chair", "Chair#2"}, {"Chair#2", "Chair#3"}, {"Chair#", "Chair##2"}, {"A#1b", "A#1b#2"}, {"#7", "#2"},
      {"", "#2"},           {"outer", "outer#3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    // Each row gets a new tree, so that names taken in one row cannot shift the numbers in the
    // next.
    test::ContainerTree t = test::MakeContainerTree();
    auto operation = t.model.BeginOperation("Make Unique");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(t.inner_definition.SetName(*operation, "outer#2").has_value());  // taken, so "outer" goes on to 3
    ASSERT_TRUE(t.chair.SetName(*operation, row.source).has_value());
    ASSERT_TRUE(t.chairs[1].MakeUnique(*operation).has_value());
    EXPECT_EQ(t.chairs[1].GetDefinition().GetName(), row.expected);
    test::ExpectValidModel(t.model);
  }
}

TEST(MakeUniqueTest, DefinitionsAreCopiedInAscendingIdOrder) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  std::vector<ComponentDefinition> definitions;
  std::vector<ComponentInstance> instances;
  // Two definitions share the name Leg. Instances 0 and 1 place the first, 2 and 3 the second, so
  // listing one of each leaves both definitions in use and forces two copies.
  for (int d = 0; d < 2; ++d) {
    definitions.push_back(b.AddComponentDefinition("Leg"));
    test::AddPolygonFace(b, definitions.back().GetEntities(), {test::Square(0, 0, 1)});
    for (int i = 0; i < 2; ++i) {
      instances.push_back(b.AddComponentInstance(root, "", definitions.back(),
                                                 cgmath::Affine3<double>::Translation({2.0 * i, 3.0 * d, 0}),
                                                 std::nullopt, false));
    }
  }
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  auto operation = model->BeginOperation("Make Unique");
  ASSERT_TRUE(operation.has_value());
  // The instance of the later definition is listed first, so following the order of the list would
  // swap the two names checked below.
  ASSERT_TRUE(MakeInstancesUnique(*operation, std::vector{instances[2], instances[0]}).has_value());
  EXPECT_EQ(instances[0].GetDefinition().GetName(), "Leg#2");
  // The first copy has already taken Leg#2, so the second goes on to 3.
  EXPECT_EQ(instances[2].GetDefinition().GetName(), "Leg#3");
  EXPECT_LT(instances[0].GetDefinition().GetId(), instances[2].GetDefinition().GetId());
  test::ExpectValidModel(*model);
}

TEST(MakeUniqueTest, AnUnusableListChangesNothing) {
  test::ContainerTree t = test::MakeContainerTree();
  const test::ContainerTree other = test::MakeContainerTree();
  ExpectError(MakeInstancesUnique(ModelOperation({}, 0), std::vector{t.chairs[0]}), 4, "invalid component operation");
  auto operation = t.model.BeginOperation("Make Unique");
  ASSERT_TRUE(operation.has_value());
  {
    detail::MutationWriter writer(*t.model.GetState());
    writer.Delete(t.chairs[2].GetId());
    writer.Finish();
  }
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  // Each list opens with a usable chair, so a call that worked entry by entry would already have
  // made a copy before it reached the bad one. The unchanged snapshot shows that the whole list is
  // checked first.
  const std::vector<std::pair<const char*, std::vector<ComponentInstance>>> rows = {
      {"an erased instance", {t.chairs[0], t.chairs[2]}},
      {"an instance of another model", {t.chairs[0], other.chairs[0]}},
      {"not a container", {t.chairs[0], ComponentInstance(t.model.GetState(), t.face.GetId())}},
  };
  for (const auto& [name, instances] : rows) {
    SCOPED_TRACE(name);
    ExpectError(MakeInstancesUnique(*operation, instances), 4, "invalid component operation");
  }
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
}

TEST(MakeUniqueTest, GroupSharingItsDefinitionGetsACopyUnderTheSameName) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const ComponentDefinition shared = b.AddComponentDefinition("Panel");
  test::AddPolygonFace(b, shared.GetEntities(), {test::Square(0, 0, 1)});
  const Group first = b.AddGroup(root, "first", shared, {}, std::nullopt, false);
  const Group second =
      b.AddGroup(root, "second", shared, cgmath::Affine3<double>::Translation({3, 0, 0}), std::nullopt, false);
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  ExpectError(first.MakeUnique(ModelOperation({}, 0)), 4, "invalid group operation");
  auto operation = model->BeginOperation("Make Unique");
  ASSERT_TRUE(operation.has_value());

  // Both groups place the same definition, so this one is moved onto a copy and the other keeps
  // the original.
  ASSERT_TRUE(second.MakeUnique(*operation).has_value());
  EXPECT_EQ(first.GetDefinition(), shared);
  EXPECT_NE(second.GetDefinition(), shared);
  // A group's copy keeps the name unchanged, unlike the numbered copy made for component
  // instances.
  EXPECT_EQ(second.GetDefinition().GetName(), "Panel");
  ExpectSameShapeOwnRecords(second.GetDefinition(), shared);
  test::ExpectValidModel(*model);

  // Now each group alone places its definition.
  const test::StateSnapshot before = test::Snapshot(*model->GetState());
  // Nothing is left to separate, so the call succeeds without a copy.
  ASSERT_TRUE(first.MakeUnique(*operation).has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*model->GetState()), before), "");

  {
    detail::MutationWriter writer(*model->GetState());
    writer.Delete(first.GetId());
    writer.Finish();
  }
  // The same call on the same handle succeeded a moment ago; the erased record is what turns it
  // into an error.
  ExpectError(first.MakeUnique(*operation), 4, "invalid group operation");
}

}  // namespace model::make_unique_test
