// The small dialogs in a headless Dear ImGui context whose key state is set by hand.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string_view>

#include "GuiFixture.h"
#include "HeadlessImGuiTest.h"
#include "application/presentation/PresentationState.h"
#include "detail/CreateComponentDialog.h"
#include "detail/DividePrompt.h"
#include "detail/EventInput.h"
#include "detail/ExportAnimationDialog.h"
#include "detail/ExportImageDialog.h"

namespace gui::detail {
namespace {

using gui_test::ActionsOf;

constexpr int kEnter = 257;
constexpr int kEscape = 256;

using HeadlessDialogs = gui_test::HeadlessImGuiTest;

TEST(ExportImageSizes, SidesClampAndFollowTheKeptRatio) {
  ExportImageDialog dialog;
  // An empty viewport still gives a valid image size: both sides are raised to 1, which also keeps
  // the ratio from dividing by zero.
  dialog.Open(0, 0, 8192);
  EXPECT_EQ(dialog.Width(), 1);
  EXPECT_EQ(dialog.Height(), 1);
  EXPECT_EQ(dialog.AspectRatio(), 1.0);

  // The limit passed in is itself capped, here from 20000 to 8192. The width typed next is clamped
  // to that, and the 2:1 ratio gives a height of 4096.
  dialog.Open(2000, 1000, 20000);
  EXPECT_EQ(dialog.MaxSide(), 8192);
  EXPECT_EQ(dialog.PresetLabel(0), "Viewport 2000 x 1000");
  dialog.TypeWidth(20000);
  EXPECT_EQ(dialog.Width(), 8192);
  EXPECT_EQ(dialog.Height(), 4096);
  EXPECT_EQ(dialog.Preset(), ExportImageDialog::kCustomPreset);
  // A height of 5000 would need a width of 10000. The width stops at 8192, and the height is
  // brought back to 4096 so that the ratio holds.
  dialog.TypeHeight(5000);
  EXPECT_EQ(dialog.Width(), 8192);
  EXPECT_EQ(dialog.Height(), 4096);
  // Halves round away from zero: 1 / 2 gives a height of 1.
  dialog.TypeWidth(0);
  EXPECT_EQ(dialog.Width(), 1);
  EXPECT_EQ(dialog.Height(), 1);

  // Without the ratio each side is free and sets a new ratio for later.
  dialog.SetKeepAspectRatio(false);
  dialog.TypeHeight(300);
  EXPECT_EQ(dialog.Width(), 1);
  dialog.TypeWidth(600);
  EXPECT_EQ(dialog.Height(), 300);
  dialog.SetKeepAspectRatio(true);
  dialog.TypeWidth(1000);
  EXPECT_EQ(dialog.Height(), 500);
}

TEST(ExportImageSizes, PresetsSetTheSizeWithinTheLargestSide) {
  struct Case {
    int32_t max_side;
    int32_t preset;
    int32_t width;
    int32_t height;
  };
  // A preset's sides are clamped separately, so the ratio may change: 3840 x 2160 under a limit of
  // 2048 becomes a square. Preset 0 is the viewport, 1200 x 600, which a limit of 1000 turns into
  // 1000 x 600. The kept ratio then follows the clamped size.
  for (const Case c :
       {Case{8192, 1, 1280, 720}, Case{8192, 2, 1920, 1080}, Case{8192, 3, 2560, 1440}, Case{8192, 4, 3840, 2160},
        Case{2048, 4, 2048, 2048}, Case{8192, 5, 2048, 2048}, Case{1000, 0, 1000, 600}}) {
    ExportImageDialog dialog;
    dialog.Open(1200, 600, c.max_side);
    dialog.ChoosePreset(c.preset);
    EXPECT_EQ(dialog.Width(), c.width) << c.preset;
    EXPECT_EQ(dialog.Height(), c.height) << c.preset;
    EXPECT_DOUBLE_EQ(dialog.AspectRatio(), static_cast<double>(c.width) / c.height);
  }
  ExportImageDialog dialog;
  dialog.Open(1200, 600, 8192);
  dialog.TypeWidth(700);
  // Choosing the custom preset brings no size of its own; the typed 700 and the 350 that follows
  // from 2:1 remain.
  dialog.ChoosePreset(ExportImageDialog::kCustomPreset);
  EXPECT_EQ(dialog.Width(), 700);
  EXPECT_EQ(dialog.Height(), 350);
}

TEST(ExportAnimationSizes, WidthStartsAtMost800AndTheHeightFollowsTheView) {
  struct Case {
    int32_t viewport_width;
    int32_t viewport_height;
    int32_t width;
    int32_t height;
  };
  // An empty viewport falls back to 16 x 9. For 3000 x 1000 the width starts at 800 and the height
  // is 800 / 3, rounded to 267. For 400 x 2000 the height stops at 1920, and the ratio of 1:5
  // brings the width down to 384.
  for (const Case c :
       {Case{0, 0, 16, 9}, Case{3000, 1000, 800, 267}, Case{500, 1000, 500, 1000}, Case{400, 2000, 384, 1920}}) {
    ExportAnimationDialog dialog;
    // Set to another value first, to show that Open() puts the frame rate back to 15.
    dialog.frames_per_second = 30;
    dialog.Open(c.viewport_width, c.viewport_height);
    EXPECT_EQ(dialog.Width(), c.width) << c.viewport_width << "x" << c.viewport_height;
    EXPECT_EQ(dialog.Height(), c.height) << c.viewport_width << "x" << c.viewport_height;
    EXPECT_EQ(dialog.frames_per_second, 15);
  }
  ExportAnimationDialog dialog;
  dialog.Open(400, 2000);
  // The smallest width is 16, and 1:5 makes the height 80. The largest width depends on the view:
  // here 384, where the height reaches its limit of 1920.
  dialog.TypeWidth(5);
  EXPECT_EQ(dialog.Width(), 16);
  EXPECT_EQ(dialog.Height(), 80);
  dialog.TypeWidth(5000);
  EXPECT_EQ(dialog.Width(), 384);
}

TEST_F(HeadlessDialogs, ExportImageSendsTheSizeAndOptionsOnEnter) {
  ExportImageDialog dialog;
  dialog.format = 1;
  dialog.transparent_background = true;
  dialog.Open(640, 480, 8192);
  auto draw = [&](std::vector<application::Action>& actions) { dialog.Draw(actions); };
  // A few frames let the dialog appear and take the keyboard before Enter is sent.
  for (int frame = 0; frame < 3; ++frame) Frame(draw);
  const auto exported = ActionsOf<application::ExportImageAction>(Frame(draw, kEnter));
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].width, 640u);
  EXPECT_EQ(exported[0].height, 480u);
  EXPECT_EQ(exported[0].format, 1);
  // The quality was not set in this test, so 90 is the dialog's starting value.
  EXPECT_EQ(exported[0].jpeg_quality, 90);
  // The PNG choice is kept for when PNG comes back.
  EXPECT_TRUE(exported[0].transparent_background);
  EXPECT_FALSE(dialog.IsOpen());
}

