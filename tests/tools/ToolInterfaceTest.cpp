#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/ModelError.h"
#include "tools/InputCodes.h"
#include "tools/Tool.h"
#include "tools/ToolError.h"
#include "tools/ToolResult.h"

namespace {

using tools::CancelReason;
using tools::Key;
using tools::MeasurementBox;
using tools::ToolContext;
using tools::ToolResult;

// A tool that defines only the operations without a default, with a value and typing state the test sets.
class MinimalTool : public tools::Tool {
 public:
  void Deactivate(ToolContext&) override {}
  void Suspend(ToolContext&) override {}
  tools::ToolStatus Status() const override { return {.message = "Click to start."}; }
  void Cancel(ToolContext&, CancelReason) override {}
  ToolResult OnLeftButtonDown(ToolContext&, tools::Modifiers, cgmath::Point2<float>) override {
    return tools::Consumed();
  }
  ToolResult OnLeftButtonUp(ToolContext&, tools::Modifiers, cgmath::Point2<float>) override {
    return tools::Consumed();
  }
  ToolResult OnPointerMove(ToolContext&, tools::Modifiers, cgmath::Point2<float>) override { return tools::Consumed(); }
};

class ValueTool : public MinimalTool {
 public:
  ValueTool(std::string value, bool typing) : value_(std::move(value)), typing_(typing) {}
  std::string MeasurementValue() const override { return value_; }
  bool IsTyping() const override { return typing_; }

 private:
  std::string value_;
  bool typing_;
};

void ExpectUnconsumed(const ToolResult& result) {
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->consumed);
  EXPECT_FALSE(result->changes.has_value());
  EXPECT_FALSE(result->inference.has_value());
  EXPECT_EQ(result->request.index(), 0u);
  EXPECT_FALSE(result->next_tool.has_value());
}

TEST(ToolDefaults, EveryOperationATypicalToolLeavesOutAnswersPlainly) {
  viewport::View view;
  ToolContext context{view, std::nullopt};
  MinimalTool tool;
  tool.Activate(context);
  tool.Resume(context);
  tool.Draw(context);
  EXPECT_EQ(tool.Instruction(), "Click to start.");
  EXPECT_EQ(tool.MeasurementLabel(), "Distance");
  EXPECT_EQ(tool.MeasurementValue(), "");
  EXPECT_FALSE(tool.IsCopyMode());
  EXPECT_FALSE(tool.WantsEveryPointerMove());
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_EQ(tool.CursorVariant(), tools::CursorShape::kOwn);
  EXPECT_EQ(tool.ToolAfterCancel(CancelReason::kEscape), std::nullopt);
  EXPECT_TRUE(tool.UsesToolCursor(context));
  EXPECT_TRUE(view.OverlayCommands().empty());

  const cgmath::Point2<float> at{3, 4};
  ExpectUnconsumed(tool.OnCharacter(context, 'x'));
  ExpectUnconsumed(tool.OnMiddleButtonDown(context, 0, at));
  ExpectUnconsumed(tool.OnMiddleButtonUp(context, 0, at));
  ExpectUnconsumed(tool.OnRightButtonDown(context, tools::kShift, at));
  ExpectUnconsumed(tool.OnRightButtonUp(context, 0, at));
  ExpectUnconsumed(tool.OnWheel(context, 0, 1.5f, at));
  ExpectUnconsumed(tool.OnKeyDown(context, Key::kL, false, 0));
  ExpectUnconsumed(tool.OnKeyUp(context, Key::kL, 0));
}

TEST(ToolDefaults, MeasurementBoxFollowsValueThenTyping) {
  struct Case {
    std::string value;
    bool typing;
    MeasurementBox::State state;
  };
  for (const Case& c : std::vector<Case>{{"", false, MeasurementBox::State::kEmpty},
                                         {"", true, MeasurementBox::State::kEmpty},
                                         {"2m", false, MeasurementBox::State::kValue},
                                         {"2m", true, MeasurementBox::State::kTypedValid}}) {
    SCOPED_TRACE(c.value + (c.typing ? " typing" : ""));
    const MeasurementBox box = ValueTool(c.value, c.typing).MeasurementState();
    EXPECT_EQ(box.label, "Distance");
    EXPECT_EQ(box.value, c.value);
    EXPECT_EQ(box.state, c.state);
    EXPECT_EQ(box.message, "");
  }
}

TEST(ToolEffects, ConstructorLeavesRequestAndNextToolEmpty) {
  const tools::ToolEffect effect(true, std::nullopt, tools::InferenceReport{{3, 8}, {1, 2, 3}});
  EXPECT_TRUE(effect.consumed);
  ASSERT_TRUE(effect.inference.has_value());
  EXPECT_EQ(effect.inference->types, (std::vector<int32_t>{3, 8}));
  EXPECT_EQ(effect.request.index(), 0u);
  EXPECT_FALSE(effect.next_tool.has_value());
}

TEST(ToolEffects, AssigningAResultReplacesEveryField) {
  tools::ToolEffect first(true, std::nullopt, tools::InferenceReport{{3}, {0, 0, 0}});
  first.next_tool = tools::ToolKind::kPaint;
  first.request = tools::MaterialPick{};
  ToolResult result = first;
  result = tools::Unconsumed();
  ExpectUnconsumed(result);
  result = std::unexpected(tools::ToolError{tools::ToolError::kViewport, "no view"});
  result = tools::Consumed();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->consumed);
}

TEST(InputCodes, KeyNamesCoverExactlyTheFortyCodes) {
  struct Case {
    uint32_t code;
    std::string_view name;
  };
  for (const Case& c : std::vector<Case>{{0, ""},
                                         {1, "+"},
                                         {2, "-"},
                                         {3, "escape"},
                                         {4, "a"},
                                         {18, "z"},
                                         {19, "space"},
                                         {23, "command"},
                                         {28, "enter"},
                                         {29, "backspace"},
                                         {30, "b"},
                                         {40, "x"},
                                         {41, ""}}) {
    EXPECT_EQ(tools::KeyName(static_cast<Key>(c.code)), c.name) << c.code;
  }
}

TEST(InputCodes, CancelReasonsHaveThePluginNames) {
  EXPECT_EQ(tools::CancelReasonName(CancelReason::kEscape), "escape");
  EXPECT_EQ(tools::CancelReasonName(CancelReason::kReselected), "reselected");
  EXPECT_EQ(tools::CancelReasonName(CancelReason::kFocusLost), "focusLost");
  EXPECT_EQ(tools::CancelReasonName(CancelReason::kHistory), "history");
  EXPECT_EQ(tools::CancelReasonName(static_cast<CancelReason>(4)), "");
}

TEST(ToolErrors, ModelAndViewportFailuresKeepTheirMessageUnderTheirOwnCode) {
  const model::ModelError model_error(model::ModelError::kGeometry, "edge would be degenerate", {7, 8}, {1});
  const tools::ToolError from_model = tools::ToolErrorFromModelError(model_error);
  EXPECT_EQ(from_model, (tools::ToolError{6, "edge would be degenerate"}));
  EXPECT_EQ(model_error.message, "edge would be degenerate");
  EXPECT_EQ(model_error.entity_ids, (std::vector<uint64_t>{7, 8}));

  EXPECT_EQ(tools::ToolErrorFromViewportError({viewport::kNoProjection, "no projection"}),
            (tools::ToolError{5, "no projection"}));
}

}  // namespace
