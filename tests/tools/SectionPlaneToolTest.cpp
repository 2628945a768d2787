/*
 * Places section planes by simulated clicks, types names for them and checks the planes, the undo
 * stack and the revision left in the model. Planes are read from the model root on each call, so a
 * test sees what was committed and not what the tool remembers. AddPlane prepares earlier planes
 * through operations of their own, which gives each test a known undo entry to compare with.
 */
#include <gtest/gtest.h>

#include "TransformToolFixture.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "tools/SectionPlaneTool.h"

namespace tools::test {
namespace {

class SectionPlaneToolTest : public TransformToolFixture {
 protected:
  std::vector<model::SectionPlane> Planes() const { return Root().GetSectionPlanes(); }
  // Commits the plane as an undo entry of its own: AddPlane("7") leaves "Plane 7" as the latest
  // one. A failing ASSERT returns from this helper only, so the calling test would go on.
  void AddPlane(std::string symbol) {
    auto operation = scene.model.BeginOperation("Plane " + symbol);
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(Root().AddSectionPlane(*operation, {{0, 0, 1}, {0, 0, 1}}, "", symbol).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  }

  SectionPlaneTool tool;
  const P3 on_face{0.5, 0.5, 0};
};

TEST_F(SectionPlaneToolTest, TypingAfterThePlacementNamesThePlaneInItsOwnEntry) {
  const ToolResult placed = Click(tool, on_face);
  ExpectConsumed(placed);
  ASSERT_TRUE(placed->changes.has_value());
  ASSERT_EQ(Planes().size(), 1u);
  EXPECT_EQ(Planes().front().GetSymbol(), "1");
  EXPECT_TRUE(Planes().front().IsActive());
  EXPECT_TRUE(tool.IsTyping());

  ExpectConsumed(Type(tool, "a"));
  ExpectConsumed(Type(tool, "b"));
  ASSERT_EQ(Planes().size(), 1u);
  EXPECT_EQ(Planes().front().GetName(), "ab");
  // Two keystrokes have added no entry: the name is folded into the placement.
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Section Plane");
  ASSERT_TRUE(scene.model.Undo().has_value());
  EXPECT_TRUE(Planes().empty()) << "one undo removes the named plane";
}

TEST_F(SectionPlaneToolTest, TheNewPlaneTakesTheSmallestFreeNumber) {
  AddPlane("1");
  AddPlane("3");
  AddPlane("A");
  ExpectConsumed(Click(tool, on_face));
  ASSERT_EQ(tool.GetNaming().has_value(), true);
  // 1 and 3 are taken and "A" is no number, so the gap at 2 is filled before 4 is considered.
  EXPECT_EQ(tool.GetNaming()->symbol, "2");
  int active = 0;
  for (const model::SectionPlane& plane : Planes()) active += plane.IsActive() ? 1 : 0;
  EXPECT_EQ(active, 1) << "the new plane is the context's only active one";
}

TEST_F(SectionPlaneToolTest, AFailedPlacementLeavesThePreviousEntryAloneWhenTypingFollows) {
  AddPlane("7");
  const uint64_t revision = scene.model.GetRevision();
  // While this operation stays open the tool cannot complete its own, so the press succeeds and
  // the release fails with a model error.
  auto held = scene.model.BeginOperation("Held");
  ASSERT_TRUE(held.has_value());
  Move(tool, Screen(on_face));
  ASSERT_TRUE(Down(tool, Screen(on_face)).has_value());
  const ToolResult refused = Up(tool, Screen(on_face));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ToolError::kModel);
  held->Abort();

  const ToolResult typed = Type(tool, "a");
  ASSERT_TRUE(typed.has_value());
  // With no placement to name, the key is left unconsumed and plane 7 keeps its empty name.
  EXPECT_FALSE(typed->consumed);
  EXPECT_EQ(scene.model.GetUndoName(), "Plane 7");
  EXPECT_EQ(scene.model.GetRevision(), revision);
  ASSERT_EQ(Planes().size(), 1u);
  EXPECT_EQ(Planes().front().GetName(), "");
}

}  // namespace
}  // namespace tools::test
