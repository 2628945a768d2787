#include <algorithm>

#include "AppWindowFixture.h"
#include "application/actions/SessionAction.h"
#include "foundation/image/ImageBitmap.h"
#include "foundation/image/PngEncode.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Model.h"

namespace app::window_test {
namespace {

constexpr int32_t kEscapeKey = 256;

class AppWindowDrawing : public AppWindowTest {
 protected:
  // The tool bar lays its 40-pixel buttons out 4 apart after a 16-pixel margin, with a 20-pixel gap before each
  // group.
  std::pair<float, float> ToolButton(tools::ToolKind kind) {
    const application::PresentationState presentation = Presentation();
    float x = 36;
    for (size_t index = 0; index < presentation.tool_entries.size(); ++index) {
      const auto& entry = presentation.tool_entries[index];
      if (index > 0) x += 44;
      if (index > 0 && entry.group_start) x += 20;
      if (entry.kind == kind) return {x, 50};
    }
    ADD_FAILURE() << "no tool bar button for tool " << static_cast<int>(kind);
    return {0, 0};
  }

  int32_t ToolKey(tools::ToolKind kind) {
    const application::PresentationState presentation = Presentation();
    auto entry = std::ranges::find(presentation.tool_entries, kind, &application::ToolEntryPresentation::kind);
    EXPECT_NE(entry, presentation.tool_entries.end());
    EXPECT_EQ(entry->shortcut.size(), 1u) << entry->shortcut;
    return entry->shortcut.empty() ? 0 : entry->shortcut[0];
  }

  size_t FaceCount() { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); }

  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step ToolIs(tools::ToolKind kind) {
    return WaitFor([this, kind] { return Impl().session.GetActiveToolKind() == kind; }, "the tool");
  }
  // A rectangle on the ground from the tool bar, with its face.
  std::vector<Step> DrawRectangle() {
    std::vector<Step> steps{Settled(), Do([this] {
                              auto [x, y] = ToolButton(tools::ToolKind::kRectangle);
                              Click(x, y);
                            }),
                            ToolIs(tools::ToolKind::kRectangle)};
    std::ranges::move(ClickThrough({{420, 336}, {560, 416}}), std::back_inserter(steps));
    steps.push_back(WaitFor([this] { return FaceCount() == 1; }, "the rectangle's face"));
    return steps;
  }
  // With the Paint tool chosen: a click inside the rectangle, and its face taking the material.
  std::vector<Step> PaintTheRectangle() {
    std::vector<Step> steps{ToolIs(tools::ToolKind::kPaint)};
    std::ranges::move(ClickThrough({{490, 376}}), std::back_inserter(steps));
    steps.push_back(WaitFor(
        [this] { return Impl().session.GetModel().GetRootEntities().GetFaces().front().GetMaterial().has_value(); },
        "the painted face"));
    return steps;
  }
  // Clicks through the points of the view, given from its top-left corner, a frame apart so that each move reaches the
  // tool before its click.
  std::vector<Step> ClickThrough(std::vector<std::pair<float, float>> points) {
    std::vector<Step> steps;
    for (auto [x, y] : points) {
      steps.push_back(Do([this, x, y] { MoveInView(x, y); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this, x, y] { ClickInView(x, y); }));
      steps.push_back(Frames(1));
    }
    return steps;
  }
};

TEST_F(AppWindowDrawing, RectangleFromTheToolBarAndLinesByKeyDrawFaces) {
  std::vector<Step> steps = DrawRectangle();
  steps.push_back(Do([this] { Key(ToolKey(tools::ToolKind::kLine)); }));
  steps.push_back(ToolIs(tools::ToolKind::kLine));
  std::ranges::move(ClickThrough({{230, 346}, {380, 346}, {300, 436}, {230, 346}}), std::back_inserter(steps));
  steps.push_back(Do([this] { Key(kEscapeKey); }));
  steps.push_back(WaitFor([this] { return FaceCount() == 2; }, "the lines' face"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("drawing"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowDrawing, PaintColoursTheFaceClicked) {
  std::vector<Step> steps = DrawRectangle();
  steps.push_back(Do([this] {
    EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kPaint}).has_value());
  }));
  std::ranges::move(PaintTheRectangle(), std::back_inserter(steps));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("paint"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowDrawing, PositionTextureShowsItsPinsOnATexturedFace) {
  std::vector<Step> steps = DrawRectangle();
  steps.push_back(Do([this] {
    image::ImageBitmap checker{8, 8, {}};
    for (int i = 0; i < 64; ++i) {
      const uint8_t shade = ((i % 8) / 4 + i / 32) % 2 == 0 ? 40 : 220;
      checker.pixels.insert(checker.pixels.end(), {shade, shade, shade, 255});
    }
    auto png = image::EncodePng(checker);
    ASSERT_TRUE(png.has_value());
    const application::MaterialTexture texture{std::move(*png), 0.5, 0.5};
    EXPECT_TRUE(Impl().session.Apply(application::CreateMaterialAction{"Checker", texture, {1, 1, 1, 1}}).has_value());
  }));
  std::ranges::move(PaintTheRectangle(), std::back_inserter(steps));
  steps.push_back(Do([this] {
    const model::Face face = Impl().session.GetModel().GetRootEntities().GetFaces().front();
    EXPECT_TRUE(Impl().session.Apply(application::PositionTextureAction{face, std::nullopt}).has_value());
  }));
  steps.push_back(ToolIs(tools::ToolKind::kPositionTexture));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("position_texture"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowDrawing, ExtrudePullsTwoSelectedFacesUpTogether) {
  std::vector<Step> steps = DrawRectangle();
  // The rectangle's diagonal splits it into two faces.
  steps.push_back(Do([this] { Key(ToolKey(tools::ToolKind::kLine)); }));
  steps.push_back(ToolIs(tools::ToolKind::kLine));
  std::ranges::move(ClickThrough({{420, 336}, {560, 416}}), std::back_inserter(steps));
  steps.push_back(Do([this] { Key(kEscapeKey); }));
  steps.push_back(WaitFor([this] { return FaceCount() == 2; }, "the two halves"));
  steps.push_back(Do([this] {
    EXPECT_TRUE(Impl().session.Apply(application::SelectAllAction{}).has_value());
    Key(ToolKey(tools::ToolKind::kExtrude));
  }));
  steps.push_back(ToolIs(tools::ToolKind::kExtrude));
  std::ranges::move(ClickThrough({{521, 386}}), std::back_inserter(steps));
  steps.push_back(Do([this] { MoveInView(521, 296); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("extrude_several_preview"); }));
  std::ranges::move(ClickThrough({{521, 296}}), std::back_inserter(steps));
  // Two moved faces, the four merged walls and the two bases of a free-standing sheet.
  steps.push_back(WaitFor([this] { return FaceCount() == 8; }, "the extruded solid"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("extrude_several"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
