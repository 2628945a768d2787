/*
 * Checks what the extrude tool draws and what its status reports as a gesture moves from hovering
 * to extruding to adjusting. The tests start from a box whose top is at z = 1, so a pointer above
 * that height pulls outward and one below it pushes into the solid. Drawing is judged from the
 * overlay paths recorded for one frame, and the status from the tool's own accessors after each
 * input.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "ExtrudeToolFixture.h"
#include "drawing/OverlayCommand.h"

namespace tools::test {
namespace {

class ExtrudeDisplayTest : public ExtrudeToolFixture {
 protected:
  void SetUp() override {
    BuildModel(FreeSquare);
    PullWithKernel(Faces().front(), 1);
  }

  std::vector<drawing::OverlayWorldPath> Frame() { return DrawnPaths(tool); }

  // A filled polygon is recorded as one triangles path, so this counts faces drawn filled and
  // leaves out outlines and the extrusion line.
  static size_t CountFills(const std::vector<drawing::OverlayWorldPath>& paths) {
    return std::ranges::count_if(paths, [](const auto& path) { return path.kind == drawing::kPathTriangles; });
  }
};

TEST_F(ExtrudeDisplayTest, TheHoveredFaceThenThePreviewAndTheExtrusionLineAreDrawn) {
  ExpectConsumed(Move(tool, P3{1, 1, 1}));
  const std::vector<drawing::OverlayWorldPath> hovered = Frame();
  EXPECT_EQ(CountFills(hovered), 1u) << "the top alone";
  for (const auto& path : hovered) EXPECT_FALSE(path.style.on_top);

  ExpectConsumed(Click(tool, P3{1, 1, 1}));
  ExpectConsumed(Move(tool, P3{1, 1, 1.5}));
  std::vector<drawing::OverlayWorldPath> pulled = Frame();
  EXPECT_GE(CountFills(pulled), 5u) << "the moved top and its sides";
  for (const auto& path : pulled) EXPECT_FALSE(path.style.on_top) << "pulled toward the viewer";
  // The extrusion line is expected last in the frame. The reference points into `pulled`, which
  // must stay unchanged while it is used.
  const drawing::OverlayWorldPath& line = pulled.back();
  EXPECT_EQ(line.kind, drawing::kPathStrip);
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_NEAR(cgmath::Distance(line.points[0], line.points[1]), 0.5, 1e-5);
  EXPECT_EQ(line.style.color, (drawing::OverlayColor{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(line.style.line_style, 1) << "dashed";

  ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
  const std::vector<drawing::OverlayWorldPath> pushed = Frame();
  ASSERT_FALSE(pushed.empty());
  for (const auto& path : pushed) EXPECT_TRUE(path.style.on_top) << "pushed into the solid, away from the viewer";

  ExpectConsumed(Press(tool, Key::kUp));
  // Blue and the top's normal point the same way, so only the line's style tells the lock apart.
  // The pointer goes back above the top because a joined face is refused when moved inward along
  // an axis.
  ExpectConsumed(Move(tool, P3{1, 1, 1.5}));
  const std::vector<drawing::OverlayWorldPath> along_blue = Frame();
  ASSERT_FALSE(along_blue.empty());
  EXPECT_EQ(CountFills(along_blue), 5u) << "the moved top and four sides";
  EXPECT_EQ(along_blue.back().style.color, (drawing::OverlayColor{0.1f, 0.25f, 0.9f, 1}));
  EXPECT_EQ(along_blue.back().style.line_width, 3);
  EXPECT_EQ(along_blue.back().style.line_style, 0);
}

TEST_F(ExtrudeDisplayTest, TheStatusFollowsThePhases) {
  EXPECT_EQ(tool.Status().current_step, 0u);
  EXPECT_TRUE(tool.Status().key_hints.empty());
  ExpectConsumed(Click(tool, P3{1, 1, 1}));
  const ToolStatus extruding = tool.Status();
  EXPECT_EQ(extruding.current_step, 1u);
  ASSERT_EQ(extruding.key_hints.size(), 4u);
  EXPECT_EQ(extruding.key_hints[1].keys[0], "ARROWS");
  ASSERT_EQ(extruding.examples.size(), 2u);
  EXPECT_EQ(extruding.examples[1].text, "-2m");
  EXPECT_EQ(tool.MeasurementState().label, "Distance");
  ExpectConsumed(Type(tool, "0.5"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.Status().current_step, 2u);
  // Adjust shows the distance applied, which a typed one replaces.
  EXPECT_EQ(tool.MeasurementValue(), "0.500 m");
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kValue);
  // Without Enter the box shows the raw text, not a formatted length such as "0.500 m".
  ExpectConsumed(Type(tool, "2"));
  EXPECT_EQ(tool.MeasurementValue(), "2");
}

}  // namespace
}  // namespace tools::test
