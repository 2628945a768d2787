// Tests of the mutation writer: before-images, memberships, deletion, settings and the rollback of a scope.
#include <gtest/gtest.h>

#include <variant>

#include "EditTestSupport.h"
#include "core/detail/History.h"
#include "core/detail/MutationWriter.h"

namespace model::test {
namespace {

using detail::ContextContents;
using detail::Journal;

// Drives MutationWriter on a model that already holds one committed triangle in its root context,
// while one operation stays open for the whole test. A living writer is a scope with its own
// journal at the back of history.scopes; Finish keeps its changes, and leaving the scope without
// it takes them back. The rollback tests compare a snapshot from before with one taken after the
// writer is gone, while the journal tests keep the writer open and look at what Top() has recorded
// so far. Scopes nest, so a finished inner scope is still undone with its outer one.
class MutationWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    // Committed before the tested operation begins, so the triangle's records count as
    // pre-existing; the journal treats them differently from records created inside a scope.
    CommitEdit(model_, "Setup", [&](MutationWriter& writer) { triangle_ = WriteTriangle(writer); });
    operation_.emplace(std::move(*model_.BeginOperation("Edit")));
  }

  detail::ModelState& State() { return *model_.GetState(); }
  // Needs a living writer: without one, scopes is empty and back() has no element to return.
  Journal& Top() { return State().history.scopes.back(); }
  const detail::ActiveOperation& Active() { return *State().history.active; }

  Model model_;
  std::vector<EntityId> triangle_;  // vertices a, b, c, then edges ab, bc, ca
  // Declared after model_, so it is destroyed first, while the model still exists.
  std::optional<ModelOperation> operation_;
};

TEST_F(MutationWriterTest, AScopeWithoutChangesLeavesEverythingAsItWas) {
  const StateSnapshot before = Snapshot(State());
  const uint64_t stamp = State().edit_stamp;
  { MutationWriter writer(State()); }
  // FirstDifference gives an empty text for equal snapshots, so a failure shows the text of the
  // difference instead of a bare false.
  EXPECT_EQ(FirstDifference(Snapshot(State()), before), "");
  EXPECT_EQ(State().edit_stamp, stamp);
  EXPECT_FALSE(operation_->HasChanges());
  EXPECT_TRUE(State().history.scopes.empty());
}

// Everything a scope can do, undone by leaving it without Finish.
TEST_F(MutationWriterTest, AnUnfinishedScopeRollsBackCompletely) {
  const StateSnapshot before = Snapshot(State());
  const uint64_t derived_size = State().element_bounds.Size();
  uint64_t added_context = 0;
  {
    MutationWriter writer(State());
    writer.Edit(triangle_[0]).payload.Get<detail::VertexRecord>().position = {5, 5, 5};
    writer.Delete(triangle_[3]);
    added_context = writer.AddContext();
    WriteTriangle(writer, added_context);
    WriteTriangle(writer);
    writer.SetMember(0, ListNumber::kVertices, triangle_[1], false);
    units::UnitSettings units;
    units.lengthUnit = 0;
    writer.SetUnitSettings(units);
    SunSettings sun;
    sun.shadows = true;
    writer.SetSun(sun);
    Scene scene;
    scene.name = "Front";
    writer.SetScenes({scene});
    writer.SetPluginData("plugin.a", "data");
    // Makes sure the steps above did change the state; otherwise the comparison after the rollback
    // would prove nothing.
    EXPECT_NE(Snapshot(State()), before);
  }
  StateSnapshot expected = before;
  // The context added in the scope stays behind as an entry with default contents, so the expected
  // state is the old one plus this entry.
  ContextContents retired;
  retired.live = false;
  expected.contexts.push_back(retired);  // contexts are never removed, only no longer live
  EXPECT_EQ(FirstDifference(Snapshot(State()), expected), "");
  EXPECT_EQ(State().entities.Count(), before.records.size());
  // The owner table may be shorter than the record table, but an entry past its end would belong
  // to an id that the rollback took back.
  EXPECT_LE(State().owner_contexts.size(), before.records.size());
  EXPECT_EQ(State().element_bounds.Size(), derived_size);
  EXPECT_FALSE(operation_->HasChanges());
  EXPECT_TRUE(State().history.scopes.empty());
}

// What the query indices answer and the derived data hold for the fixture's root context.
struct Answers {
  std::vector<EntityId> edges_at_vertex;
  std::vector<EntityId> edges_between;
  std::vector<EntityId> edge_uses_at_edge;
  std::vector<EntityId> vertices_in_box;
  std::vector<EntityId> edges_in_box;
  std::vector<std::optional<detail::BBox3>> entity_bounds;
  std::optional<detail::BBox3> context_bounds;

  // Vectors compare element by element, so the right ids in another order count as a difference
  // too.
  friend bool operator==(const Answers&, const Answers&) = default;
};

