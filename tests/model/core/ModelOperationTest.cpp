// Tests of model operations: undo and redo, commit without changes, abort, amend, restore and locking.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "core/detail/History.h"
#include "core/detail/OperationLock.h"
#include "model/ModelOperation.h"

namespace model::test {
namespace {

// Runs edits through operations and compares the model's records, contexts, settings and history
// before and after undo, redo, abort, amend and restore. The usual path is to begin an operation,
// open a writer on the state, change records, finish the writer and then commit or abort the
// operation. The writer must be closed before the operation ends, which is why many tests give it
// a block of its own. The fixture's model and its history are shared by the helpers, while tests
// that need a model to die or to start afresh make their own. The death tests cover misuse that
// ends the process.
class ModelOperationTest : public testing::Test {
 protected:
  detail::ModelState& State() { return *model_.GetState(); }
  detail::History& History() { return State().history; }

  // Commits an operation that moves vertex `vertex` to `x` along the X axis.
  ModelChangeSet MoveVertex(EntityId vertex, double x, std::string name = "Move") {
    return CommitEdit(model_, std::move(name), [&](MutationWriter& writer) {
      writer.Edit(vertex).payload.Get<detail::VertexRecord>().position.x = x;
    });
  }
  double VertexX(EntityId vertex) { return State().entities[vertex].payload.Get<detail::VertexRecord>().position.x; }

  Model model_;
};

TEST_F(ModelOperationTest, UndoThenRedoLeavesEveryRecordAsItWas) {
  std::vector<EntityId> first;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { first = WriteTriangle(writer); });
  const StateSnapshot before = Snapshot(State());

  // One operation that edits, deletes, creates in a new context and changes settings.
  CommitEdit(model_, "Rework", [&](MutationWriter& writer) {
    writer.Edit(first[0]).payload.Get<detail::VertexRecord>().position = {-1, -1, 0};
    writer.Delete(first[4]);
    const uint64_t context = writer.AddContext();
    WriteTriangle(writer, context, 2.0);
    // Created and deleted within one operation, so this record never shows in the model, yet it
    // takes an id. The loop over the appended records after the undo covers it too.
    const EntityId dropped = WriteVertex(writer, {8, 8, 8});
    writer.Delete(dropped);
    writer.SetPluginData("plugin.a", "12345");
    SunSettings sun;
    sun.shadows = true;
    writer.SetSun(sun);
  });
  const StateSnapshot after = Snapshot(State());
  // Without a visible difference here, the comparisons after undo and redo would pass even if
  // those calls did nothing.
  ASSERT_NE(after, before);
  // The tally counts the stored characters: "12345" makes 5.
  EXPECT_EQ(State().plugin_data_tally.at("plugin.a"), 5u);

  ASSERT_TRUE(model_.Undo().has_value());
  const StateSnapshot undone = Snapshot(State());
  // The records the operation created stay in the store, deleted and without payload; the new context stays,
  // no longer live. Everything that existed before is exactly as it was.
  for (size_t id = 0; id < before.records.size(); ++id) EXPECT_EQ(undone.records[id], before.records[id]) << id;
  for (size_t id = before.records.size(); id < undone.records.size(); ++id) {
    EXPECT_TRUE(undone.records[id].deleted) << id;
    EXPECT_TRUE(undone.records[id].payload.Holds<detail::EmptyPayload>()) << id;
  }
  EXPECT_EQ(undone.contexts[0], before.contexts[0]);
  EXPECT_FALSE(undone.contexts[1].live);
  EXPECT_EQ(undone.sun, before.sun);
  EXPECT_EQ(undone.document_data, before.document_data);
  // The undo removes the plugin's key altogether and does not leave it behind with a count of 0.
  EXPECT_TRUE(undone.plugin_data_tally.empty());

  ASSERT_TRUE(model_.Redo().has_value());
  EXPECT_EQ(FirstDifference(Snapshot(State()), after), "");
  EXPECT_TRUE(History().entries.back().changes.created_after.empty());

  // A second round shows that the first undo and redo left the entry fit to be replayed again.
  ASSERT_TRUE(model_.Undo().has_value());
  ASSERT_TRUE(model_.Redo().has_value());
  EXPECT_EQ(FirstDifference(Snapshot(State()), after), "");
}

TEST_F(ModelOperationTest, ACommitWithoutChangesMakesNoEntryAndKeepsTheRevision) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  MoveVertex(triangle[1], 3.0);
  // Leaves the move as a redo entry, so the test can tell whether the empty commit drops it. The
  // revision is now 3: two commits and one undo.
  ASSERT_TRUE(model_.Undo().has_value());
  const uint64_t revision = model_.GetRevision();
  const uint64_t stamp = State().edit_stamp;

