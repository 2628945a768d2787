/*
 * Runs scripted sessions of the window and checks what the user would see: tool cursors, the
 * component name prompt, the preview of a division and the interface's dialogs. Each test collects
 * steps in a vector and hands it to Run, which carries them out afterwards. Values that one step
 * records for a later one, or for the checks after Run, therefore live behind shared pointers that
 * the steps copy. Frames and waits between the steps let the interface take in one input before
 * the next depends on it.
 */
#include <algorithm>
#include <set>

#include "AppWindowFixture.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Model.h"

namespace app::window_test {
namespace {

constexpr int32_t kLookEnterKey = 257;
constexpr int32_t kLookEscapeKey = 256;

class AppWindowLook : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  // The action is moved into the step and applied when the step runs, not when the list is built.
  // A refused action fails the test, but the ASSERT only leaves the lambda.
  Step Apply(application::SessionAction action) {
    return Do([this, action = std::move(action)] { ASSERT_TRUE(Impl().session.Apply(action).has_value()); });
  }
  // A line from one point of the view to another (from its top-left corner) with the Line tool, a frame between each
  // move and click.
  std::vector<Step> DrawLine(std::pair<float, float> from, std::pair<float, float> to) {
    // Nothing is drawn here: the caller appends the returned steps to its own, then waits on
    // EdgeCount, because the edge exists only once they have run.
    std::vector<Step> steps{Apply(application::SelectToolAction{.tool = tools::ToolKind::kLine})};
    for (auto [x, y] : {from, to}) {
      steps.push_back(Do([this, x, y] { MoveInView(x, y); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this, x, y] { ClickInView(x, y); }));
      steps.push_back(Frames(1));
    }
    steps.push_back(Do([this] { Key(kLookEscapeKey); }));
    steps.push_back(Frames(1));
    return steps;
  }
  // Counts the edges at the root of the model, not those inside component definitions.
  size_t EdgeCount() { return Impl().session.GetModel().GetRootEntities().GetEdges().size(); }
};

// The first sixteen tools with cursor pictures get window cursors of their own, each shown while its tool works
// in the view; the rest keep the arrow.
TEST_F(AppWindowLook, EachToolCursorIsCreatedAndShown) {
  std::vector<Step> steps{Settled(), Do([this] {
                            Send({.type = platform::EventType::kMouseEnter});
                            MoveInView(480, 276);
                          }),
                          Frames(2)};
  // Filled during the run, so its size is unknown while the steps are being built.
  auto shown = std::make_shared<std::vector<uint32_t>>();
  steps.push_back(Do([this, shown] {
    for (const application::ToolEntryPresentation& entry : Presentation().tool_entries) {
      if (!entry.cursor.IsEmpty()) shown->push_back(static_cast<uint32_t>(entry.kind));
    }
  }));
  auto cursors = std::make_shared<std::vector<uint32_t>>();
  // Forty slots are laid out in advance, and those past the last tool with a picture do nothing.
  // With more than forty such tools the size comparison after the run would fail, so the number
  // must grow with them.
  for (size_t index = 0; index < 40; ++index) {
    steps.push_back(Do([this, shown, index] {
      if (index >= shown->size()) return;
      ASSERT_TRUE(
          Impl().session.Apply(application::SelectToolAction{.tool = static_cast<tools::ToolKind>((*shown)[index])}));
      // The x position cycles through 470, 471 and 472, so each newly selected tool gets a pointer
      // position different from the one before.
      MoveInView(470.0f + static_cast<float>(index % 3), 276);
    }));
    steps.push_back(Frames(2));
    steps.push_back(Do([this, shown, cursors, index] {
      if (index < shown->size()) cursors->push_back(Impl().gui.AppliedCustomCursor());
    }));
  }
  steps.push_back(Do([this] { SaveScreenshot("tool-cursors"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
  // Without this, an empty list would pass the range checks below.
  ASSERT_FALSE(shown->empty());
  ASSERT_EQ(cursors->size(), shown->size());
  // With 20 tools, made is 16: the first 16 cursors must be nonzero and all different, and the
  // last 4 must be zero. With 10 tools, made is 10 and the final range is empty, which all_of
  // accepts.
  const auto made = static_cast<std::ptrdiff_t>(std::min<size_t>(shown->size(), 16));
  EXPECT_TRUE(std::none_of(cursors->begin(), cursors->begin() + made, [](uint32_t cursor) { return cursor == 0; }));
  EXPECT_EQ(std::set<uint32_t>(cursors->begin(), cursors->begin() + made).size(), static_cast<size_t>(made));
  EXPECT_TRUE(std::all_of(cursors->begin() + made, cursors->end(), [](uint32_t cursor) { return cursor == 0; }));
}

// Draws a line, selects it, and goes through the prompt by keyboard alone. Success is read from
// the model: the run waits until a definition carries the typed name.
TEST_F(AppWindowLook, GANameAndEnterMakeAComponent) {
  std::vector<Step> steps{Settled()};
  std::ranges::move(DrawLine({300, 336}, {520, 356}), std::back_inserter(steps));
  steps.push_back(WaitFor([this] { return EdgeCount() >= 1; }, "the line"));
  steps.push_back(Apply(application::SelectToolAction{.tool = tools::ToolKind::kSelect}));
  steps.push_back(Apply(application::SelectAllAction{}));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { Key('G'); }));
  steps.push_back(WaitFor([this] { return Presentation().component_name_prompt.has_value(); }, "the name prompt"));
  // The prompt is drawn for a few frames before the characters are sent to it.
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { Type("Fence"); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("create-component"); }));
  steps.push_back(Do([this] { Key(kLookEnterKey); }));
  steps.push_back(WaitFor(
      [this] {
        const std::vector<model::ComponentDefinition> definitions = Impl().session.GetModel().GetDefinitions();
        return std::ranges::any_of(definitions, [](const auto& definition) { return definition.GetName() == "Fence"; });
      },
      "the component"));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowLook, TheDividePreviewsPointsShowInTheFrame) {
  std::vector<Step> steps{Settled()};
  std::ranges::move(DrawLine({250, 346}, {600, 346}), std::back_inserter(steps));
  steps.push_back(WaitFor([this] { return EdgeCount() >= 1; }, "the line"));
  steps.push_back(Apply(application::SelectToolAction{.tool = tools::ToolKind::kSelect}));
  steps.push_back(Apply(application::SelectAllAction{}));
  steps.push_back(Frames(2));
  // The preview's colour is absent before the prompt opens.
  auto preview_pixels = [this] {
    int count = 0;
    for (int y = 0; y < window_.height; ++y) {
      for (int x = 0; x < window_.width; ++x) {
        const Rgb pixel = PixelAt(x, y);
        // A pixel counts when every channel is less than 8 away, so red from 113 to 127 passes and
        // 128 does not.
        count += std::abs(pixel.r - 120) < 8 && std::abs(pixel.g - 102) < 8 && std::abs(pixel.b - 245) < 8;
      }
    }
    return count;
  };
  // Counted over the whole window before the prompt opens, as the baseline that shows the colour
  // comes from the preview.
  auto before = std::make_shared<int>(0);
  steps.push_back(Do([before, preview_pixels] { *before = preview_pixels(); }));
  steps.push_back(Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDivide); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { Type("5"); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("divide-preview"); }));
  auto during = std::make_shared<int>(0);
  steps.push_back(Do([during, preview_pixels] { *during = preview_pixels(); }));
  steps.push_back(Do([this] { Key(kLookEnterKey); }));
  // Dividing by 5 turns the one edge into five, with four points between them.
  steps.push_back(WaitFor([this] { return EdgeCount() >= 5; }, "the divided line"));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
  EXPECT_LT(*before, 10);
  // Four 7-pixel squares, a little of each lost to blending at the edges.
  EXPECT_GT(*during, 4 * 30);
}

