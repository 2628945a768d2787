// Tests of change sets: context kinds, merging and the pending changes of a model.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "core/detail/ChangedEntityIds.h"
#include "model/ChangeReach.h"
#include "model/ModelChangeSet.h"

namespace model::test {
namespace {

// Builds change sets by hand and through committed edits, then checks what they report: kinds per
// context, revisions, changed ids and created ids. Hand-built sets fix exact inputs for lookups
// and merges, while the edits go through CommitEdit on a fresh model, so that undo, redo and the
// model's pending set can be followed too. A merge takes the earlier set as its target and the
// later one as its argument, and the tests keep to that order. An id list that is missing is a
// different answer from one that is empty.
constexpr auto kGeometry = ChangeCategory::kGeometry;
constexpr auto kAppearance = ChangeCategory::kAppearance;
constexpr auto kMetadata = ChangeCategory::kMetadata;

// Keeps the order given. The lists passed below are ascending, and the merged list is compared in
// ascending order.
std::vector<EntityId> Ids(std::initializer_list<uint64_t> values) {
  std::vector<EntityId> ids;
  for (const uint64_t value : values) ids.emplace_back(value);
  return ids;
}

// The set lists contexts 0 and 2, while the map covers 2 and 5. Context 0 is listed but has no
// kinds of its own and so takes the set-wide geometry and appearance. Context 7 is in neither and
// gets none.
TEST(ModelChangeSet, ContextsMissingFromTheMapGetTheSetWideKinds) {
  Model model;
  const ModelChangeSet changes(model.GetState(), 3, 4, false, kGeometry | kAppearance, {0, 2},
                               {{2, kAppearance}, {5, kMetadata}}, Ids({1}));
  EXPECT_EQ(changes.GetContextChangeKinds(0), kGeometry | kAppearance);
  EXPECT_EQ(changes.GetContextChangeKinds(2), kAppearance);
  EXPECT_EQ(changes.GetContextChangeKinds(5), kMetadata) << "the map may hold contexts the list lacks";
  EXPECT_EQ(changes.GetContextChangeKinds(7), ChangeCategory::kNone);
  EXPECT_TRUE(changes.IsForModel(model));
  Model other;
  EXPECT_FALSE(changes.IsForModel(other));
  // A context handle carries its model as well as its index. Both root handles stand for index 0,
  // yet the one from the other model must get no kinds.
  EXPECT_EQ(changes.GetContextChangeKinds(model.GetRootEntities()), kGeometry | kAppearance);
  EXPECT_EQ(changes.GetContextChangeKinds(other.GetRootEntities()), ChangeCategory::kNone)
      << "a context of another model with the same index";
  // The handles come from the list and not from the map: 0 and 2 are returned, and 5, which only
  // the map knows, is not.
  const std::vector<Entities> contexts = changes.GetChangedContexts();
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_EQ(contexts[1].GetContext(), 2u);
  EXPECT_EQ(changes.GetContextChangeKinds(contexts[1]), kAppearance);
}

// Steps 1 to 2 and 2 to 3 become one step from 1 to 3, and the flag is set because one of the two
// had it. Context 3 is in both sets and gets both kinds, while 0 and 1 keep the kind of the set
// they came from. Id 5 is in both lists and appears once.
TEST(ModelChangeSet, MergingUnitesKindsContextsAndIds) {
  Model model;
  ModelChangeSet earlier(model.GetState(), 1, 2, false, kGeometry, {0, 3}, {{0, kGeometry}, {3, kGeometry}},
                         Ids({1, 5}));
  const ModelChangeSet later(model.GetState(), 2, 3, true, kAppearance, {1, 3}, {{1, kAppearance}, {3, kAppearance}},
                             Ids({2, 5, 9}));
  earlier.Merge(later);
  EXPECT_EQ(earlier.GetRevisionBefore(), 1u);
  EXPECT_EQ(earlier.GetRevisionAfter(), 3u);
  EXPECT_TRUE(earlier.GetFlag());
  EXPECT_EQ(earlier.GetChangeKinds(), kGeometry | kAppearance);
  EXPECT_TRUE(std::ranges::equal(earlier.GetChangedContextIndices(), std::vector<uint64_t>{0, 1, 3}));
  EXPECT_EQ(earlier.GetContextChangeKinds(3), kGeometry | kAppearance);
  EXPECT_EQ(earlier.GetContextChangeKinds(1), kAppearance);
  EXPECT_TRUE(std::ranges::equal(*earlier.GetChangedEntityIds(), Ids({1, 2, 5, 9})));
}

// A missing list means the changed ids are not known. Once a step without a list is merged in, a
// later list such as {2} must not take its place, because it would pass for complete while leaving
// out what the middle step changed.
TEST(ModelChangeSet, AMissingIdListStaysMissing) {
  Model model;
  ModelChangeSet merged(model.GetState(), 1, 2, false, kGeometry, {}, {}, Ids({1}));
  merged.Merge(ModelChangeSet(model.GetState(), 2, 3, false, kGeometry, {}, {}, std::nullopt));
  EXPECT_FALSE(merged.GetChangedEntityIds().has_value());
  merged.Merge(ModelChangeSet(model.GetState(), 3, 4, false, kGeometry, {}, {}, Ids({2})));
  EXPECT_FALSE(merged.GetChangedEntityIds().has_value());
}

TEST(ModelChangeSet, PendingChangesSpanEveryStepSinceTheLastTake) {
  Model model;
  std::vector<EntityId> triangle;
  const ModelChangeSet first =
      CommitEdit(model, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  // Entries 0 to 2 of the triangle are its corners and 3 to 5 its edges. Hiding edge 3 also
  // reports corners 0 and 1, though their own records are not edited here.
  const ModelChangeSet second = CommitEdit(model, "Hide", [&](MutationWriter& writer) {
    writer.Edit(triangle[3]).payload.Get<detail::EdgeRecord>().hidden = true;
  });
  EXPECT_EQ(second.GetChangeKinds(), ChangeCategory::kVisibility);
  EXPECT_TRUE(
      std::ranges::equal(*second.GetChangedEntityIds(), std::vector<EntityId>{triangle[0], triangle[1], triangle[3]}));

  // One take covers both commits, from revision 0 to 2, and leaves nothing for a second take. The
  // ids equal the triangle because those of the second commit are already among the first's.
  auto pending = model.TakePendingChanges();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->GetRevisionBefore(), 0u);
  EXPECT_EQ(pending->GetRevisionAfter(), 2u);
  EXPECT_EQ(pending->GetChangeKinds(), first.GetChangeKinds() | ChangeCategory::kVisibility);
  EXPECT_EQ(pending->GetContextChangeKinds(0), first.GetChangeKinds() | ChangeCategory::kVisibility);
  EXPECT_TRUE(std::ranges::equal(*pending->GetChangedEntityIds(), triangle));
  EXPECT_FALSE(model.TakePendingChanges().has_value());

  // A commit that changed nothing is not accumulated; an undo is, as a step forward in revision.
  CommitEdit(model, "Nothing", [](MutationWriter&) {});
  EXPECT_FALSE(model.TakePendingChanges().has_value());
  ASSERT_TRUE(model.Undo().has_value());
  // The undo takes back the hiding, since the empty commit made no entry of its own. It runs from
  // revision 2 to 3, as the empty commit did not advance the revision either.
  pending = model.TakePendingChanges();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->GetRevisionBefore(), 2u);
  EXPECT_EQ(pending->GetRevisionAfter(), 3u);
  EXPECT_EQ(pending->GetChangeKinds(), ChangeCategory::kVisibility);
}

TEST(ModelChangeSet, CreatedIdsAreWhatACommitOrRedoAppended) {
  Model model;
  std::vector<EntityId> triangle;
  const ModelChangeSet drawn =
      CommitEdit(model, "Draw", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  EXPECT_TRUE(std::ranges::all_of(triangle, [&](EntityId id) { return drawn.GetCreatedEntityIds().Contains(id); }));

  // A line from an existing corner: the corner's edges are reached through it, the new end reaches nothing more.
  EntityId far_end;
  EntityId line;
  // The new line shares corner 0 with the triangle. That corner is older than the commit, so it
  // must stay outside the created range even though the commit affects it.
  const ModelChangeSet extended = CommitEdit(model, "Line", [&](MutationWriter& writer) {
    far_end = WriteVertex(writer, {5, 5, 0});
    line = WriteEdge(writer, triangle[0], far_end);
  });
  const EntityIdRange created = extended.GetCreatedEntityIds();
  EXPECT_TRUE(created.Contains(far_end));
  EXPECT_TRUE(created.Contains(line));
  EXPECT_FALSE(created.Contains(triangle[0]));
  // Corner 0 leads to its edges 3 and 5, and the new line is reached as well. Edge 4 does not
  // touch that corner and stays out.
  const ChangeReach reached = ReachedByChange(model, model.GetRootEntities(), *extended.GetChangedEntityIds(), created);
  EXPECT_EQ(reached.edges, (std::vector<EntityId>{triangle[3], triangle[5], line}));
  EXPECT_TRUE(reached.faces.empty());
  // Every id of a fresh drawing was created: only the drawn edges are reached, without a walk.
  const ChangeReach drawn_reach =
      ReachedByChange(model, model.GetRootEntities(), *drawn.GetChangedEntityIds(), drawn.GetCreatedEntityIds());
  EXPECT_EQ(drawn_reach.edges, (std::vector<EntityId>{triangle[3], triangle[4], triangle[5]}));

  // An undo creates nothing; a redo appends the same ids again.
  const auto undone = model.Undo();
  ASSERT_TRUE(undone.has_value());
  EXPECT_TRUE(undone->GetCreatedEntityIds().Empty());
  const auto redone = model.Redo();
  ASSERT_TRUE(redone.has_value());
  EXPECT_EQ(redone->GetCreatedEntityIds().begin, created.begin);
  EXPECT_EQ(redone->GetCreatedEntityIds().end, created.end);
}

TEST(ModelChangeSet, MergingKeepsOneRangeOfCreatedIds) {
  Model model;
  // Makes a one-step change set with no id runs, only a created range, so that the merges below
  // differ in nothing but that range. Revisions 1 and 2 make the two steps follow each other.
  const auto change = [&](uint64_t revision, EntityIdRange created) {
    return ModelChangeSet(model.GetState(), revision, revision + 1, false, kGeometry, {}, {},
                          std::make_shared<const detail::ChangedEntityIds>(detail::IdRuns{}, created));
  };
  struct Case {
    const char* name;
    EntityIdRange earlier;
    EntityIdRange later;
    EntityIdRange merged;
  };
  // A single range cannot describe two ranges with a gap. Joining 10 to 20 with 30 to 35 would
  // claim ids in between that neither change created, so the later range replaces the earlier. A
  // default range stands for nothing created.
  const Case cases[] = {
      {"adjoining ranges join", {10, 20}, {20, 25}, {10, 25}},
      {"with a gap the later stands", {10, 20}, {30, 35}, {30, 35}},
      {"a later change that created nothing keeps the earlier", {10, 20}, {}, {10, 20}},
      {"an earlier change that created nothing gives way", {}, {30, 35}, {30, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelChangeSet merged = change(1, c.earlier);
    merged.Merge(change(2, c.later));
    EXPECT_EQ(merged.GetCreatedEntityIds().begin, c.merged.begin);
    EXPECT_EQ(merged.GetCreatedEntityIds().end, c.merged.end);
  }
}

}  // namespace
}  // namespace model::test
