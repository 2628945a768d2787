// Tests of change sets: context kinds, merging and the pending changes of a model.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "model/ModelChangeSet.h"

namespace model::test {
namespace {

constexpr auto kGeometry = ChangeCategory::kGeometry;
constexpr auto kAppearance = ChangeCategory::kAppearance;
constexpr auto kMetadata = ChangeCategory::kMetadata;

std::vector<EntityId> Ids(std::initializer_list<uint64_t> values) {
  std::vector<EntityId> ids;
  for (const uint64_t value : values) ids.emplace_back(value);
  return ids;
}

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
  EXPECT_EQ(changes.GetContextChangeKinds(model.GetRootEntities()), kGeometry | kAppearance);
  EXPECT_EQ(changes.GetContextChangeKinds(other.GetRootEntities()), ChangeCategory::kNone)
      << "a context of another model with the same index";
  const std::vector<Entities> contexts = changes.GetChangedContexts();
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_EQ(contexts[1].GetContext(), 2u);
  EXPECT_EQ(changes.GetContextChangeKinds(contexts[1]), kAppearance);
}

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
  const ModelChangeSet second = CommitEdit(model, "Hide", [&](MutationWriter& writer) {
    writer.Edit(triangle[3]).payload.Get<detail::EdgeRecord>().hidden = true;
  });
  EXPECT_EQ(second.GetChangeKinds(), ChangeCategory::kVisibility);
  EXPECT_TRUE(
      std::ranges::equal(*second.GetChangedEntityIds(), std::vector<EntityId>{triangle[0], triangle[1], triangle[3]}));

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
  pending = model.TakePendingChanges();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->GetRevisionBefore(), 2u);
  EXPECT_EQ(pending->GetRevisionAfter(), 3u);
  EXPECT_EQ(pending->GetChangeKinds(), ChangeCategory::kVisibility);
}

}  // namespace
}  // namespace model::test
