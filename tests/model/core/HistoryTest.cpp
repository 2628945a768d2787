// Tests of the undo history: trimming by count and bytes, discarded redo entries, positions, change notes.
#include <gtest/gtest.h>

#include <functional>

#include "EditTestSupport.h"
#include "core/detail/History.h"

namespace model::test {
namespace {

using detail::History;
using detail::HistoryEntry;

// The default limits are tested in megabytes: the rows below show that 250 MiB of undoable entries
// stays and 600 MiB is trimmed.
constexpr uint64_t kMiB = 1024 * 1024;

// A history of entries with the given byte sizes, positions 1, 2, ..., all undoable unless `cursor` says less.
History HistoryOf(std::vector<uint64_t> bytes, std::optional<uint64_t> cursor = std::nullopt) {
  // The cursor counts undoable entries from the front, and entries at or past it are redo entries.
  // The total covers both kinds, so it must be summed here for Trim to start from a consistent
  // history.
  History history;
  for (size_t i = 0; i < bytes.size(); ++i) {
    HistoryEntry entry;
    // Positions start at 1 because 0 is the base position of a history that has lost nothing.
    // Equal first and last positions make an entry that was never amended.
    entry.first_position = entry.position = i + 1;
    entry.bytes = bytes[i];
    history.total_bytes += bytes[i];
    history.entries.push_back(std::move(entry));
  }
  history.cursor = cursor.value_or(bytes.size());
  return history;
}

// Each row leaves the limits at their defaults and lets Trim drop entries from the front. Three
// undoable entries of 200 MiB lose the oldest one, and then the floor of two entries stops the
// trimming.
TEST(History, TrimmingByBytesKeepsAtLeastTwoUndoableEntries) {
  struct Row {
    const char* name;
    std::vector<uint64_t> bytes;
    uint64_t cursor;
    size_t remaining;
  };
  const Row rows[] = {
      {"two heavy entries stay", {200 * kMiB, 200 * kMiB}, 2, 2},
      {"a third one pushes the oldest out", {200 * kMiB, 200 * kMiB, 200 * kMiB}, 3, 2},
      {"under the limit nothing goes", {100 * kMiB, 100 * kMiB, 50 * kMiB}, 3, 3},
      {"redo entries weigh nothing", {10, 10, 400 * kMiB, 400 * kMiB}, 2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    History history = HistoryOf(row.bytes, row.cursor);
    history.Trim();
    EXPECT_EQ(history.entries.size(), row.remaining);
    // Only the oldest entries go, so the cursor moves down by as many. Positions here equal index
    // plus one, so the last removed position is also the removed count: dropping one of three
    // gives cursor 2 and base position 1.
    const size_t removed = row.bytes.size() - row.remaining;
    EXPECT_EQ(history.cursor, row.cursor - removed);
    EXPECT_EQ(history.base_position, removed);
    EXPECT_EQ(history.trimmed_through, removed);
    // The stored total still includes redo entries, though the limit ignores them. In the last row
    // it stays at 800 MiB and 20 bytes, of which just 20 bytes are undoable.
    uint64_t total = 0;
    for (const auto& entry : history.entries) total += entry.bytes;
    EXPECT_EQ(history.total_bytes, total);
  }
}

TEST(History, TrimmingCountsOnlyUndoableEntriesAndZeroMeansNoLimit) {
  // There are more entries than the default 500 and 600 MiB in total, but only two are undoable,
  // so neither limit is reached.
  History redo_heavy = HistoryOf(std::vector<uint64_t>(600, 1 * kMiB), 2);
  redo_heavy.Trim();
  EXPECT_EQ(redo_heavy.entries.size(), 600u);

  // All 700 entries are undoable, which would exceed the default count. Setting both limits to
  // zero switches both checks off.
  History unlimited = HistoryOf(std::vector<uint64_t>(700, 1 * kMiB));
  unlimited.max_entries = 0;
  unlimited.max_bytes = 0;
  unlimited.Trim();
  EXPECT_EQ(unlimited.entries.size(), 700u);

  // One-byte entries keep the byte limit out of play, so only the count of 501 forces a removal.
  History amended = HistoryOf(std::vector<uint64_t>(501, 1));
  // An amended entry spans several positions. When it goes, the base must become its last
  // position, 7, and not its first position or the number of entries removed.
  amended.entries[0].position = 7;
  amended.entries[0].amend_positions = {5, 7};
  amended.Trim();
  EXPECT_EQ(amended.entries.size(), 500u);
  EXPECT_EQ(amended.base_position, 7u);
  EXPECT_EQ(amended.trimmed_through, 7u);
}

// Every row adds one kind of content to an empty entry and compares the growth with its expected
// weight. A change to what ComputeBytes charges for an item has to be matched here. Rows that only
// reserve show that capacity is weighed, not the number of elements.
TEST(History, AnEntrysByteEstimateAddsFixedSizesPerItemAndCapacities) {
  const std::string long_text(40, 't');  // beyond the short-string buffer, so its capacity is its length
  auto text_of = [&](size_t capacity) {
    detail::TextRecord text;
    text.text.reserve(capacity);
    // The text is moved because a copy of an empty string need not keep the reserved capacity,
    // which is what the row weighs.
    return EntityRecord{EntityType::kText, false, std::move(text)};
  };
  struct Row {
    const char* name;
    std::function<void(HistoryEntry&)> add;
    uint64_t bytes;  // what the addition weighs
  };
  const Row rows[] = {
      {"per-context categories",
       [](HistoryEntry& e) {
         e.context_categories = {{0, {}}, {4, {}}};
       },
       2 * 48},
      {"changed contexts", [](HistoryEntry& e) { e.changed_contexts.reserve(3); }, 3 * 8},
      {"amend positions", [](HistoryEntry& e) { e.amend_positions.reserve(5); }, 5 * 8},
      {"created and retired contexts",
       [](HistoryEntry& e) {
         e.changes.created_contexts.reserve(2);
         e.changes.retired_contexts.reserve(1);
       },
       3 * 8},
      {"memberships",
       [](HistoryEntry& e) {
         e.changes.memberships[{1, ListNumber::kVertices, 0}] = {true, false};
         e.changes.memberships[{2, ListNumber::kEdges, 0}] = {true, false};
       },
       2 * 64},
      {"a record with a text before and none after",
       [&](HistoryEntry& e) {
         // The fixed 472 bytes cover the record's entry whether one side or both are present; the
         // text's 100 reserved bytes come on top.
         e.changes.records.TryEmplace(7, {text_of(100), std::nullopt});
       },
       472 + 100},
      {"a record with a loop of inline ids before and after",
       [](HistoryEntry& e) {
         // Three ids fit inside the loop's record, so neither side adds heap bytes to the fixed
         // size.
         const EntityRecord loop{EntityType::kLoop, false, detail::LoopRecord{std::vector<EntityId>(3), EntityId()}};
         e.changes.records.TryEmplace(8, {loop, loop});
       },
       472},
      {"a record with a loop of heap ids before and after",
       [](HistoryEntry& e) {
         // Seven ids no longer fit inline. Each side owns its own block of 7 * 8 = 56 bytes, so
         // the two add 112.
         const EntityRecord loop{EntityType::kLoop, false, detail::LoopRecord{std::vector<EntityId>(7), EntityId()}};
         e.changes.records.TryEmplace(8, {loop, loop});
       },
       472 + 2 * 7 * 8},
      {"created records held out of the model",
       [](HistoryEntry& e) {
         // Reserving four slots and filling one separates capacity from size: all four slots weigh
         // 208 each, and the one curve adds 48 bytes for its six heap ids, 880 in all.
         e.changes.created_after.reserve(4);
         e.changes.created_after.push_back({EntityType::kCurve, true, detail::CurveRecord{std::vector<EntityId>(6)}});
       },
       4 * 208 + 6 * 8},
      {"created memberships", [](HistoryEntry& e) { e.changes.created_memberships.reserve(5); }, 5 * 32},
      {"document data",
       [&](HistoryEntry& e) {
         // The key and the value before are weighed at 40 bytes each; the absent value after adds
         // nothing.
         e.changes.document_data[long_text] = {long_text, std::nullopt};
       },
       112 + 40 + 40},
      {"scenes",
       [&](HistoryEntry& e) {
         Scene scene;
         scene.name = long_text;
         scene.hidden_layers = std::vector<EntityId>(2);
         std::vector<Scene> before;
         // Three reserved slots weigh 576 bytes although one scene is stored. Its name adds 40 and
         // its two hidden layer ids 16. The vector is moved into the entry below so that this
         // capacity survives.
         before.reserve(3);
         before.push_back(scene);
         e.changes.scenes = detail::BeforeAfter<std::vector<Scene>>{std::move(before), {}};
       },
       3 * 192 + 40 + 2 * 8},
      {"a material with a texture",
       [&](HistoryEntry& e) {
         detail::MaterialRecord material;
         material.name = long_text;
         // The pixels are counted in full even though the record holds them through a shared
         // pointer.
         material.texture = std::make_shared<const ImageTexture>(ImageTexture{std::vector<uint8_t>(50), 1.0, 1.0});
         material.plugin_data[long_text] = long_text;
         e.changes.records.TryEmplace(9, {EntityRecord{EntityType::kMaterial, false, material}, std::nullopt});
       },
       472 + 40 + 50 + 40 + 40},
  };
  const uint64_t bare = HistoryEntry{}.ComputeBytes();
  // An empty string still reports its in-place capacity, which differs between standard libraries,
  // so that part is asked for and not written as a number.
  EXPECT_EQ(bare, 728 + std::string().capacity());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HistoryEntry entry;
    row.add(entry);
    EXPECT_EQ(entry.ComputeBytes(), bare + row.bytes);
  }
}

TEST(History, The501stCommitDropsTheOldestEntry) {
  Model model;
  for (int i = 0; i < 501; ++i) {
    // Each call commits one entry, giving positions 1 to 501. The last one takes the count past
    // 500, so position 1 is trimmed and the line begins at 2.
    CommitEdit(model, "Point", [&](MutationWriter& writer) { WriteVertex(writer, {double(i), 0, 0}); });
  }
  const History& history = model.GetState()->history;
  EXPECT_EQ(history.entries.size(), 500u);
  EXPECT_EQ(model.GetUndoCount(), 500u);
  EXPECT_EQ(history.base_position, 1u);
  EXPECT_EQ(history.entries.front().first_position, 2u);
  EXPECT_TRUE(model.IsHistoryPositionApplied(501));
  EXPECT_TRUE(model.IsHistoryPositionApplied(1)) << "a trimmed position is still on the line";
}

TEST(History, CommitsTrimByBytesDownToTwoUndoableEntries) {
  Model model;
  // The reference is mutable so that the limit is in force before the first commit.
  History& history = model.GetState()->history;
  history.max_bytes = 1;  // every entry weighs more
  for (int i = 0; i < 5; ++i) {
    CommitEdit(model, "Point", [&](MutationWriter& writer) { WriteVertex(writer, {double(i), 0, 0}); });
  }
  // From the third commit on, each one pushes out the oldest entry. Positions 4 and 5 remain, and
  // 3 becomes the base.
  ASSERT_EQ(history.entries.size(), 2u);
  EXPECT_EQ(history.cursor, 2u);
  EXPECT_EQ(history.base_position, 3u);
  EXPECT_EQ(history.trimmed_through, 3u);
  EXPECT_EQ(history.total_bytes, history.entries[0].bytes + history.entries[1].bytes);
  EXPECT_TRUE(model.Undo().has_value());
  EXPECT_TRUE(model.Undo().has_value());
  // With both entries undone nothing is left to undo, and the failed call leaves the position at
  // the base, 3, not at 0.
  EXPECT_FALSE(model.Undo().has_value());
  EXPECT_EQ(model.GetHistoryPosition(), 3u);
}

TEST(History, DiscardingRedoEntriesRecordsTheirPositions) {
  Model model;
  for (int i = 0; i < 5; ++i) {
    CommitEdit(model, "Point", [&](MutationWriter& writer) { WriteVertex(writer, {double(i), 0, 0}); });
  }
  const History& history = model.GetState()->history;
  // These weights are taken before the undos, since undoing makes the same two entries heavier.
  const uint64_t discarded_bytes = history.entries[3].bytes + history.entries[4].bytes;
  ASSERT_TRUE(model.Undo().has_value());
  ASSERT_TRUE(model.Undo().has_value());
  // Undone entries still count in the total, so the commit below must subtract their present
  // weight, not their committed one.
  const uint64_t total_before = history.total_bytes;
  const uint64_t redo_bytes = history.entries[3].bytes + history.entries[4].bytes;
  ASSERT_GT(redo_bytes, discarded_bytes) << "undone entries hold their created records";

  // The cursor stands at 3, so this commit first drops the entries at positions 4 and 5 and then
  // takes index 3 itself.
  CommitEdit(model, "Branch", [&](MutationWriter& writer) { WriteVertex(writer, {9, 9, 9}); });
  ASSERT_EQ(history.entries.size(), 4u);
  EXPECT_EQ(history.cursor, 4u);
  EXPECT_EQ(history.entries[3].name, "Branch");
  EXPECT_EQ(history.total_bytes, total_before - redo_bytes + history.entries[3].bytes);
  ASSERT_EQ(history.discarded_ranges.size(), 1u);
  EXPECT_EQ(history.discarded_ranges[0].first, 4u);
  EXPECT_EQ(history.discarded_ranges[0].last, 5u);

  // Positions of the discarded branch are no longer current; those of the kept line are.
  EXPECT_TRUE(model.IsHistoryPositionApplied(3));
  // The new entry gets a fresh position and does not reuse 4 or 5; otherwise a discarded position
  // would read as applied again.
  EXPECT_FALSE(model.IsHistoryPositionApplied(4));
  EXPECT_FALSE(model.IsHistoryPositionApplied(5));
  EXPECT_TRUE(model.IsHistoryPositionApplied(model.GetHistoryPosition()));
  EXPECT_FALSE(model.IsHistoryPositionApplied(0));

  // A later discard from an earlier point absorbs the range.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(model.Undo().has_value());
  // Three undos leave only the first entry applied. The commit discards from position 2 on, which
  // takes in the earlier range starting at 4, so one range remains.
  CommitEdit(model, "Earlier branch", [&](MutationWriter& writer) { WriteVertex(writer, {8, 8, 8}); });
  ASSERT_EQ(history.discarded_ranges.size(), 1u);
  EXPECT_EQ(history.discarded_ranges[0].first, 2u);
}

TEST(History, UndoingACreationMovesItsRecordsIntoTheEntrysBytes) {
  Model model;
  // All twenty triangles go into one commit, so the history has a single entry whose bytes are the
  // whole total.
  CommitEdit(model, "Triangles", [&](MutationWriter& writer) {
    for (int i = 0; i < 20; ++i) WriteTriangle(writer, 0, i);
  });
  const History& history = model.GetState()->history;
  const uint64_t committed = history.total_bytes;
  ASSERT_TRUE(model.Undo().has_value());
  // While the edit is applied its created records live in the model. Undo hands them to the entry,
  // and redo gives them back, so the weight must return to exactly the committed figure.
  EXPECT_GT(history.total_bytes, committed);
  EXPECT_EQ(history.total_bytes, history.entries[0].ComputeBytes());
  // This counter covers undoable entries only, unlike the total, which still holds the undone one.
  EXPECT_EQ(model.GetUndoHistoryBytes(), 0u);
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(history.total_bytes, committed);
  EXPECT_EQ(history.total_bytes, history.entries[0].ComputeBytes());
  EXPECT_EQ(model.GetUndoHistoryBytes(), history.total_bytes);
}

// The categories say whether the context's bounds are redone; which entities are redone, the changed records say.
TEST(History, NotingCategoriesMarksWhatTheRebuildMustRedo) {
  struct Row {
    ChangeCategory categories;
    bool bounds_dirty;
  };
  const Row rows[] = {
      {ChangeCategory::kContents, true},    {ChangeCategory::kTopology, true},    {ChangeCategory::kGeometry, true},
      {ChangeCategory::kAppearance, false}, {ChangeCategory::kVisibility, false}, {ChangeCategory::kMetadata, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.categories));
    Model model;
    // Refreshing first means that a dirty flag found below comes from the note and not from the
    // new model.
    model.RefreshDerivedData();
    auto operation = model.BeginOperation("Note");
    detail::ModelState& state = *model.GetState();
    state.NoteContextChange(operation->GetToken(), 0, row.categories);
    EXPECT_EQ(state.context_derived[0].bounds_dirty, row.bounds_dirty);
    // No category marks the elements as dirty, not even contents or topology.
    EXPECT_FALSE(state.context_derived[0].elements_dirty);
    EXPECT_EQ(state.history.active->categories, row.categories);
    EXPECT_EQ(state.history.active->context_categories.at(0), row.categories);
    EXPECT_EQ(state.history.active->changed_contexts, std::vector<uint64_t>{0});
    EXPECT_TRUE(operation->HasChanges());

    const uint64_t token = operation->GetToken();
    operation->Abort();
    // A second operation is opened so that there is an active one to which the old token's note
    // could wrongly be added.
    auto next = model.BeginOperation("Next");
    state.NoteContextChange(token, 0, ChangeCategory::kMetadata);  // an ended operation's token is ignored
    EXPECT_FALSE(next->HasChanges());
  }
}

}  // namespace
}  // namespace model::test
