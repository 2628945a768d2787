/*
 * Checks how a tool notices that the model changed under it between two events, and how it folds a
 * new commit into its previous undo step. A stamp captures the document's state, is matched
 * against a later context, and must be refreshed after the tool's own commit to stay valid.
 * Matching also needs a view that has caught up with the model, so the tests rebuild its queries
 * by hand after an edit.
 */
#include <gtest/gtest.h>

#include "ToolContextFixture.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/ModelOperation.h"
#include "tools/EditContextStamp.h"
#include "tools/ToolCommit.h"

namespace {

using tools::EditContextStamp;

class EditContextStampTest : public tools::test::ToolContextFixture {
 protected:
  // Draws a loose edge in one operation and commits it as the tool would.
  std::expected<model::ModelChangeSet, model::ModelError> DrawEdge(double x, bool amend, uint64_t revision) {
    // Each caller passes a different x, so an edge never falls on an earlier one. The view is left
    // stale on purpose: callers decide when it catches up.
    auto operation = model->BeginOperation("Line");
    EXPECT_TRUE(operation.has_value());
    EXPECT_TRUE(model->GetRootEntities().AddEdge(*operation, {x, 5, 0}, {x, 6, 0}, std::nullopt, {}).has_value());
    return tools::CommitToolOperation(*operation, amend, revision);
  }

  void CatchUpView() { ASSERT_TRUE(view.RebuildQueries(*model).has_value()); }
};

TEST_F(EditContextStampTest, AnEmptyStampNeedsOnlyADocumentAndACurrentView) {
  const EditContextStamp stamp;
  EXPECT_TRUE(stamp.Matches(Context()));
  EXPECT_FALSE(stamp.Matches(tools::ToolContext{view, std::nullopt}));
  ASSERT_TRUE(DrawEdge(0, false, 0).has_value());
  EXPECT_FALSE(stamp.Matches(Context())) << "the view has not caught up with the edit";
  CatchUpView();
  EXPECT_TRUE(stamp.Matches(Context()));
}

TEST_F(EditContextStampTest, ACapturedStampBreaksOnAnyOtherCommitButNotOnTheToolsOwnAfterRefresh) {
  EditContextStamp stamp;
  stamp.Capture(*Context().document);
  EXPECT_TRUE(stamp.Matches(Context()));

  ASSERT_TRUE(DrawEdge(0, false, 0).has_value());
  CatchUpView();
  EXPECT_FALSE(stamp.Matches(Context())) << "the revision moved";
  // Refresh takes over the current revision, so it belongs right after the tool's own commit.
  // After a foreign one it would hide the change.
  stamp.Refresh(*Context().document);
  EXPECT_TRUE(stamp.Matches(Context()));

  ASSERT_TRUE(model->Undo().has_value());
  CatchUpView();
  EXPECT_FALSE(stamp.Matches(Context())) << "an undo changes the revision too";
  // Clearing returns the stamp to its empty state, which is not tied to a revision and matches
  // again without a refresh.
  stamp.Clear();
  EXPECT_TRUE(stamp.Matches(Context()));
}

TEST_F(EditContextStampTest, AnAmendingCommitFoldsIntoTheToolsPreviousStep) {
  EditContextStamp stamp;
  stamp.Capture(*Context().document);
  ASSERT_TRUE(DrawEdge(0, false, stamp.Revision()).has_value());
  stamp.Refresh(*Context().document);
  const uint64_t steps = model->GetUndoCount();

  ASSERT_TRUE(DrawEdge(1, true, stamp.Revision()).has_value());
  EXPECT_EQ(model->GetUndoCount(), steps);

  // Another step in between: amending is refused with the model's message and nothing is recorded.
  ASSERT_TRUE(DrawEdge(2, false, 0).has_value());
  const auto refused = DrawEdge(3, true, stamp.Revision());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "cannot amend an intervening history change");
  // The one extra step is the edge at x = 2. The amend before it added none, and neither did the
  // refused one.
  EXPECT_EQ(model->GetUndoCount(), steps + 1);
}

}  // namespace
