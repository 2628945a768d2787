/*
 * Checks that the flip tool mirrors the selected group across its red mid-plane, by a click on a
 * handle or by an arrow key, and that with copying on it leaves the original and selects the
 * mirrored copy. The tests start from one selected group and compare placements and undo names.
 */
#include <gtest/gtest.h>

#include "TransformToolFixture.h"
#include "model/Model.h"
#include "tools/FlipTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

// The group seen from the red side and above, so that its red mid-plane faces the viewer.
class FlipToolTest : public TransformToolFixture {
 protected:
  void SetUp() override {
    view.GetCamera() = camera::Camera::MakeCamera({8, 3.5, 3}, {0.5, 3.5, 0}, {0, 0, 1}, true, 45);
    ASSERT_TRUE(edit.selection.SelectOnly(scene.group).has_value());
  }

  // Mirrored across x = 0.5: its red axis reversed, its origin at x = 1.
  static void ExpectMirroredAcrossRedMidPlane(const model::Group& group) {
    // Mirroring across x = 0.5 sends x to 1 - x, so the origin goes from 0, 3, 0 to 1, 3, 0 and
    // the red axis turns round, while the green one stays.
    const cgmath::Affine3<double> placement = group.GetTransformation();
    ExpectNear(placement.XAxis(), V3{-1, 0, 0});
    ExpectNear(placement.YAxis(), V3{0, 1, 0});
    ExpectNear(placement.Translation(), V3{1, 3, 0});
  }

  FlipTool tool;
  // On the red handle, above the group's face.
  const P3 on_red_handle{0.5, 3.5, 0.15};
};

TEST_F(FlipToolTest, AClickOnTheRedHandleMirrorsAcrossTheMidPlane) {
  ExpectConsumed(Move(tool, Screen(on_red_handle)));
  EXPECT_EQ(tool.ChosenPlane(), 0);
  const ToolResult flipped = Click(tool, on_red_handle);
  ExpectConsumed(flipped);
  ASSERT_TRUE(flipped->changes.has_value());
  ExpectMirroredAcrossRedMidPlane(scene.group);
  EXPECT_EQ(scene.model.GetUndoName(), "Flip");
  EXPECT_EQ(Groups().size(), 1u);
}

TEST_F(FlipToolTest, WithCopyTheMirroredCopiesAreSelected) {
  // Pressed once before the click, not held: the copy mode stays on afterwards.
  ExpectConsumed(Press(tool, Key::kCtrl));
  const ToolResult copied = Click(tool, on_red_handle);
  ExpectConsumed(copied);
  ASSERT_TRUE(copied->changes.has_value());
  ASSERT_EQ(Groups().size(), 2u);
  EXPECT_EQ(scene.group.GetTransformation(), cgmath::Affine3<double>::Translation({0, 3, 0}));
  ExpectMirroredAcrossRedMidPlane(Groups().back());
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected().front(), Groups().back());
  EXPECT_EQ(scene.model.GetUndoName(), "Mirror Copy");
}

// No pointer move or click is needed. A held key must not flip the group back and forth, so
// auto-repeats are left unconsumed and the history keeps one entry.
TEST_F(FlipToolTest, TheArrowKeysMirrorAtOnce) {
  const ToolResult flipped = Press(tool, Key::kRight);
  ExpectConsumed(flipped);
  ASSERT_TRUE(flipped->changes.has_value());
  ExpectMirroredAcrossRedMidPlane(scene.group);
  EXPECT_FALSE(Press(tool, Key::kRight, true)->consumed) << "an auto-repeat mirrors nothing";
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
}

}  // namespace
}  // namespace tools::test
