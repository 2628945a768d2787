#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingTool.h"
#include "tools/Tools.h"

namespace {

using tools::CancelReason;
using tools::Key;
using tools::ToolError;
using tools::ToolKind;
using tools::test::RecordingTool;
using Log = std::vector<std::string>;

// Select and Orbit registered (Orbit listed after Select, as in the tool table), Select selected, log emptied.
class ToolsTest : public testing::Test {
 protected:
  ToolsTest() {
    select_ = Add(ToolKind::kSelect, "select", 0);
    orbit_ = Add(ToolKind::kOrbit, "orbit", 33);
    EXPECT_TRUE(tools_.Select(context_, ToolKind::kSelect).has_value());
    log_.clear();
  }

  RecordingTool* Add(ToolKind kind, const std::string& name, int32_t order) {
    auto tool = std::make_unique<RecordingTool>(name, log_);
    RecordingTool* raw = tool.get();
    EXPECT_TRUE(tools_.Register({.kind = kind, .label = name, .order = order}, std::move(tool)).has_value());
    return raw;
  }

  int32_t ErrorCode(const tools::ToolVoidResult& result) { return result ? -1 : result.error().code; }
  int32_t ErrorCode(const tools::ToolResult& result) { return result ? -1 : result.error().code; }

  Log log_;
  viewport::View view_;
  tools::ToolContext context_{view_, std::nullopt};
  tools::Tools tools_;
  RecordingTool* select_ = nullptr;
  RecordingTool* orbit_ = nullptr;
};

TEST_F(ToolsTest, RegisterChecksTheKindFirstThenTheToolThenDuplicates) {
  EXPECT_EQ(ErrorCode(tools_.Register({.kind = ToolKind::kNone}, nullptr)), ToolError::kInvalidArgument);
  EXPECT_EQ(ErrorCode(tools_.Register({.kind = ToolKind::kLine}, nullptr)), ToolError::kMissingTool);
  EXPECT_EQ(ErrorCode(tools_.Register({.kind = ToolKind::kSelect}, std::make_unique<RecordingTool>("dup", log_))),
            ToolError::kAlreadyRegistered);
  EXPECT_EQ(tools_.FindTool(ToolKind::kSelect), select_);
  EXPECT_TRUE(log_.empty()) << "registering tells no tool anything";
}

TEST_F(ToolsTest, SelectingAnUnregisteredKindChangesNothing) {
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  ASSERT_TRUE(tools_.OnButtonDown(context_, tools::kMiddleButton, 0, {}).has_value());
  log_.clear();
  const auto result = tools_.Select(context_, ToolKind::kLine);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (ToolError{3, "tool is not registered"}));
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kOrbit);
  EXPECT_EQ(tools_.SelectedKind(), ToolKind::kSelect);
  EXPECT_TRUE(tools_.IsPointerCaptured());
  EXPECT_TRUE(log_.empty());
}

TEST_F(ToolsTest, SelectingAnotherToolDeactivatesTheOldOneAndReselectingOnlyCancels) {
  Add(ToolKind::kLine, "line", 2);
  ASSERT_TRUE(tools_.Select(context_, ToolKind::kLine).has_value());
  ASSERT_TRUE(tools_.Select(context_, ToolKind::kLine).has_value());
  EXPECT_EQ(log_, (Log{"select:Deactivate", "line:Activate", "line:Cancel(reselected)"}));
}

TEST_F(ToolsTest, ReselectingWhileOrbitIsPushedEndsOrbitAndResumesBeforeCancelling) {
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  ASSERT_TRUE(tools_.OnButtonDown(context_, tools::kMiddleButton, 0, {}).has_value());
  ASSERT_TRUE(tools_.Select(context_, ToolKind::kSelect).has_value());
  EXPECT_EQ(log_, (Log{"select:Suspend", "orbit:Activate", "orbit:MiddleDown", "orbit:Cancel(reselected)",
                       "orbit:Deactivate", "select:Resume", "select:Cancel(reselected)"}));
  EXPECT_FALSE(tools_.IsPointerCaptured());
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kSelect);
}