TEST_F(MutationWriterTest, RollbackLeavesQueriesAndDerivedDataAsTheyWere) {
  detail::ModelState& state = State();
  auto answers = [&] {
    // The spans only view storage owned elsewhere, so the ids are copied to outlive the edits made
    // between two calls.
    auto copy = [](std::span<const EntityId> view) { return std::vector<EntityId>(view.begin(), view.end()); };
    // Wide enough for the vertices moved or added below: (0.25, 0.25, 0) and (1, 1, 0) both lie
    // inside, so the box queries have something to notice.
    const detail::BBox3 around{{-0.5, -0.5, -0.5}, {1.5, 1.5, 0.5}};
    // Rebuilt first, so that the bounds read below belong to the current state and not to an
    // earlier one.
    state.RebuildDerivedData();
    Answers result{copy(state.EdgesAtVertex(0, triangle_[0])),
                   copy(state.EdgesBetween(0, triangle_[1], triangle_[0])),
                   copy(state.EdgeUsesAtEdge(0, triangle_[4])),
                   state.VerticesInBox(0, around),
                   state.EdgesInBox(0, around),
                   {},
                   state.context_derived[0].bounds};
    for (uint64_t id = 0; id < state.element_bounds.Size(); ++id) {
      result.entity_bounds.push_back(state.element_bounds.Bounds(state.entities, EntityId{id}));
    }
    return result;
  };
  const Answers before = answers();
  const uint64_t derived_size = state.element_bounds.Size();
  {
    MutationWriter writer(State());
    {
      // A finished inner scope flags the root, so the rebuild inside the open scope sees the moved vertex.
      MutationWriter inner(State());
      inner.Edit(triangle_[0]).payload.Get<detail::VertexRecord>().position = {0.25, 0.25, 0};
      inner.Finish();
    }
    writer.Delete(triangle_[3]);
    // Joins the same two vertices as the deleted edge ab, but from b to a and under a new id, so
    // EdgesBetween has a different edge to answer with.
    WriteEdge(writer, triangle_[1], triangle_[0]);
    const detail::LoopEdges loop{{triangle_[4], triangle_[5]}, {false, false}};
    writer.CreateFace(0, std::span(&loop, 1), {}, false);
    WriteVertex(writer, {1, 1, 0});
    // This call also rebuilds the derived data while the scope is open, so the rollback has to
    // deal with bounds computed from changes it is about to undo.
    EXPECT_NE(answers(), before);
  }
  // Checked before answers() runs again, because its rebuild could hide a size that the rollback
  // itself left wrong.
  EXPECT_EQ(state.element_bounds.Size(), derived_size);
  EXPECT_TRUE(answers() == before);
}

TEST_F(MutationWriterTest, RollingBackAnOuterScopeUndoesItsFinishedInnerScopesAndTheirCategories) {
  const StateSnapshot before = Snapshot(State());
  {
    MutationWriter outer(State());
    {
      MutationWriter inner(State());
      inner.Edit(triangle_[2]).payload.Get<detail::VertexRecord>().position = {7, 7, 7};
      WriteVertex(inner, {3, 3, 3});
      inner.Delete(triangle_[3]);
      inner.Finish();
    }
    EXPECT_TRUE(operation_->HasChanges());
    EXPECT_FALSE(State().history.pending_release.empty()) << "the inner scope queued the deleted edge";
    // Three changes in the root context still give a single entry for it.
    EXPECT_EQ(Active().changed_contexts, std::vector<uint64_t>{0});
  }
  EXPECT_EQ(FirstDifference(Snapshot(State()), before), "");
  // An entry left in this queue would name the edge that the rollback has just brought back.
  EXPECT_TRUE(State().history.pending_release.empty());
  EXPECT_FALSE(operation_->HasChanges());
  EXPECT_TRUE(Active().changed_contexts.empty());
  EXPECT_TRUE(Active().context_categories.empty());
}

TEST_F(MutationWriterTest, AnExceptionLeavingAScopeRollsItBack) {
  const StateSnapshot before = Snapshot(State());
  // The triangle and the deletion of edge bc are already applied when the last call throws.
  // Unwinding destroys the writer without Finish, which has to roll both back.
  EXPECT_THROW(
      {
        MutationWriter writer(State());
        WriteTriangle(writer);
        writer.Delete(triangle_[4]);
        writer.DeleteFaceWithLoops(triangle_[0]);  // a vertex: its payload is no face
      },
      std::bad_variant_access);
  EXPECT_EQ(FirstDifference(Snapshot(State()), before), "");
  EXPECT_TRUE(State().history.scopes.empty());
  EXPECT_FALSE(operation_->HasChanges());
}