  // An edit that sets a field and sets it back, and a record created and deleted again in the same scope.
  ModelChangeSet changes = CommitEdit(model_, "Nothing", [&](MutationWriter& writer) {
    writer.Edit(triangle[0]).payload.Get<detail::VertexRecord>().position.x = 42;
    writer.Edit(triangle[0]).payload.Get<detail::VertexRecord>().position.x = 0;
    const EntityId temporary = WriteVertex(writer, {3, 3, 3});
    writer.Delete(temporary);
  });
  EXPECT_EQ(changes.GetRevisionBefore(), revision);
  EXPECT_EQ(changes.GetRevisionAfter(), revision);
  EXPECT_EQ(changes.GetChangeKinds(), ChangeCategory::kNone);
  EXPECT_TRUE(changes.GetChangedContextIndices().empty());
  // The list is present and empty, which says that nothing changed. A missing list would say that
  // the changed ids are unknown.
  ASSERT_TRUE(changes.GetChangedEntityIds().has_value());
  EXPECT_TRUE(changes.GetChangedEntityIds()->empty());
  EXPECT_EQ(model_.GetRevision(), revision);
  EXPECT_EQ(State().edit_stamp, stamp);
  EXPECT_TRUE(model_.CanRedo()) << "the redo entry stays";
  // The two entries are the drawing, still applied, and the undone move.
  EXPECT_EQ(History().entries.size(), 2u);
}

TEST_F(ModelOperationTest, AbortRestoresTheModelAndLeavesTheHistory) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  // Drops what the drawing left pending, so that the last check of the test sees only what the
  // aborted operation might add.
  model_.TakePendingChanges();
  const StateSnapshot before = Snapshot(State());
  const uint64_t revision = model_.GetRevision();
  {
    auto operation = model_.BeginOperation("Abandoned");
    MutationWriter writer(State());
    writer.Delete(triangle[3]);
    WriteTriangle(writer);
    // The scope has to be finished before the abort, as ending an operation with an open writer
    // scope ends the process.
    writer.Finish();
    operation->Abort();
    EXPECT_FALSE(operation->IsActive());
    // A handle that has been aborted refuses to commit and cannot bring the abandoned changes
    // back.
    EXPECT_FALSE(operation->Commit().has_value());
  }
  const StateSnapshot after = Snapshot(State());
  // Compares the ids that existed before the operation. Records appended for the abandoned
  // triangle lie beyond them and are not checked here.
  for (size_t id = 0; id < before.records.size(); ++id) EXPECT_EQ(after.records[id], before.records[id]) << id;
  EXPECT_EQ(after.contexts, before.contexts);
  EXPECT_EQ(model_.GetRevision(), revision);
  EXPECT_EQ(History().entries.size(), 1u);
  EXPECT_FALSE(model_.TakePendingChanges().has_value());
}

TEST_F(ModelOperationTest, DroppingOrOverwritingAnActiveHandleAbortsIt) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  {
    // The handle leaves its block while still active, with its scope already finished. Its
    // destructor alone has to put the vertex back to 1.0.
    auto operation = model_.BeginOperation("Dropped");
    MutationWriter writer(State());
    writer.Edit(triangle[1]).payload.Get<detail::VertexRecord>().position.x = 9;
    writer.Finish();
  }
  EXPECT_EQ(VertexX(triangle[1]), 1.0);

  auto target = model_.BeginOperation("Target");
  {
    MutationWriter writer(State());
    writer.Edit(triangle[1]).payload.Get<detail::VertexRecord>().position.x = 9;
    writer.Finish();
  }
  // Moves the handle out of its wrapper and not the wrapper itself, so target still holds a value
  // and may be asked whether it is active. The operation now belongs to the new handle.
  ModelOperation inert = std::move(*target);
  EXPECT_FALSE(target->IsActive());
  EXPECT_TRUE(inert.IsActive());
  auto other = model_.BeginOperation("Other");
  EXPECT_FALSE(other.has_value()) << "operations never nest";
  inert = ModelOperation(model_.GetState(), 0);  // overwriting an active handle aborts its operation
  EXPECT_EQ(VertexX(triangle[1]), 1.0);
  EXPECT_FALSE(History().active.has_value());
}