TEST_F(ToolsTest, PushAndPopSuspendAndResume) {
  EXPECT_EQ(ErrorCode(tools_.PopTemporary(context_)), ToolError::kNoTemporaryTool);
  EXPECT_TRUE(log_.empty());
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kOrbit);
  ASSERT_TRUE(tools_.PopTemporary(context_).has_value());
  ASSERT_TRUE(tools_.PopTemporary(context_).has_value());
  EXPECT_EQ(log_, (Log{"select:Suspend", "orbit:Activate", "orbit:Suspend", "orbit:Activate", "orbit:Deactivate",
                       "orbit:Resume", "orbit:Deactivate", "select:Resume"}));
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kSelect);
}

TEST_F(ToolsTest, ACapturedButtonShutsOutTheOthersUntilItsRelease) {
  select_->answer = tools::Consumed();
  ASSERT_TRUE(tools_.OnButtonDown(context_, tools::kLeftButton, 0, {}).has_value());
  EXPECT_TRUE(tools_.IsPointerCaptured());
  const auto middle_down = tools_.OnButtonDown(context_, tools::kMiddleButton, 0, {});
  const auto middle_up = tools_.OnButtonUp(context_, tools::kMiddleButton, 0, {});
  ASSERT_TRUE(middle_down.has_value() && middle_up.has_value());
  EXPECT_FALSE(middle_down->consumed);
  EXPECT_FALSE(middle_up->consumed);
  EXPECT_TRUE(tools_.IsPointerCaptured());
  // Moves reach the tool while captured; an unconsumed release of the captured button still frees the pointer.
  ASSERT_TRUE(tools_.OnPointerMove(context_, 0, {}).has_value());
  select_->answer = tools::Unconsumed();
  ASSERT_TRUE(tools_.OnButtonUp(context_, tools::kLeftButton, 0, {}).has_value());
  EXPECT_FALSE(tools_.IsPointerCaptured());
  EXPECT_EQ(log_, (Log{"select:LeftDown", "select:Move", "select:LeftUp"}));
}

TEST_F(ToolsTest, EscapeCancelsAndIsConsumedOnlyWithACurrentTool) {
  view_.SetInferenceLock(1);
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  const auto escaped = tools_.OnKeyDown(context_, Key::kEscape, false, 0);
  ASSERT_TRUE(escaped.has_value());
  EXPECT_TRUE(escaped->consumed);
  EXPECT_FALSE(view_.IsInferenceLocked());
  EXPECT_EQ(log_, (Log{"select:Suspend", "orbit:Activate", "orbit:Cancel(escape)", "orbit:Deactivate", "select:Resume",
                       "select:Cancel(escape)"}));

  tools::Tools empty;
  const auto nothing = empty.OnKeyDown(context_, Key::kEscape, false, 0);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_FALSE(nothing->consumed);
}

TEST_F(ToolsTest, CancelSwitchesToTheToolTheCancelledToolAsksFor) {
  select_->after_cancel = ToolKind::kOrbit;
  tools_.Cancel(context_, CancelReason::kFocusLost);
  EXPECT_EQ(tools_.SelectedKind(), ToolKind::kOrbit);
  // A switch to an unregistered tool is dropped.
  orbit_->after_cancel = ToolKind::kLine;
  tools_.Cancel(context_, CancelReason::kHistory);
  EXPECT_EQ(tools_.SelectedKind(), ToolKind::kOrbit);
}

TEST_F(ToolsTest, AnEffectsNextToolIsSelectedAndAnUnknownOneTurnsTheResultIntoAnError) {
  tools::ToolEffect switching(true);
  switching.next_tool = ToolKind::kOrbit;
  select_->answer = switching;
  const auto switched = tools_.OnKeyDown(context_, Key::kO, false, 0);
  ASSERT_TRUE(switched.has_value());
  EXPECT_EQ(switched->next_tool, ToolKind::kOrbit);
  EXPECT_EQ(tools_.SelectedKind(), ToolKind::kOrbit);

  switching.next_tool = ToolKind::kLine;
  orbit_->answer = switching;
  EXPECT_EQ(ErrorCode(tools_.OnButtonDown(context_, tools::kLeftButton, 0, {})), ToolError::kNotRegistered);
  EXPECT_TRUE(tools_.IsPointerCaptured()) << "the capture the press took is not undone";
}