TEST_F(MutationWriterTest, OnlyTheFirstEditOfAPreExistingRecordSavesABeforeImage) {
  MutationWriter writer(State());
  // A copy, since a reference would follow the edits below and no longer show the original.
  const EntityRecord original = State().entities[triangle_[0]];
  writer.Edit(triangle_[0]).payload.Get<detail::VertexRecord>().position = {1, 2, 3};
  // If this edit saved an image again, before would hold (1, 2, 3) instead of the original
  // position.
  writer.Edit(triangle_[0]).payload.Get<detail::VertexRecord>().position = {4, 5, 6};
  const EntityId created = WriteVertex(writer, {9, 9, 9});
  // A record created in this scope has no earlier state to return to, so editing it saves nothing.
  writer.Edit(created);
  ASSERT_EQ(Top().records.Size(), 1u);
  EXPECT_EQ(Top().records.At(triangle_[0].GetValue()).before, original);
  EXPECT_FALSE(Top().records.Contains(created.GetValue()));
}

TEST_F(MutationWriterTest, MembershipChangesJournalOnlyTheirNetEffect) {
  MutationWriter writer(State());
  writer.SetMember(0, ListNumber::kVertices, triangle_[0], true);  // already a member
  writer.SetMember(0, ListNumber::kGuides, triangle_[0], false);   // not a member
  EXPECT_TRUE(Top().IsEmpty());

  writer.SetMember(0, ListNumber::kVertices, triangle_[1], false);
  ASSERT_EQ(Top().memberships.size(), 1u);
  // Leaving the vertex list also clears the owner, and joining it again below sets it back to
  // context 0.
  EXPECT_EQ(State().owner_contexts[triangle_[1].GetValue()], detail::kNoContext);
  writer.SetMember(0, ListNumber::kVertices, triangle_[1], true);
  // The second change cancels the entry of the first instead of adding one of its own.
  EXPECT_TRUE(Top().memberships.empty());
  EXPECT_EQ(State().owner_contexts[triangle_[1].GetValue()], 0u);

  const EntityId created = writer.Create(EntityType::kVertex, detail::VertexRecord{});
  writer.SetMember(0, ListNumber::kVertices, created, true);
  writer.SetMember(0, ListNumber::kVertices, created, false);
  const std::vector<detail::CreatedMembership> changes(Top().created_memberships.begin(),
                                                       Top().created_memberships.end());
  // For an entity created in this scope both steps are kept, in order, and do not cancel out as
  // they did for vertex b.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].inserted);
  EXPECT_FALSE(changes[1].inserted);
}

TEST_F(MutationWriterTest, DeleteTakesTheEntityOutOfTheListsOfItsType) {
  MutationWriter writer(State());
  const EntityId material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
  writer.SetMember(0, ListNumber::kMaterials, material, true);
  const EntityId loose = writer.Create(EntityType::kGuide, detail::GuideRecord{});  // in no list

  writer.Delete(triangle_[3]);
  writer.Delete(triangle_[0]);
  writer.Delete(material);
  writer.Delete(loose);

  const ContextContents& root = State().contexts[0];
  EXPECT_FALSE(root.edges.Contains(triangle_[3]));
  EXPECT_FALSE(root.elements.Contains(triangle_[3]));
  EXPECT_FALSE(root.vertices.Contains(triangle_[0]));
  // The material was added through context 0, yet its list belongs to the state, not to the
  // context.
  EXPECT_TRUE(State().materials.empty());
  for (const EntityId id : {triangle_[3], triangle_[0], material, loose}) {
    // Deleting only marks the record, so it can still be looked up by its id.
    EXPECT_TRUE(State().entities[id].deleted) << id.GetValue();
  }
  // Edges bc and ca remain, although ca ends at the deleted vertex a: Delete does not carry over
  // to entities that use the deleted one.
  EXPECT_EQ(root.edges.size(), 2u);
  EXPECT_EQ(root.vertices.size(), 2u);
}

TEST_F(MutationWriterTest, RemovingAbsentPluginDataStillRecordsItsBeforeValue) {
  MutationWriter writer(State());
  writer.SetPluginData("plugin.none", std::nullopt);
  EXPECT_TRUE(State().document_data.empty());
  ASSERT_TRUE(Top().document_data.contains("plugin.none"));
  // An empty before value stands for a key that did not exist, which differs from having no entry
  // at all.
  EXPECT_FALSE(Top().document_data.at("plugin.none").before.has_value());
}

TEST_F(MutationWriterTest, RemoveMembersDropsThePresentIdsInOnePass) {
  MutationWriter writer(State());
  const EntityId absent = WriteVertex(writer, {2, 2, 2}, 0);
  // The vertex exists but is no longer in the list, so RemoveMembers gets an id it has to pass
  // over.
  writer.SetMember(0, ListNumber::kVertices, absent, false);
  const std::vector<EntityId> ids{triangle_[0], triangle_[2], absent};
  writer.RemoveMembers(0, ListNumber::kVertices, ids);
  EXPECT_EQ(State().contexts[0].vertices, detail::IdList{triangle_[1]});
  // One entry each for a and c. The absent vertex was created in this scope, so its changes are
  // not counted here.
  EXPECT_EQ(Top().memberships.size(), 2u);
  EXPECT_EQ(State().owner_contexts[triangle_[0].GetValue()], detail::kNoContext);
  EXPECT_EQ(State().owner_contexts[triangle_[1].GetValue()], 0u);
}

}  // namespace
}  // namespace model::test