TEST(DivideSegments, CountsClampTo2Through1000) {
  DividePrompt prompt;
  EXPECT_EQ(prompt.Segments(), 2);
  for (const auto& [typed, stored] : {std::pair{0, 2}, {1, 2}, {7, 7}, {1000, 1000}, {5000, 1000}, {-3, 2}}) {
    prompt.SetSegments(typed);
    EXPECT_EQ(prompt.Segments(), stored) << typed;
  }
}

TEST_F(HeadlessDialogs, DividePreviewsTheTypedCountAndDividesOnEnter) {
  DividePrompt prompt;
  application::PresentationState presentation;
  presentation.can_divide = true;
  // The state is captured by reference, so changing can_divide between frames reaches the prompt
  // at its next draw.
  auto draw = [&](std::vector<application::Action>& actions) { prompt.Draw(presentation, actions, {10, 10}); };
  prompt.Request();
  Frame(draw);
  ASSERT_TRUE(prompt.Preview());
  Frame(draw);
  Frame(draw, -1, "0");
  // The field still shows what was typed; the preview already shows the smallest count.
  EXPECT_EQ(std::get<application::DividePreview>(*prompt.Preview()).count, 2);
  Frame(draw, -1, "7");
  EXPECT_EQ(std::get<application::DividePreview>(*prompt.Preview()).count, 7);
  // Enter while typing divides at once.
  const auto divided = ActionsOf<application::DivideEdgesAction>(Frame(draw, kEnter));
  ASSERT_EQ(divided.size(), 1u);
  EXPECT_EQ(divided[0].segments, 7u);
  EXPECT_FALSE(prompt.Preview());
  // One more frame shows that the prompt stays closed after dividing; opening it takes a new
  // Request().
  Frame(draw);
  EXPECT_FALSE(prompt.Preview());

  // Reopened with the last count; losing the edges closes it without a division.
  prompt.Request();
  Frame(draw);
  EXPECT_EQ(std::get<application::DividePreview>(*prompt.Preview()).count, 7);
  presentation.can_divide = false;
  EXPECT_TRUE(Frame(draw).empty());
  EXPECT_FALSE(prompt.Preview());
  // Being able to divide again does not bring the prompt back, because losing the edges ended the
  // request.
  presentation.can_divide = true;
  Frame(draw);
  EXPECT_FALSE(prompt.Preview());
}