TEST_F(ToolsTest, UnregisterChecksRegistrationThenFallbackAndFallsBack) {
  EXPECT_EQ(ErrorCode(tools_.Unregister(context_, ToolKind::kLine, ToolKind::kLine)), ToolError::kNotRegistered);
  EXPECT_EQ(ErrorCode(tools_.Unregister(context_, ToolKind::kOrbit, ToolKind::kOrbit)), ToolError::kInvalidArgument);
  ASSERT_TRUE(tools_.Unregister(context_, ToolKind::kSelect, ToolKind::kOrbit).has_value());
  EXPECT_EQ(log_, (Log{"select:Resume", "select:Cancel(reselected)", "select:Deactivate", "orbit:Activate"}));
  EXPECT_EQ(tools_.SelectedKind(), ToolKind::kOrbit);
  EXPECT_EQ(tools_.FindEntry(ToolKind::kSelect), nullptr);
  // Without a registered fallback nothing stays selected.
  ASSERT_TRUE(tools_.Unregister(context_, ToolKind::kOrbit, ToolKind::kNone).has_value());
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kNone);
}

TEST_F(ToolsTest, UnregisteringAPushedToolEndsTheTemporaryTools) {
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  log_.clear();
  ASSERT_TRUE(tools_.Unregister(context_, ToolKind::kOrbit, ToolKind::kSelect).has_value());
  EXPECT_EQ(log_, (Log{"orbit:Cancel(reselected)", "orbit:Deactivate", "select:Resume"}));
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kSelect);
}

TEST_F(ToolsTest, ClearEndsEverythingAndForgetsTheTools) {
  select_->cursor = tools::CursorShape::kCrosshair;
  EXPECT_EQ(tools_.CurrentCursorVariant(), tools::CursorShape::kCrosshair);
  EXPECT_TRUE(tools_.CurrentToolUsesCursor(context_));
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  log_.clear();
  tools_.Clear(context_);
  EXPECT_EQ(log_, (Log{"orbit:Cancel(focusLost)", "orbit:Deactivate", "select:Resume", "select:Deactivate"}));
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kNone);
  EXPECT_EQ(tools_.CurrentCursorVariant(), tools::CursorShape::kOwn);
  EXPECT_FALSE(tools_.CurrentToolUsesCursor(context_));
  EXPECT_TRUE(tools_.ListEntries().empty());
}

TEST_F(ToolsTest, EntriesComeInTableOrderThenByKind) {
  Add(ToolKind::kPan, "pan", 34);
  Add(ToolKind::kLine, "line", 2);
  Add(ToolKind::kEraser, "eraser", 2);
  std::vector<ToolKind> kinds;
  for (const tools::RegisteredTool* entry : tools_.ListEntries()) kinds.push_back(entry->kind);
  EXPECT_EQ(kinds,
            (std::vector{ToolKind::kSelect, ToolKind::kLine, ToolKind::kEraser, ToolKind::kOrbit, ToolKind::kPan}));
}

TEST_F(ToolsTest, MovingTakesEverythingAndLeavesTheSourceEmpty) {
  ASSERT_TRUE(tools_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  tools::Tools moved(std::move(tools_));
  EXPECT_EQ(moved.CurrentKind(), ToolKind::kOrbit);
  EXPECT_EQ(moved.SelectedKind(), ToolKind::kSelect);
  EXPECT_EQ(tools_.CurrentKind(), ToolKind::kNone);
  EXPECT_TRUE(tools_.ListEntries().empty());
  EXPECT_EQ(moved.ListEntries().size(), 2u);
  moved.Clear(context_);
}

}  // namespace
