// Tests of the change journal: nesting, touched ids, replay of settings and plugin data, invariant checks.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "core/detail/History.h"
#include "core/detail/Journal.h"

namespace model::test {
namespace {

using detail::BeforeAfter;
using detail::Journal;
using detail::MembershipKey;

// Checks the journal that lets an edit be undone, redone or folded into an enclosing edit. The
// first tests fill journals and image containers by hand and pass a child journal to Nest, where
// the parent's before-images must win. The later ones let CommitEdit produce the journal and
// replay it through Undo and Redo, comparing snapshots taken around each step. The functions near
// the end break a journal's rules on purpose and run only inside a death test.
EntityRecord VertexAt(double x) {
  return {EntityType::kVertex, false, detail::VertexRecord{{x, 0, 0}}};
}

TEST(Journal, RecordImagesWalkInIdOrderWhateverTheOrderTheyCameIn) {
  detail::RecordImages images;
  // Each image's x equals its id, so a lookup that lands on the wrong entry shows up as a wrong
  // position.
  for (const uint64_t id : {7, 3, 9, 1}) images.TryEmplace(id, {VertexAt(static_cast<double>(id)), std::nullopt});
  images.TryEmplace(3, {VertexAt(30), std::nullopt});  // the first image stays
  // Emplacing an id that is present, here without an image, must hand back the stored entry and
  // leave its before-image alone.
  const auto [again, added] = images.TryEmplace(9);
  EXPECT_FALSE(added);
  EXPECT_EQ(again->before, VertexAt(9));

  std::vector<uint64_t> walked;
  for (const auto& [id, entry] : images) walked.push_back(id);
  EXPECT_EQ(walked, (std::vector<uint64_t>{1, 3, 7, 9}));
  // Found again after the walk reordered them, and one added after the walk joins in order.
  EXPECT_EQ(images.At(3).before, VertexAt(3));
  images.TryEmplace(5, {VertexAt(5), std::nullopt});
  // Takes the first and a middle entry out of 1, 3, 5, 7, 9. The ones that stay shift, so the
  // lookups by id below also check that the index followed them.
  images.EraseIf([](const detail::RecordImages::Entry& entry) { return entry.first == 7 || entry.first == 1; });
  walked.clear();
  for (const auto& [id, entry] : images) walked.push_back(id);
  EXPECT_EQ(walked, (std::vector<uint64_t>{3, 5, 9}));
  EXPECT_FALSE(images.Contains(7));
  EXPECT_EQ(images.At(9).before, VertexAt(9));
  EXPECT_EQ(images.Size(), 3u);
}

TEST(Journal, LargeRecordImagesKeepTheirEntriesWhileOthersTakeAndDropMemory) {
  // Each count fills arrays past a region, growing through several sizes; two images fill side by side, so memory
  // one drops may go to the other but never to both.
  for (const uint64_t count : {20000u, 70000u, 30000u}) {
    SCOPED_TRACE(count);
    detail::RecordImages even;
    detail::RecordImages odd;
    for (uint64_t i = 0; i < count; ++i) {
      // Even ids hold positive positions and odd ids negative ones. If both containers were given
      // the same memory, a write to one would show up in the other as a value of the wrong sign.
      even.TryEmplace(2 * i, {VertexAt(static_cast<double>(i)), std::nullopt});
      odd.TryEmplace(2 * i + 1, {VertexAt(-static_cast<double>(i)), std::nullopt});
    }
    ASSERT_EQ(even.Size(), count);
    ASSERT_EQ(odd.Size(), count);
    // Reads back only after both containers have finished growing, so damage done by a late growth
    // to an early entry is seen too.
    for (uint64_t i = 0; i < count; ++i) {
      ASSERT_EQ(even.At(2 * i).before, VertexAt(static_cast<double>(i)));
      ASSERT_EQ(odd.At(2 * i + 1).before, VertexAt(-static_cast<double>(i)));
    }
  }
}

TEST(Journal, NestingKeepsTheParentsStartAndDropsWhatTheParentCreated) {
  Journal parent;
  // Created ids form a half-open range: after 10 and 11 it runs from 10 to 12, and a nested child
  // may only continue from there.
  parent.NoteCreated(10);
  parent.NoteCreated(11);
  parent.records.TryEmplace(3, {VertexAt(1), std::nullopt});
  // The key names the entity first and the context last. The pair says that entity 4 was in the
  // list at the start and is not now.
  parent.memberships[MembershipKey{4, ListNumber::kVertices, 0}] = BeforeAfter<bool>{true, false};
  parent.created_memberships.push_back({0, ListNumber::kVertices, 10, true});
  units::UnitSettings inches;
  inches.lengthUnit = 0;
  parent.units = BeforeAfter<units::UnitSettings>{inches, {}};
  parent.document_data["p"] = {std::string("parent"), std::nullopt};

  Journal child;
  // Follows the parent's last id, 11, as Nest demands of a child's creations.
  child.NoteCreated(12);
  child.records.TryEmplace(3, {VertexAt(2), std::nullopt});   // the parent's image wins
  child.records.TryEmplace(10, {VertexAt(3), std::nullopt});  // the parent created it: dropped
  child.records.TryEmplace(5, {VertexAt(4), std::nullopt});
  // The parent went from true to false and the child from false to true. Joined, that is true to
  // true, no change at all, so the entry must vanish instead of staying as a no-op.
  child.memberships[MembershipKey{4, ListNumber::kVertices, 0}] = BeforeAfter<bool>{false, true};  // back to start
  // Entity 11 did not exist when the parent started, so there is no earlier membership to restore.
  // Nest moves this into created_memberships, which leaves the parent's map empty.
  child.memberships[MembershipKey{11, ListNumber::kVertices, 0}] = BeforeAfter<bool>{false, true};
  child.created_memberships.push_back({0, ListNumber::kVertices, 12, true});
  child.units = BeforeAfter<units::UnitSettings>{units::UnitSettings{}, {}};
  // The parent has no sun entry, so the child's is taken over, unlike the units, where the parent
  // already holds a start value.
  child.sun = BeforeAfter<SunSettings>{};
  child.document_data["p"] = {std::string("child"), std::nullopt};
  // An empty before-value means the key was absent at the start. The entry still has to reach the
  // parent, or undo would not know to remove the key.
  child.document_data["q"] = {std::nullopt, std::nullopt};
  child.created_contexts = {2};

  parent.Nest(std::move(child));
  // Entities 3 and 5 remain. Entity 10 is gone because undoing the parent deletes it anyway, so
  // its image would have no use.
  EXPECT_EQ(parent.records.Size(), 2u);
  EXPECT_EQ(parent.records.At(3).before, VertexAt(1));
  EXPECT_EQ(parent.records.At(5).before, VertexAt(4));
  EXPECT_TRUE(parent.memberships.empty());
  const std::vector<detail::CreatedMembership> created(parent.created_memberships.begin(),
                                                       parent.created_memberships.end());
  ASSERT_EQ(created.size(), 3u);
  // The parent's own element, then the child's change of an id the parent created, then the child's elements.
  EXPECT_EQ(created[0].id, 10u);
  EXPECT_EQ(created[1].id, 11u);
  EXPECT_TRUE(created[1].inserted);
  EXPECT_EQ(created[2].id, 12u);
  EXPECT_EQ(parent.created_begin, 10u);
  // The end is one past the last created id: the parent's 10 and 11 joined with the child's 12
  // give the range from 10 to 13.
  EXPECT_EQ(parent.created_end, 13u);
  EXPECT_EQ(parent.units->before, inches);
  EXPECT_TRUE(parent.sun.has_value());
  EXPECT_EQ(parent.document_data.at("p").before, "parent");
  EXPECT_TRUE(parent.document_data.contains("q"));
  EXPECT_EQ(parent.created_contexts, std::vector<uint64_t>{2});
}

TEST(Journal, AnEmptyParentTakesTheChildWhole) {
  Journal parent;
  Journal child;
  child.records.TryEmplace(1, {VertexAt(1), std::nullopt});
  // With no parent entry to join with, this change has to arrive as it is, together with the
  // record image.
  child.memberships[MembershipKey{1, ListNumber::kVertices, 0}] = BeforeAfter<bool>{true, false};
  parent.Nest(std::move(child));
  EXPECT_EQ(parent.records.Size(), 1u);
  EXPECT_EQ(parent.memberships.size(), 1u);
  EXPECT_FALSE(parent.IsEmpty());
  EXPECT_TRUE(Journal{}.IsEmpty());
}

// A position saved alone and a whole record of the same vertex meet in either journal: the journal keeps one entry
// per id, and its before-image is the vertex as the parent started, whichever side saved what.
TEST(Journal, NestingJoinsPositionImagesAndWholeRecordsOfOneVertex) {
  Journal parent;
  parent.NoteCreated(20);
  parent.positions.TryEmplace(1, {1, 0, 0});                  // the child saves the whole record next
  parent.positions.TryEmplace(2, {2, 0, 0});                  // the child moves it again
  parent.records.TryEmplace(3, {VertexAt(3), std::nullopt});  // the child moves it
  parent.positions.TryEmplace(4, {4, 0, 0});                  // the child leaves it

  Journal child;
  // The child saw the vertex at x = 10, after the parent had moved it from 1. Its saved record is
  // therefore right except for the position, which Nest must take from the parent's position
  // image.
  EntityRecord edited = VertexAt(10);
  child.records.TryEmplace(1, {edited, std::nullopt});
  child.positions.TryEmplace(2, {11, 0, 0});
  child.positions.TryEmplace(3, {12, 0, 0});
  child.positions.TryEmplace(5, {13, 0, 0});   // new to the parent
  child.positions.TryEmplace(20, {14, 0, 0});  // the parent created it: dropped

  parent.Nest(std::move(child));
  // Entity 1 leaves the positions when its whole record comes in, and entity 3 never enters them,
  // since the parent's record already contains the position.
  EXPECT_EQ(parent.records.Size(), 2u);
  EXPECT_EQ(parent.records.At(1).before, VertexAt(1)) << "the child's record at the parent's starting position";
  EXPECT_EQ(parent.records.At(3).before, VertexAt(3));
  std::vector<std::pair<uint64_t, double>> positions;
  for (const detail::PositionImages::Entry& entry : parent.positions) positions.emplace_back(entry.id, entry.before.x);
  // Entity 2 keeps the parent's 2 over the child's 11, entity 4 is untouched, and entity 5 brings
  // its 13 along. Entity 20 is missing because the parent created it.
  EXPECT_EQ(positions, (std::vector<std::pair<uint64_t, double>>{{2, 2}, {4, 4}, {5, 13}}));
  EXPECT_FALSE(parent.IsEmpty());

  Journal empty;
  Journal moved;
  moved.positions.TryEmplace(7, {7, 0, 0});
  empty.Nest(std::move(moved));
  EXPECT_EQ(empty.positions.Size(), 1u) << "an empty parent takes the child's positions whole";
}

// Moving a vertex saves its position alone; a later whole edit in the same scope turns that into the record as
// it was, so undo and redo give back each record exactly, and a move back to the start leaves nothing to undo.
TEST(Journal, APositionEditThenAWholeEditUndoesToTheRecordAsItWas) {
  Model model;
  std::vector<EntityId> triangle;
  CommitEdit(model, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  const StateSnapshot drawn = Snapshot(*model.GetState());
  CommitEdit(model, "Move", [&](MutationWriter& writer) {
    writer.EditPosition(triangle[0]).x += 5;
    writer.EditPosition(triangle[1]).y += 5;
    // By now x has already moved by 5. The record saved here must carry the x from before that
    // move, or undo would bring back a vertex that is still shifted.
    writer.Edit(triangle[0]).payload.Get<detail::VertexRecord>().position.z = 2;
    writer.EditPosition(triangle[2]).z += 1;
    writer.EditPosition(triangle[2]).z -= 1;
  });
  // The commit leaves vertex 0 of the triangle as a whole record and vertex 1 as a position.
  // Vertex 2 went up by 1 and down by 1, so it has no entry in either.
  const detail::Journal& journal = model.GetState()->history.entries.back().changes;
  EXPECT_EQ(journal.records.Size(), 1u);
  EXPECT_EQ(journal.positions.Size(), 1u) << "the vertex moved back is not kept";
  const StateSnapshot moved = Snapshot(*model.GetState());
  ASSERT_TRUE(model.Undo().has_value());
  ExpectSameModelAs(Snapshot(*model.GetState()), drawn);
  ASSERT_TRUE(model.Redo().has_value());
  ExpectSameModelAs(Snapshot(*model.GetState()), moved);
}

TEST(Journal, TouchedIdsIncludeTheEndsOfEdgesHeldOutOfTheModel) {
  Model model;
  std::vector<EntityId> triangle;
  CommitEdit(model, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  CommitEdit(model, "Edge", [&](MutationWriter& writer) {
    WriteEdge(writer, triangle[0], triangle[2]);
    // Changes a membership without touching the record, which is how the vertex that is no end of
    // the new edge gets into the touched ids.
    writer.SetMember(0, ListNumber::kVertices, triangle[1], false);
  });
  // The new edge has id 6, right after the triangle's own records. The comparison is by order too,
  // so the ids must come out ascending.
  const std::vector<EntityId> expected{triangle[0], triangle[1], triangle[2], EntityId(6)};
  // Undo takes the edge out of the store, where its ends could no longer be looked up, so the
  // result has to name both of them itself.
  const auto undone = model.Undo();
  ASSERT_TRUE(undone.has_value());
  ASSERT_TRUE(undone->GetChangedEntityIds().has_value());
  EXPECT_TRUE(std::ranges::equal(*undone->GetChangedEntityIds(), expected));
  // Back in the store, the created edge is listed by id only.
  const auto redone = model.Redo();
  ASSERT_TRUE(redone.has_value());
  EXPECT_TRUE(std::ranges::equal(*redone->GetChangedEntityIds(), std::vector<EntityId>{triangle[1], EntityId(6)}));
}

TEST(Journal, AnEditThenADeletionUndoesToTheLiveRecordAndRedoesToTheReleasedOne) {
  Model model;
  std::vector<EntityId> triangle;
  CommitEdit(model, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  // A copy, because the commit below changes the stored record.
  const EntityRecord drawn = model.GetState()->entities[triangle[3]];
  CommitEdit(model, "Edit and erase", [&](MutationWriter& writer) {
    // Edit and deletion share one scope, so the journal keeps a single before-image, the one from
    // before the edit. Undo must not return an edge that is hidden.
    writer.Edit(triangle[3]).payload.Get<detail::EdgeRecord>().hidden = true;
    writer.Delete(triangle[3]);
  });
  // A released record keeps its type and its deleted flag but holds no payload.
  const EntityRecord erased{EntityType::kEdge, true, detail::EmptyPayload{}};
  const detail::ModelState& state = *model.GetState();
  EXPECT_EQ(state.entities[triangle[3]], erased) << "the commit released the payload";
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(state.entities[triangle[3]], drawn);
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.entities[triangle[3]], erased);
}

// The creation starts and ends inside chunks and covers two whole chunks between them.
TEST(Journal, UndoAndRedoOfALargeCreationMoveItsWholeChunks) {
  Model model;
  CommitEdit(model, "Start", [](MutationWriter& writer) {
    // Fills ids 0 to 99, so that the large creation starts at id 100, part way into a chunk.
    for (int i = 0; i < 100; ++i) WriteVertex(writer, {0, 0, 0});
  });
  const StateSnapshot before = Snapshot(*model.GetState());
  CommitEdit(model, "Many", [](MutationWriter& writer) {
    EntityId previous = WriteVertex(writer, {0, 0, 0});
    for (int i = 1; i < 1500; ++i) {
      const EntityId vertex = WriteVertex(writer, {double(i), 0, 0});
      WriteEdge(writer, previous, vertex);
      previous = vertex;
    }
  });
  const detail::ModelState& state = *model.GetState();
  const StateSnapshot after = Snapshot(state);
  // 100 vertices from the first commit, then 1500 vertices and 1499 edges joining them: 100 + 2999
  // = 3099.
  ASSERT_EQ(state.entities.Count(), 3099u);

  ASSERT_TRUE(model.Undo().has_value());
  // Whole chunks of created records are detached on undo and not copied one by one. Redo puts them
  // back, which brings the count to 0 again.
  EXPECT_EQ(state.entities.DetachedChunkCount(), 2u);
  const StateSnapshot undone = Snapshot(state);
  EXPECT_EQ(FirstDifference(undone, after), "record 100");
  for (size_t id = 0; id < after.records.size(); ++id) {
    // Ids below 100 must match the state before the creation. From 100 on, the slots still exist,
    // but as deleted records with only their type left.
    const EntityRecord& expected = id < before.records.size()
                                       ? before.records[id]
                                       : EntityRecord{after.records[id].type, true, detail::EmptyPayload{}};
    ASSERT_EQ(undone.records[id], expected) << id;
  }
  EXPECT_EQ(undone.contexts, before.contexts);

  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.entities.DetachedChunkCount(), 0u);
  EXPECT_EQ(FirstDifference(Snapshot(state), after), "");
  // Undone again and then discarded by the next commit, the creation stays deleted and released.
  ASSERT_TRUE(model.Undo().has_value());
  CommitEdit(model, "Other", [](MutationWriter& writer) { WriteVertex(writer, {5, 5, 5}); });
  // The new commit dropped the undone entry, so nothing is left to redo and the cursor stands at
  // the end.
  EXPECT_EQ(state.history.cursor, state.history.entries.size());
  EXPECT_EQ(state.entities[EntityId{2000}], (EntityRecord{after.records[2000].type, true, detail::EmptyPayload{}}));
}

TEST(Journal, ReplayingAnEmptyJournalLeavesTheEditStamp) {
  Model model;
  detail::ModelState& state = *model.GetState();
  Journal journal;
  // Replays once forward and once backward; with nothing in the journal, neither direction may
  // count as an edit.
  detail::ReplayJournal(state, journal, true, true, true);
  detail::ReplayJournal(state, journal, false, true, true);
  EXPECT_EQ(state.edit_stamp, 0u);
  EXPECT_EQ(state.context_derived.size(), 1u) << "the finalizing rebuild still ran";
}

TEST(Journal, ADocumentDataReplayKeepsTheTally) {
  Model model;
  CommitEdit(model, "Store", [](MutationWriter& writer) { writer.SetPluginData("plugin", "0123456789"); });
  CommitEdit(model, "Shrink", [](MutationWriter& writer) { writer.SetPluginData("plugin", "01"); });
  const detail::ModelState& state = *model.GetState();
  // The tally follows the current value, so shrinking from 10 bytes to 2 leaves 2 and not the sum,
  // 12.
  EXPECT_EQ(state.plugin_data_tally.at("plugin"), 2u);
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(state.plugin_data_tally.at("plugin"), 10u);
  ASSERT_TRUE(model.Undo().has_value());
  // Undoing the first store removes the key altogether; an entry of 0 bytes must not stay behind.
  EXPECT_FALSE(state.plugin_data_tally.contains("plugin"));
  EXPECT_FALSE(state.document_data.contains("plugin"));
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(state.document_data.at("plugin"), "0123456789");
}

void NoteTheSameIdTwice() {
  // A death test matches its pattern against stderr, so the check's message has to be sent there
  // before it fires.
  LogChecksToStderr();
  Journal journal;
  journal.NoteCreated(5);
  journal.NoteCreated(5);
}

void NestCreationsOutOfOrder() {
  LogChecksToStderr();
  Journal parent;
  parent.NoteCreated(5);
  Journal child;
  // Id 3 lies before the parent's 5, so the two creations cannot be joined into one ascending
  // range.
  child.NoteCreated(3);
  parent.Nest(std::move(child));
}

void ReplayWithMissingRecords(bool forward) {
  LogChecksToStderr();
  Model model;
  CommitEdit(model, "Point", [](MutationWriter& writer) { WriteVertex(writer, {0, 0, 0}); });
  Journal& journal = model.GetState()->history.entries.back().changes;
  // Just after a commit the created records are in the model and not in the journal, which already
  // breaks a forward replay. For the backward case, a record put into the journal makes it look as
  // if the creation had been undone before.
  if (!forward) journal.created_after.push_back(VertexAt(0));
  detail::ReplayJournal(*model.GetState(), journal, forward, false, false);
}

TEST(JournalDeathTest, BrokenCreationRangesEndTheProcess) {
  // Each call runs in a child process, so the abort does not end the test run. The pattern leaves
  // the line number open, so edits to the checked source do not break it.
  EXPECT_DEATH(NoteTheSameIdTwice(),
               "\\[src\\\\model\\\\src\\\\History:[0-9]+\\] entity 5 was appended before the journal's last");
  EXPECT_DEATH(NestCreationsOutOfOrder(), "a nested journal's creations must follow its parent's");
  EXPECT_DEATH(ReplayWithMissingRecords(true), "replaying creations forward needs their records in the journal");
  EXPECT_DEATH(ReplayWithMissingRecords(false), "replaying creations backward needs their records in the model");
}

}  // namespace
}  // namespace model::test