TEST(ComponentNames, TrimmingAndDuplicates) {
  EXPECT_EQ(TrimComponentName("  Chair  "), "Chair");
  EXPECT_EQ(TrimComponentName("\t\r\nChair Leg\n"), "Chair Leg");
  EXPECT_EQ(TrimComponentName(" \t "), "");
  const std::vector<std::string> existing = {"Chair", "Table"};
  EXPECT_EQ(ComponentNameProblem("Chair", existing), "A component with that name already exists.");
  EXPECT_EQ(ComponentNameProblem(TrimComponentName("Chair "), existing), "A component with that name already exists.");
  // There are three outcomes: no value means the name can be used, a text is the reason to show,
  // and an empty text refuses the name without a reason, as for an empty field.
  EXPECT_EQ(ComponentNameProblem("Chairs", existing), std::nullopt);
  EXPECT_EQ(ComponentNameProblem("", existing), "");
  const std::vector<std::string> unnamed = {""};
  // The duplicate check comes before the one for an empty name, so an existing unnamed component
  // yields the message.
  EXPECT_EQ(ComponentNameProblem("", unnamed), "A component with that name already exists.");
}

// The dialog has no open call: it appears when the state carries a suggested name and closes when
// that name goes away. The tests therefore steer it through component_name_prompt and draw a frame
// after changing it.
TEST_F(HeadlessDialogs, CreateComponentFollowsTheSessionsRequest) {
  CreateComponentDialog dialog;
  application::PresentationState presentation;
  presentation.can_make_component = true;
  presentation.definition_names = {"Chair"};
  presentation.component_name_prompt = "Component#1";
  auto draw = [&](std::vector<application::Action>& actions) { dialog.Draw(presentation, actions, {10, 10}); };
  Frame(draw);
  EXPECT_TRUE(std::holds_alternative<application::SelectionBoxPreview>(*dialog.Preview()));
  // The suggested name is selected whole, so typing replaces it; a taken name cannot be created.
  Frame(draw);
  Frame(draw, -1, "Chair ");
  // The typed "Chair " is trimmed before it is compared, so it matches the existing "Chair". Enter
  // then sends nothing and the dialog stays open.
  EXPECT_TRUE(ActionsOf<application::MakeComponentAction>(Frame(draw, kEnter)).empty());
  EXPECT_TRUE(dialog.Preview());
  EXPECT_EQ(ActionsOf<application::CancelMakeComponentAction>(Frame(draw, kEscape)).size(), 1u);
  EXPECT_FALSE(dialog.Preview());

  // The next request starts from its own suggestion.
  presentation.component_name_prompt.reset();
  Frame(draw);
  presentation.component_name_prompt = "Component#2";
  Frame(draw);
  Frame(draw);
  Frame(draw, -1, "  Chairs  ");
  const auto made = ActionsOf<application::MakeComponentAction>(Frame(draw, kEnter));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].name, "Chairs");
  EXPECT_FALSE(dialog.Preview());

  // The session ending the request closes the dialog without an action.
  presentation.component_name_prompt.reset();
  Frame(draw);
  presentation.component_name_prompt = "Component#3";
  Frame(draw);
  ASSERT_TRUE(dialog.Preview());
  presentation.component_name_prompt.reset();
  // No cancel action here, unlike with Escape: the session has already ended the request and needs
  // no telling.
  EXPECT_TRUE(Frame(draw).empty());
  EXPECT_FALSE(dialog.Preview());
}

}  // namespace
}  // namespace gui::detail
