// The extrude tool over a selection of several faces: which faces light up under the pointer, what the status
// offers, and the "Separate faces" option that Alt toggles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ExtrudeToolFixture.h"
#include "drawing/OverlayCommand.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

class ExtrudeSelectedFacesTest : public ExtrudeToolFixture {
 protected:
  // Three free 2 m squares in a row on the ground, with gaps between them.
  void SetUp() override {
    BuildModel([](model::ModelBuilder& builder) {
      // Each square is 2 wide and they start 3 apart, covering x from -3 to -1, 0 to 2 and 3 to 5,
      // with gaps of 1 that keep them free of shared edges.
      for (const double x : {-3.0, 0.0, 3.0}) {
        model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(x, 0, 2)});
      }
    });
  }

  // The first square's centre is at x = -3 + 1 = -2 and each next one is 3 further, so square 1
  // gives (1, 1, 0).
  static P3 CentreOf(size_t square) { return {-2.0 + 3.0 * static_cast<double>(square), 1, 0}; }

  void Select(const std::vector<size_t>& squares) {
    // Clearing first makes each call replace the selection, so cases in a loop do not add up.
    edit_context->selection.Clear();
    const std::vector<model::Face> faces = Faces();
    // The indices refer to the order of Faces(), which must match the order in which the squares
    // were built for CentreOf to point at the same square.
    for (const size_t square : squares) ASSERT_TRUE(edit_context->selection.Add(faces.at(square)).has_value());
  }

  size_t HighlightedFaces() {
    const std::vector<drawing::OverlayWorldPath> paths = DrawnPaths(tool);
    return std::ranges::count_if(paths, [](const auto& path) { return path.kind == drawing::kPathTriangles; });
  }

  // Hovers square 0 before reading, because the option is offered only while the pointer is over
  // one of several selected faces. The caller must have selected square 0 and at least one more.
  StatusToggle SeparateFaces() {
    ExpectConsumed(Move(tool, CentreOf(0)));
    return tool.Status().toggles[0];
  }
};

constexpr std::string_view kPlainPrompt = "Click a face or edge to extrude, or drag it.";
constexpr std::string_view kSelectionPrompt = "Click a selected face to extrude all selected faces, or drag it.";

TEST_F(ExtrudeSelectedFacesTest, ASelectedFaceLightsUpWithTheOtherSelectedFaces) {
  struct Case {
    std::string name;
    std::vector<size_t> selected;
    size_t hovered;
    size_t highlighted;
  };
  const std::vector<Case> cases{
      {"nothing selected", {}, 1, 1},
      {"the hovered face alone selected", {1}, 1, 1},
      {"two selected, one hovered", {0, 1}, 1, 2},
      {"all three selected", {0, 1, 2}, 2, 3},
      {"an unselected face hovered beside two selected", {0, 2}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selected);
    ExpectConsumed(Move(tool, CentreOf(c.hovered)));
    EXPECT_EQ(HighlightedFaces(), c.highlighted);
    const ToolStatus status = tool.Status();
    // More than one lit face means the hovered face belongs to a selection of several; hovering
    // square 1 with 0 and 2 selected lights one face and keeps the plain prompt.
    if (c.highlighted > 1) {
      EXPECT_EQ(status.message, kSelectionPrompt);
      ASSERT_EQ(status.key_hints.size(), 1u);
      EXPECT_EQ(status.key_hints[0].keys[0], "ALT");
      EXPECT_EQ(status.key_hints[0].action, "Toggle separate faces");
      EXPECT_EQ(status.toggles[0].label, "Separate faces");
    } else {
      EXPECT_EQ(status.message, kPlainPrompt);
      EXPECT_TRUE(status.key_hints.empty());
      EXPECT_TRUE(status.toggles[0].label.empty());
    }
  }
}

TEST_F(ExtrudeSelectedFacesTest, AltTogglesSeparateFacesOnlyOverSeveralSelectedFaces) {
  ExpectConsumed(Move(tool, CentreOf(0)));
  const ToolResult single = Press(tool, Key::kAlt);
  // Checked fatally because the next line dereferences the result.
  ASSERT_TRUE(single.has_value());
  EXPECT_FALSE(single->consumed) << "one hovered face has nothing to separate";

  Select({0, 1});
  EXPECT_FALSE(SeparateFaces().on);
  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_TRUE(tool.Status().toggles[0].on);
  // The last argument marks the press as a repeat from a held key.
  const ToolResult repeat = Press(tool, Key::kAlt, true);
  ASSERT_TRUE(repeat.has_value());
  EXPECT_FALSE(repeat->consumed);
  EXPECT_TRUE(tool.Status().toggles[0].on) << "a held key does not toggle again";

  Cancel(tool);
  // The pointer moves over square 0 again here, so the state read is that of a new hover after the
  // cancel.
  EXPECT_TRUE(SeparateFaces().on) << "kept across gestures";
  ToolContext context = Context();
  tool.Deactivate(context);
  EXPECT_FALSE(SeparateFaces().on) << "off again once the tool is put away";
}

}  // namespace
}  // namespace tools::test