// The interface's own dialogs open from their requests, show over the view and close on Escape.
TEST_F(AppWindowLook, InterfaceDialogsOpenAndCloseOnEscape) {
  std::vector<Step> steps{Settled()};
  for (const auto& [request, name] :
       {std::pair{gui::MenuRequest::kWelcome, "welcome"}, std::pair{gui::MenuRequest::kAbout, "about"},
        std::pair{gui::MenuRequest::kExportImage, "export-image"},
        std::pair{gui::MenuRequest::kExportAnimation, "export-animation"}}) {
    // The steps copy the request and the name, because the list of pairs is gone by the time they
    // run.
    steps.push_back(Do([this, request] { Impl().gui.OpenInterfaceWindow(request); }));
    steps.push_back(WaitFor([this] { return Impl().gui.IsModalActive(); }, name));
    steps.push_back(Frames(3));
    steps.push_back(Do([this, name] { SaveScreenshot(name); }));
    steps.push_back(Do([this] { Key(kLookEscapeKey); }));
    // Until this dialog has closed, the next round's wait for an active modal would be met by the
    // old one.
    steps.push_back(WaitFor([this] { return !Impl().gui.IsModalActive(); }, "the dialog closing"));
  }
  // Diagnostics is opened without waiting for a modal or sending Escape; it is drawn and captured,
  // and the run then ends with it open.
  steps.push_back(Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("diagnostics"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
