/*
 * Checks the welcome screen from its rules up to its clicks. The first tests need no drawing: they
 * ask when starting to model makes a new document, and follow the tip of a chosen sample through
 * serials, loading flags and frame numbers. The frame tests draw the screen in a headless ImGui
 * context, where Open only places a request and later frames show the popup. What the user chose
 * is read from the queued actions.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "GuiFixture.h"
#include "HeadlessImGuiTest.h"
#include "application/presentation/PresentationState.h"
#include "detail/EventInput.h"
#include "detail/WelcomeScreen.h"

namespace gui::detail {
namespace {

using gui_test::ActionsOf;

TEST(WelcomeRules, StartModelingReplacesOnlyTheUntouchedStartupModel) {
  const StartModelingState fresh{.units_differ = true,
                                 .can_make_document = true,
                                 .modified = false,
                                 .named = false,
                                 .shown_at_startup = true,
                                 .model_unchanged_since_open = true};
  EXPECT_TRUE(StartModelingMakesNewDocument(fresh));
  // Each function breaks one of the six conditions. It works on a fresh copy, so each condition is
  // shown to matter by itself.
  for (auto spoil : std::initializer_list<void (*)(StartModelingState&)>{
           [](StartModelingState& s) { s.units_differ = false; },
           [](StartModelingState& s) { s.can_make_document = false; }, [](StartModelingState& s) { s.modified = true; },
           [](StartModelingState& s) { s.named = true; }, [](StartModelingState& s) { s.shown_at_startup = false; },
           [](StartModelingState& s) { s.model_unchanged_since_open = false; }}) {
    StartModelingState state = fresh;
    spoil(state);
    EXPECT_FALSE(StartModelingMakesNewDocument(state));
  }
  // The combo shows the preset of the unit whatever its decimals.
  EXPECT_EQ(WelcomeUnitPreset({.lengthUnit = 0, .decimals = 5}), 3);
  // The preset's place in the list is not the unit's number: unit 0 is preset 3 and unit 3 is
  // preset 1.
  EXPECT_EQ(WelcomeUnitPreset({.lengthUnit = 3, .decimals = 0}), 1);
  EXPECT_EQ(WelcomeUnitPreset({.lengthUnit = 5}), 5);
}

// Lives as long as the program, so the one-element spans handed to the screens stay valid.
const application::SampleModel kSample{.id = "house", .title = "House", .description = "A house.", .hint = "Orbit."};

// The tip waits for the model to change. The choice is made at serial 4 in frame 10, loading is
// seen in frame 11, and the tip shows once loading is over and the serial is 5.
TEST(WelcomeTip, ShowsOnceTheChosenSampleIsInstalled) {
  WelcomeScreen screen(std::span(&kSample, 1));
  application::PresentationState presentation;
  presentation.model_serial = 4;
  std::vector<application::Action> actions;
  screen.ChooseSample(kSample, presentation, 10, actions);
  ASSERT_EQ(ActionsOf<application::OpenSampleAction>(actions).size(), 1u);
  EXPECT_EQ(ActionsOf<application::OpenSampleAction>(actions)[0].sample, "house");
  // The choice is reported once, as a sample.
  screen.ChooseSample(kSample, presentation, 10, actions);
  ASSERT_EQ(ActionsOf<application::ReportWelcomeChoiceAction>(actions).size(), 1u);
  EXPECT_EQ(ActionsOf<application::ReportWelcomeChoiceAction>(actions)[0].choice, 0);
  presentation.loading = true;
  screen.UpdateTip(presentation, 11);
  EXPECT_FALSE(screen.TipShowing(presentation));
  presentation.loading = false;
  presentation.model_serial = 5;
  // Thirty frames after the choice, but the wait does not run out, because a load was seen in the
  // meantime.
  screen.UpdateTip(presentation, 40);
  EXPECT_TRUE(screen.TipShowing(presentation));
  // Taking the request clears it, so a second call finds none.
  EXPECT_TRUE(screen.TakeScenesRequest());
  EXPECT_FALSE(screen.TakeScenesRequest());
  // Edits keep it; another model ends it.
  screen.UpdateTip(presentation, 90);
  EXPECT_TRUE(screen.TipShowing(presentation));
  presentation.model_serial = 6;
  screen.UpdateTip(presentation, 91);
  // Going back to the sample's serial does not bring the tip back: it was dropped for good when
  // serial 6 was seen.
  presentation.model_serial = 5;
  EXPECT_FALSE(screen.TipShowing(presentation));
}

TEST(WelcomeTip, ADroppedOrCancelledOpenDropsTheTip) {
  application::PresentationState presentation;
  presentation.model_serial = 4;
  std::vector<application::Action> actions;
  {
    // No load within 30 frames.
    WelcomeScreen screen(std::span(&kSample, 1));
    screen.ChooseSample(kSample, presentation, 10, actions);
    // Frame 40 is 30 frames after the choice and frame 41 is 31, with no load seen in either. The
    // model that arrives in frame 42 is then taken for another one and gets no tip.
    screen.UpdateTip(presentation, 40);
    screen.UpdateTip(presentation, 41);
    presentation.model_serial = 5;
    screen.UpdateTip(presentation, 42);
    EXPECT_FALSE(screen.TipShowing(presentation));
  }
  {
    // The discard prompt was seen and then cancelled.
    presentation.model_serial = 4;
    WelcomeScreen screen(std::span(&kSample, 1));
    screen.ChooseSample(kSample, presentation, 10, actions);
    presentation.save_prompt_pending = true;
    screen.UpdateTip(presentation, 11);
    // A prompt that goes away without a load following means that the open was cancelled, so the
    // next change of model has nothing to do with the sample.
    presentation.save_prompt_pending = false;
    screen.UpdateTip(presentation, 12);
    presentation.model_serial = 5;
    screen.UpdateTip(presentation, 13);
    EXPECT_FALSE(screen.TipShowing(presentation));
  }
}

class WelcomeScreenFrames : public gui_test::HeadlessImGuiTest {
 protected:
  std::vector<application::Action> Frame(WelcomeScreen& screen, const application::PresentationState& presentation,
                                         int key = -1) {
    // The qualified name is needed: this method hides the base's Frame and would otherwise be
    // looked up first.
    return HeadlessImGuiTest::Frame(
        [&](std::vector<application::Action>& actions) { screen.Draw(presentation, actions); }, key);
  }
  bool WelcomeOpen() {
    for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
      // A popup that has been opened but not yet drawn has no window, so the pointer is tested
      // before the name is read. Only the start of the name is compared.
      if (popup.Window != nullptr && std::string_view(popup.Window->Name).starts_with("Welcome to Quarvel"))
        return true;
    }
    return false;
  }
};

TEST_F(WelcomeScreenFrames, EscapeStartsModelingInANewModelOfTheChosenUnits) {
  application::PresentationState presentation;
  presentation.session_idle = true;
  presentation.model_serial = 3;
  presentation.new_model_units = {.lengthUnit = 3, .decimals = 1};
  // Escape closes the screen in both cases, but it makes a new document only if the screen was
  // opened at startup.
  for (const bool at_startup : {true, false}) {
    WelcomeScreen screen(std::span<const application::SampleModel>{});
    screen.Open(at_startup);
    Frame(screen, presentation);
    Frame(screen, presentation);
    EXPECT_TRUE(WelcomeOpen());
    const std::vector<application::Action> actions = Frame(screen, presentation, 256);
    EXPECT_EQ(ActionsOf<application::NewDocumentAction>(actions).size(), at_startup ? 1u : 0u);
    Frame(screen, presentation);
    EXPECT_FALSE(WelcomeOpen());
  }
}

// Dismiss has to withdraw a request that no frame has acted on yet, or the popup would still open
// in the next one.
TEST_F(WelcomeScreenFrames, ADropBeforeItShowsCancelsTheRequest) {
  application::PresentationState presentation;
  WelcomeScreen screen(std::span<const application::SampleModel>{});
  screen.Open(true);
  screen.Dismiss();
  Frame(screen, presentation);
  Frame(screen, presentation);
  EXPECT_FALSE(WelcomeOpen());
  EXPECT_FALSE(screen.IsRequested());
}

// The import card shows only where importing works: clicks down the whole column of choices ask for an import
// only then.
TEST_F(WelcomeScreenFrames, OffersImportOnlyWhereImportingWorks) {
  // Returns whether any click down the column asked for an import. It tries heights from 0 to 696
  // in steps of 6 pixels, so the test needs no knowledge of where the card lies, only that it is
  // taller than a step.
  const auto import_requested = [this](bool import_enabled) {
    application::PresentationState presentation;
    presentation.session_idle = true;
    presentation.import_enabled = import_enabled;
    for (float y = 0; y < 700; y += 6) {
      // A fresh screen for every click: a choice closes it.
      if (!ImGui::GetCurrentContext()->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);
      WelcomeScreen screen(std::span<const application::SampleModel>{});
      screen.Open(false);
      ImGuiIO& io = ImGui::GetIO();
      // The mouse is kept off the window while the popup appears and takes its size, so nothing is
      // hovered too early.
      io.MousePos = {-1, -1};
      for (int frame = 0; frame < 3; ++frame) Frame(screen, presentation);
      const ImGuiWindow* welcome = ImGui::GetTopMostPopupModal();
      if (welcome == nullptr) continue;
      io.MousePos = {welcome->Pos.x + welcome->Size.x * 0.7f, welcome->Pos.y + y};
      Frame(screen, presentation);
      std::vector<application::Action> actions;
      // Press and release need a frame each, since ImGui reads the button's state once per frame.
      // The actions of both frames are joined because either may carry the choice.
      io.MouseDown[0] = true;
      actions = Frame(screen, presentation);
      io.MouseDown[0] = false;
      const std::vector<application::Action> released = Frame(screen, presentation);
      actions.insert(actions.end(), released.begin(), released.end());
      if (!ActionsOf<application::RequestImportAction>(actions).empty()) return true;
    }
    return false;
  };
  EXPECT_TRUE(import_requested(true));
  EXPECT_FALSE(import_requested(false));
}

}  // namespace
}  // namespace gui::detail