TEST_F(ModelOperationTest, AHandleOutlivingItsModelDoesNothing) {
  std::optional<ModelOperation> operation;
  {
    Model model;
    // The handle is moved to the outer variable, and its model is destroyed at the end of this
    // block with the operation still active. The calls below must then report failure or do
    // nothing.
    operation.emplace(std::move(*model.BeginOperation("Orphan")));
  }
  EXPECT_FALSE(operation->IsActive());
  EXPECT_FALSE(operation->HasChanges());
  const auto committed = operation->Commit();
  ASSERT_FALSE(committed.has_value());
  EXPECT_EQ(committed.error().code, ModelError::kInvalidState);
  EXPECT_EQ(committed.error().message, "model operation is no longer active");
  operation->Abort();
  // Token 0 is also what the tests pass to build a handle that stands for no operation.
  EXPECT_EQ(operation->GetToken(), 0u);
}

TEST_F(ModelOperationTest, AmendingFoldsIntoTheNewestEntry) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  MoveVertex(triangle[1], 2.0);
  // The drawing is at position 1 and the move at 2. The two amends then commit at 3 and 4, so the
  // entry starts at 2, lists 3 and 4 as amends and ends at 4, the model's revision.
  const uint64_t first_position = History().entries.back().first_position;

  for (const double x : {3.0, 4.0}) {
    // Read anew in each round, because the amend names the revision it builds on and each amend
    // advances it by one.
    const uint64_t revision = model_.GetRevision();
    auto operation = model_.BeginOperation("Move again");
    {
      MutationWriter writer(State());
      writer.Edit(triangle[1]).payload.Get<detail::VertexRecord>().position.x = x;
      writer.Finish();
    }
    auto changes = operation->CommitAmending(revision);
    ASSERT_TRUE(changes.has_value());
    EXPECT_EQ(changes->GetRevisionAfter(), revision + 1);
  }
  ASSERT_EQ(History().entries.size(), 2u);
  const detail::HistoryEntry& entry = History().entries.back();
  EXPECT_EQ(entry.first_position, first_position);
  EXPECT_EQ(entry.amend_positions, (std::vector<uint64_t>{first_position + 1, first_position + 2}));
  EXPECT_EQ(entry.position, model_.GetRevision());
  // The folded entry keeps the name of the first edit, not that of the amending operation.
  EXPECT_EQ(entry.name, "Move");
  // Folding changes what the entry stores, so its cached size and the history's total have to
  // follow. A stale size would make the total wrong.
  EXPECT_EQ(entry.bytes, entry.ComputeBytes());
  EXPECT_EQ(History().total_bytes, History().entries[0].bytes + entry.bytes);

  ASSERT_TRUE(model_.Undo().has_value());
  // The vertex returns to 1.0, its place before the move, and not to 2.0 or 3.0, which were steps
  // inside the same entry.
  EXPECT_EQ(VertexX(triangle[1]), 1.0) << "one undo takes back the edit and both amends";
}

TEST_F(ModelOperationTest, AmendingIsRefusedAfterAnInterveningHistoryChange) {
  std::vector<EntityId> triangle;
  // Tries one amend on top of the given revision and returns whether it was accepted. After a
  // refusal the operation is still active and is aborted when the local handle goes away, so the
  // next call can begin another.
  auto amend_with = [&](uint64_t revision) {
    auto operation = model_.BeginOperation("Amend");
    {
      MutationWriter writer(State());
      WriteVertex(writer, {5, 5, 5});
      writer.Finish();
    }
    auto result = operation->CommitAmending(revision);
    // Comparing the two truth values with != requires that exactly one holds: refused and still
    // active, or accepted and ended.
    EXPECT_TRUE(operation->IsActive() != result.has_value()) << "a refusal leaves the operation active";
    if (!result) {
      EXPECT_EQ(result.error().code, ModelError::kInvalidState);
      EXPECT_EQ(result.error().message, "cannot amend an intervening history change");
    }
    return result.has_value();
  };
  // The revision given is the current one, so the refusal is due to the empty history alone.
  EXPECT_FALSE(amend_with(model_.GetRevision())) << "no entry to amend";
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  const uint64_t revision = model_.GetRevision();
  MoveVertex(triangle[1], 2.0);
  // Passes the revision of the drawing although the move has advanced the model by one since.
  EXPECT_FALSE(amend_with(revision)) << "another commit since";
  ASSERT_TRUE(model_.Undo().has_value());
  // Here the revision is current again, but the newest entry has been undone and there is no
  // applied edit on top to fold into.
  EXPECT_FALSE(amend_with(model_.GetRevision())) << "an entry was undone";
}

