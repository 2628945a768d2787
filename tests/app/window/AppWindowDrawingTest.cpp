#include <algorithm>

#include "AppWindowFixture.h"
#include "application/SessionAction.h"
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
  // Clicks through the points, a frame apart so that each move reaches the tool before its click.
  std::vector<Step> ClickThrough(std::vector<std::pair<float, float>> points) {
    std::vector<Step> steps;
    for (auto [x, y] : points) {
      steps.push_back(Do([this, x, y] { MoveTo(x, y); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this, x, y] { Click(x, y); }));
      steps.push_back(Frames(1));
    }
    return steps;
  }
};

TEST_F(AppWindowDrawing, RectangleFromTheToolBarAndLinesByKeyDrawFaces) {
  std::vector<Step> steps{Settled(), Do([this] {
                            auto [x, y] = ToolButton(tools::ToolKind::kRectangle);
                            Click(x, y);
                          }),
                          ToolIs(tools::ToolKind::kRectangle)};
  std::ranges::move(ClickThrough({{420, 420}, {560, 500}}), std::back_inserter(steps));
  steps.push_back(WaitFor([this] { return FaceCount() == 1; }, "the rectangle's face"));
  steps.push_back(Do([this] { Key(ToolKey(tools::ToolKind::kLine)); }));
  steps.push_back(ToolIs(tools::ToolKind::kLine));
  std::ranges::move(ClickThrough({{150, 430}, {300, 430}, {220, 520}, {150, 430}}), std::back_inserter(steps));
  steps.push_back(Do([this] { Key(kEscapeKey); }));
  steps.push_back(WaitFor([this] { return FaceCount() == 2; }, "the lines' face"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("drawing"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowDrawing, PaintColoursTheFaceClicked) {
  std::vector<Step> steps{Settled(), Do([this] {
                            auto [x, y] = ToolButton(tools::ToolKind::kRectangle);
                            Click(x, y);
                          }),
                          ToolIs(tools::ToolKind::kRectangle)};
  std::ranges::move(ClickThrough({{420, 420}, {560, 500}}), std::back_inserter(steps));
  steps.push_back(WaitFor([this] { return FaceCount() == 1; }, "the rectangle's face"));
  steps.push_back(Do([this] {
    EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kPaint}).has_value());
  }));
  steps.push_back(ToolIs(tools::ToolKind::kPaint));
  std::ranges::move(ClickThrough({{490, 460}}), std::back_inserter(steps));
  steps.push_back(WaitFor(
      [this] { return Impl().session.GetModel().GetRootEntities().GetFaces().front().GetMaterial().has_value(); },
      "the painted face"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("paint"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
