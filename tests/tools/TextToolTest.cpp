/*
 * Clicks and types with the text tool over a real model, checking the texts stored at the root
 * together with the undo history. A click commits a text, and typing afterwards rewrites that same
 * entry instead of adding another. The last test makes the first commit fail, after which typing
 * has no label to work on.
 */
#include <gtest/gtest.h>

#include "TransformToolFixture.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/Text.h"
#include "tools/TextTool.h"

namespace tools::test {
namespace {

class TextToolTest : public TransformToolFixture {
 protected:
  std::vector<model::Text> Texts() const { return Root().GetTexts(); }

  TextTool tool;
  const P3 empty_space{2, 5, 0};
};

TEST_F(TextToolTest, TypingAfterAScreenTextReplacesItsTextInItsOwnEntry) {
  const ToolResult placed = Click(tool, empty_space);
  ExpectConsumed(placed);
  ASSERT_TRUE(placed->changes.has_value());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().front().GetText(), "Text");
  EXPECT_TRUE(tool.IsTyping()) << "letters go into the label";

  // The first letter replaces the default word and the next one appends, giving "ab" and not
  // "Textab", while the undo count stays at 1.
  ExpectConsumed(Type(tool, "a"));
  ExpectConsumed(Type(tool, "b"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().front().GetText(), "ab");
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Text");

  ExpectConsumed(Press(tool, Key::kBackspace));
  ExpectConsumed(Press(tool, Key::kBackspace));
  EXPECT_EQ(Texts().front().GetText(), "Text") << "an empty typed text restores the default";
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
}

TEST_F(TextToolTest, AClickOnAnEdgeLabelsItsLengthAndASecondClickPlacesIt) {
  // Close above the right square, so that a point on its top edge lies well away from the edge's ends and middle.
  view.GetCamera() = camera::Camera::MakeCamera({3.5, 1, 5}, {3.5, 1, 0}, {0, 1, 0}, true, 45);
  ExpectConsumed(Click(tool, P3{3.3, 1, 0}));
  EXPECT_EQ(tool.MeasurementValue(), "1.000 m");
  const ToolResult placed = Click(tool, P3{3.3, 2, 0});
  ExpectConsumed(placed);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().front().GetText(), "1.000 m");
}

TEST_F(TextToolTest, AFailedFirstCommitLeavesThePreviousEntryAloneWhenTypingFollows) {
  {
    // This committed entry does not come from the tool; it is what a stray amendment by later
    // typing would damage.
    auto operation = scene.model.BeginOperation("Line");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(Root().AddEdge(*operation, {0, 6, 0}, {1, 6, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  }
  const uint64_t revision = scene.model.GetRevision();
  // While this operation is open the tool cannot commit its own, so the press succeeds and the
  // release reports kModel.
  auto held = scene.model.BeginOperation("Held");
  ASSERT_TRUE(held.has_value());
  Move(tool, Screen(empty_space));
  ASSERT_TRUE(Down(tool, Screen(empty_space)).has_value());
  const ToolResult refused = Up(tool, Screen(empty_space));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ToolError::kModel);
  // Ended before typing, so that the letter is declined for want of a label and not because the
  // model is still held.
  held->Abort();

  const ToolResult typed = Type(tool, "a");
  ASSERT_TRUE(typed.has_value());
  EXPECT_FALSE(typed->consumed) << "no label of the tool's own to change";
  EXPECT_EQ(scene.model.GetUndoName(), "Line");
  EXPECT_EQ(scene.model.GetRevision(), revision);
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace tools::test