TEST_F(ModelOperationTest, RestoreThenAmendReplacesTheLastEdit) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  const StateSnapshot drawn = Snapshot(State());
  // The gesture: moves a vertex, adds an edge and changes the units.
  CommitEdit(model_, "Gesture", [&](MutationWriter& writer) {
    writer.Edit(triangle[2]).payload.Get<detail::VertexRecord>().position.y = 5;
    WriteEdge(writer, triangle[0], triangle[2]);
    units::UnitSettings units;
    units.lengthUnit = 2;
    writer.SetUnitSettings(units);
  });
  const uint64_t revision = model_.GetRevision();
  const size_t entries = History().entries.size();

  auto operation = model_.BeginOperation("Typed value");
  // Takes the gesture back inside the open operation. The old values count as changes of this
  // operation, which is also why a second restore is refused.
  ASSERT_TRUE(operation->RestoreLastEdit(revision).has_value());
  EXPECT_TRUE(operation->HasChanges());
  const StateSnapshot restored = Snapshot(State());
  for (size_t id = 0; id < drawn.records.size(); ++id) EXPECT_EQ(restored.records[id], drawn.records[id]) << id;
  EXPECT_EQ(restored.contexts, drawn.contexts);
  EXPECT_EQ(restored.units, drawn.units);

  const auto again = operation->RestoreLastEdit(revision);
  ASSERT_FALSE(again.has_value()) << "the operation already has changes";
  EXPECT_EQ(again.error().message, "cannot restore an intervening or active edit");

  {
    MutationWriter writer(State());
    writer.Edit(triangle[2]).payload.Get<detail::VertexRecord>().position.y = 7;
    writer.Finish();
  }
  // The same revision is still right, because the restore belongs to the open operation and is no
  // history step of its own.
  ASSERT_TRUE(operation->CommitAmending(revision).has_value());
  EXPECT_EQ(History().entries.size(), entries);
  EXPECT_EQ(State().entities[triangle[2]].payload.Get<detail::VertexRecord>().position.y, 7.0);
  // The gesture had changed the units. The restore took that back and nothing set them again, so
  // they stay as drawn.
  EXPECT_EQ(State().units, drawn.units);

  // The merged entry runs from the drawing to the typed value, so one undo passes over the gesture
  // and a redo gives 7, not the gesture's 5.
  ASSERT_TRUE(model_.Undo().has_value());
  const StateSnapshot undone = Snapshot(State());
  for (size_t id = 0; id < drawn.records.size(); ++id) EXPECT_EQ(undone.records[id], drawn.records[id]) << id;
  EXPECT_EQ(undone.contexts, drawn.contexts);
  ASSERT_TRUE(model_.Redo().has_value());
  EXPECT_EQ(State().entities[triangle[2]].payload.Get<detail::VertexRecord>().position.y, 7.0);
}

