/*
 * Checks how RunEdit combines an edit's result with the host's synchronisation, which actions are
 * refused, and what a reset of the action state forgets. RunEdit is called directly with a
 * recording host and a table of results. The other tests go through the handler fixture, whose
 * model, selection, host and outcome they share, and compare these after the action to catch side
 * effects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/actions/ActionState.h"

namespace application::test {
namespace {

// The two errors differ in code and message, so comparing results shows which of them RunEdit
// passed on.
const document::DocumentError kEditError = Error(5, "edit failed");
const document::DocumentError kSyncError = Error(3, "scene failed");

TEST(RunEditTest, SynchronisationFailureWinsAndARecordedSuccessMarksTheOutcome) {
  struct Case {
    std::string name;
    document::TaskResult edit;
    document::TaskResult sync;
    bool record_change;
    document::TaskResult expected;
    bool marked;
  };
  // The marks follow the edit, not the returned result: a failed synchronisation after a recorded
  // success returns kSyncError yet still marks the outcome, since the model has changed by then.
  const std::vector<Case> cases = {
      {"success recorded", {}, {}, true, {}, true},
      {"success not recorded", {}, {}, false, {}, false},
      {"edit error", std::unexpected(kEditError), {}, true, std::unexpected(kEditError), false},
      {"sync error after success", {}, std::unexpected(kSyncError), true, std::unexpected(kSyncError), true},
      {"sync error drops edit error", std::unexpected(kEditError), std::unexpected(kSyncError), true,
       std::unexpected(kSyncError), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEditHost host;
    host.sync_result = c.sync;
    InputOutcome outcome;
    EXPECT_EQ(RunEdit(host, outcome, c.edit, c.record_change), c.expected);
    // Expected for failed edits too: the scene is synchronised exactly once whatever the edit
    // returned.
    EXPECT_EQ(host.synchronizations, 1);
    EXPECT_EQ(outcome.changed, c.marked);
    EXPECT_EQ(outcome.model_changed, c.marked);
  }
}

using ActionStateTest = HandlerTest;

TEST_F(ActionStateTest, ArmsWithoutAHandlerHereAreRefusedWithoutTouchingAnything) {
  struct Case {
    std::string name;
    SessionAction action;
    document::DocumentError error;
  };
  const document::DocumentError session_only = Error(0, "The session carries out this action");
  const std::vector<Case> cases = {
      {"scene", AddSceneAction{}, session_only},
      {"sun", SetSunAction{}, session_only},
      {"new document", NewDocumentAction{}, session_only},
      {"select tool", SelectToolAction{}, session_only},
      {"leave context", LeaveContextAction{}, session_only},
      {"dismiss menu", DismissContextMenuAction{}, session_only},
  };
  // One selected element and the current revision give the checks after the loop something to
  // lose; an empty selection could not show that a refused action cleared it.
  Select({scene.a});
  const uint64_t revision = Model().GetRevision();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.action), std::unexpected(c.error));
  }
  EXPECT_EQ(Model().GetRevision(), revision);
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_EQ(host.synchronizations, 0);
  EXPECT_EQ(outcome, InputOutcome{});
  EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(ActionStateTest, ResetDropsClipboardProposalAndPaintMaterialButKeepsThePaintColour) {
  Select({scene.a});
  // Copying needs the selection made above, and fills the clipboard so that finding it empty after
  // Reset() means something.
  Do(CopyAction{});
  state.pending_component_name = "Part";
  {
    // The material has to be created within an open operation and committed; the block ends the
    // operation's lifetime before the reset.
    auto operation = Model().BeginOperation("Material");
    ASSERT_TRUE(operation.has_value());
    state.paint.SetMaterial(Model().CreateMaterial(*operation, "Red", {1, 0, 0, 1}, std::nullopt).value(),
                            std::nullopt);
    ASSERT_TRUE(operation->Commit().has_value());
  }
  state.Reset();
  EXPECT_FALSE(state.HasClipboard());
  EXPECT_FALSE(state.pending_component_name.has_value());
  EXPECT_FALSE(state.paint.GetMaterial().has_value());
  // This is the colour the material was created with, so it outlives the material that Reset()
  // drops from the paint state.
  EXPECT_EQ(state.paint.GetColor(), (model::Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace application::test
