/*
 * Runs undo, redo and unit changes through ActionState and checks both the model and what the
 * recording host was asked to do. Successful steps cancel the active tool with the history reason,
 * while refused or empty requests must leave tool and history untouched. StepHistory is also
 * called directly, because its messages name the direction and those of the actions do not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/HistoryEdits.h"

namespace application::test {
namespace {

using HistoryHandlersTest = HandlerTest;

TEST_F(HistoryHandlersTest, StepsWithoutHistoryFailBeforeCancellingAnything) {
  // The fixture's model already holds a committed operation, so a fresh one is needed to have
  // nothing to undo.
  model::Model empty;
  const model::InstancePath root = *model::InstancePath::Root(empty);
  OpenDocumentState fresh(std::move(empty), root, {});
  ActionContext context{fresh, outcome, tools::ToolKind::kSelect};
  for (const SessionAction& action : {SessionAction(UndoAction{}), SessionAction(RedoAction{})}) {
    EXPECT_EQ(state.Apply(action, context, host),
              std::unexpected(Error(5, "There is no model operation in that history direction")));
  }
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_EQ(host.synchronizations, 0);
}

TEST_F(HistoryHandlersTest, UndoAndRedoStepTheNamedOperationAndLeaveTheOutcomeAlone) {
  Select({scene.a});
  Do(HideSelectionAction{});
  // Drops the cancellations caused by hiding, so the list below holds those of undo and redo. The
  // synchronization count is not reset.
  host.cancels.clear();

  Do(UndoAction{});
  EXPECT_FALSE(scene.a.IsHidden());
  EXPECT_EQ(Model().GetRedoName(), "Hide");
  Do(RedoAction{});
  EXPECT_TRUE(scene.a.IsHidden());
  EXPECT_EQ(Model().GetUndoName(), "Hide");

  EXPECT_EQ(host.cancels, (std::vector{tools::CancelReason::kHistory, tools::CancelReason::kHistory}));
  // One each for hide, undo and redo.
  EXPECT_EQ(host.synchronizations, 3);
  EXPECT_EQ(outcome, InputOutcome{});
}

TEST_F(HistoryHandlersTest, StepHistoryNamesTheMissingDirection) {
  model::Model empty;
  EXPECT_EQ(StepHistory(empty, HistoryDirection::kUndo),
            std::unexpected(Error(5, "There is no model operation to undo")));
  EXPECT_EQ(StepHistory(empty, HistoryDirection::kRedo),
            std::unexpected(Error(5, "There is no model operation to redo")));
}

TEST_F(HistoryHandlersTest, ModelUnitsChangeInOneUndoableStep) {
  const units::UnitSettings before = Model().GetUnitSettings();
  // Six decimals are accepted here, whereas the next test expects seven to be refused.
  const units::UnitSettings millimetres{.lengthUnit = 2, .decimals = 6, .showSuffix = false};

  Do(SetUnitSettingsAction{millimetres});
  EXPECT_EQ(Model().GetUnitSettings(), millimetres);
  EXPECT_EQ(Model().GetUndoName(), "Change model units");
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});

  Do(UndoAction{});
  EXPECT_EQ(Model().GetUnitSettings(), before);
  Do(RedoAction{});
  EXPECT_EQ(Model().GetUnitSettings(), millimetres);
}

TEST_F(HistoryHandlersTest, UnitRequestsThatAreInvalidOrChangeNothingAddNoStep) {
  struct Case {
    std::string name;
    units::UnitSettings units;
    document::TaskResult expected;
  };
  const std::vector<Case> cases = {
      {"the current settings", Model().GetUnitSettings(), {}},
      {"seven decimals", {.lengthUnit = 2, .decimals = 7}, std::unexpected(Error(5, "Invalid unit settings"))},
      {"unit six", {.lengthUnit = 6, .decimals = 2}, std::unexpected(Error(5, "Invalid unit settings"))},
  };
  // Taken before the loop: asking for the current settings succeeds, yet must add no step, just
  // like the two invalid requests.
  const uint64_t undo_count = Model().GetUndoCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(SetUnitSettingsAction{c.units}), c.expected);
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
}

}  // namespace
}  // namespace application::test