TEST_F(ModelOperationTest, RestoreIsRefusedForEditsItCannotTakeBack) {
  struct Row {
    const char* name;
    std::function<void(MutationWriter&)> edit;  // the entry to restore
    bool undo_first;
    const char* message;
  };
  const Row rows[] = {
      {"context created", [](MutationWriter& writer) { writer.AddContext(); }, false,
       "cannot restore an operation that created or retired contexts"},
      {"entry undone",
       [](MutationWriter& writer) {
         WriteVertex(writer, {1, 1, 1});
       },
       true, "cannot restore an intervening or active edit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh model for each row, so that the entry to restore is the only one in its history.
    Model model;
    CommitEdit(model, "Entry", [&](MutationWriter& writer) {
      // Gives the entry an ordinary change as well. In the first row the refusal is therefore due
      // to the added context and not to an entry without records.
      WriteVertex(writer, {0, 0, 0});
      row.edit(writer);
    });
    if (row.undo_first) {
      ASSERT_TRUE(model.Undo().has_value());
    }
    // Read after the optional undo, so the revision is current in both rows and the second is
    // refused because its entry is undone, not because the number is old.
    const uint64_t revision = model.GetRevision();
    auto operation = model.BeginOperation("Restore");
    const auto restored = operation->RestoreLastEdit(revision);
    ASSERT_FALSE(restored.has_value());
    EXPECT_EQ(restored.error().code, ModelError::kInvalidState);
    EXPECT_EQ(restored.error().message, row.message);
    EXPECT_TRUE(operation->IsActive());
    EXPECT_FALSE(operation->HasChanges());
  }
}

TEST_F(ModelOperationTest, LockActiveStateRefusesEverythingButTheActiveOperationOfTheSameModel) {
  Model other;
  // An operation that is truly active, but on another model. Its row shows that being active is
  // not enough: the operation must belong to the target state.
  auto foreign = other.BeginOperation("Foreign");
  auto operation = model_.BeginOperation("Edit");
  const std::weak_ptr<detail::ModelState> target = model_.GetState();
  ModelOperation inert(model_.GetState(), 0);
  struct Row {
    const char* name;
    const ModelOperation* operation;
    bool valid;
    bool locks;
  };
  // Each refused row breaks one condition. The second passes the same operation as the first and
  // differs only in the valid flag.
  const Row rows[] = {
      {"active", &*operation, true, true},
      {"invalid target", &*operation, false, false},
      {"other model", &*foreign, true, false},
      {"inert handle", &inert, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto locked =
        detail::LockActiveState(target, *row.operation, "copy requires the active operation for this model", row.valid);
    ASSERT_EQ(locked.has_value(), row.locks);
    if (locked) {
      EXPECT_EQ(*locked, model_.GetState());
    } else {
      EXPECT_EQ(locked.error().code, ModelError::kInvalidState);
      // The caller's message comes back unchanged whichever condition failed, so a caller cannot
      // tell the reasons apart by the error.
      EXPECT_EQ(locked.error().message, "copy requires the active operation for this model");
      EXPECT_TRUE(locked.error().entity_ids.empty());
    }
  }
  // An empty weak pointer stands for a state that is gone. It is refused even with an active
  // operation and a valid target.
  EXPECT_FALSE(detail::LockActiveState({}, *operation, "gone", true).has_value());
}

TEST_F(ModelOperationTest, AJournalChangeWithoutACategoryIsNoChange) {
  std::vector<EntityId> triangle;
  CommitEdit(model_, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  auto operation = model_.BeginOperation("Uncategorised");
  const EntityRecord& record = State().entities[triangle[0]];
  // Writes to the journal directly, past the writer, so no finished scope gives the change a
  // category. HasChanges goes by the categories and reports nothing, although the journal holds a
  // record.
  History().active->changes.records.TryEmplace(triangle[0].GetValue(), {record, std::nullopt});
  EXPECT_FALSE(operation->HasChanges());
  operation->Abort();
  EXPECT_FALSE(operation->IsActive());
}

// A journal change that no finished scope classified.
void CommitAnUnclassifiedChange() {
  // A death test matches its pattern against the standard error of the child process, so the
  // message of the failed check has to arrive there.
  LogChecksToStderr();
  Model model;
  auto operation = model.BeginOperation("Sneaky");
  const detail::MembershipKey key{7, detail::ListNumber::kVertices, 0};
  // Put into the journal by hand, since a change made through a writer would be given its category
  // when the scope finishes.
  model.GetState()->history.active->changes.memberships[key] = detail::BeforeAfter<bool>{false, true};
  (void)operation->Commit();
}

TEST(ModelOperationDeathTest, ACommitOfRecordChangesWithoutACategoryEndsTheProcess) {
  EXPECT_DEATH(CommitAnUnclassifiedChange(), "operation 'Sneaky' changed records without a category");
}

// Ends the operation while one of its writer scopes is still open: its changes would belong to no operation.
void EndWithAScopeOpen(bool commit) {
  LogChecksToStderr();
  Model model;
  auto operation = model.BeginOperation("Unfinished");
  // Finish is never called, and the writer is still alive when the operation is committed or
  // aborted below.
  MutationWriter writer(*model.GetState());
  WriteVertex(writer, {1, 2, 3});
  if (commit) {
    (void)operation->Commit();
  } else {
    operation->Abort();
  }
}

TEST(ModelOperationDeathTest, EndingAnOperationWhileAWriterScopeIsOpenEndsTheProcess) {
  // The pattern accepts any number after the file name, so moving the check within its source file
  // does not break the test, while renaming or moving that file does.
  EXPECT_DEATH(EndWithAScopeOpen(true),
               "\\[src\\\\model\\\\src\\\\ModelOperation:[0-9]+\\] operation 'Unfinished' was committed "
               "while a writer scope was open");
  EXPECT_DEATH(EndWithAScopeOpen(false), "operation 'Unfinished' was aborted while a writer scope was open");
}

}  // namespace
}  // namespace model::test
