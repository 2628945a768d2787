// The sun through the session: committing settings, the panel's preview, and the Sun tool it hands its preview to.
#include <gtest/gtest.h>

#include "application/session/SessionFrame.h"
#include "application/sun/SunPreviewState.h"
#include "model/Model.h"
#include "session/SessionFixture.h"

namespace application::session_test {
namespace {

using SessionSunTest = SessionTest;

// The undo name follows from which field differs between the committed sun and the new one, so
// `sun` is carried along and differs from the model in one field at a time: first the shadows,
// then the azimuth. Applying equal settings succeeds but records no step.
TEST_F(SessionSunTest, SunActionsNameTheirStepAndSkipTheUnchanged) {
  model::SunSettings sun = session.GetModel().GetSun();
  const uint64_t undo_count = session.GetModel().GetUndoCount();
  ASSERT_TRUE(session.Apply(SetSunAction{sun}).has_value());
  EXPECT_EQ(session.GetModel().GetUndoCount(), undo_count);

  sun.shadows = true;
  ASSERT_TRUE(session.Apply(SetSunAction{sun}).has_value());
  EXPECT_EQ(session.BuildPresentation().undo_name, "Toggle shadows");
  sun.azimuth = 100;
  ASSERT_TRUE(session.Apply(SetSunAction{sun}).has_value());
  EXPECT_EQ(session.BuildPresentation().undo_name, "Move sun");
  EXPECT_EQ(session.GetModel().GetSun(), sun);
  EXPECT_EQ(session.GetModel().GetUndoCount(), undo_count + 2);

  // Only the hour differs from the committed sun here, so the refusal is due to the value 24. A
  // refused action leaves the undo count at two steps.
  sun.hour = 24;
  EXPECT_FALSE(session.Apply(SetSunAction{sun}).has_value());
  EXPECT_EQ(session.GetModel().GetUndoCount(), undo_count + 2);
}

TEST_F(SessionSunTest, CommittingDropsThePanelPreview) {
  model::SunSettings previewed = session.GetModel().GetSun();
  previewed.shadows = true;
  ASSERT_TRUE(session.Apply(PreviewSunAction{previewed}).has_value());
  EXPECT_TRUE(session.BuildFrame().presentation.shadows);
  // The committed sun equals the model's own, so nothing in the model changes, yet the preview
  // must still go. The frame then falls back to the model's shadows, which are off.
  ASSERT_TRUE(session.Apply(SetSunAction{session.GetModel().GetSun()}).has_value());
  EXPECT_FALSE(session.BuildFrame().presentation.shadows);
}

TEST_F(SessionSunTest, TheSunToolIsSelectable) {
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kSun}).has_value());
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kSun);
}

TEST(SunPreviewState, ThePanelPreviewLivesWithItsModel) {
  SunPreviewState state;
  model::SunSettings panel;
  panel.azimuth = 10;
  model::SunSettings dragged;
  dragged.azimuth = 20;
  // The 7 ties the panel's sun to one model. The tool's sun is set without such a number, which is
  // why DropIfStale leaves it alone below.
  state.Preview(panel, 7);
  state.SetPreview(dragged);
  EXPECT_EQ(state.Shown(), dragged) << "the tool's sun wins while it places one";

  state.DropIfStale(7);
  EXPECT_EQ(state.CurrentSettings(), panel);
  state.DropIfStale(8);
  EXPECT_FALSE(state.CurrentSettings().has_value());
  // The check against 8 has already dropped the panel's sun, so it is set again to show that
  // having no model drops it too.
  state.Preview(panel, 7);
  state.DropIfStale(std::nullopt);
  EXPECT_FALSE(state.CurrentSettings().has_value());
  EXPECT_EQ(state.ToolPreview(), dragged) << "never touched by the model's changes";

  state.SetPreview(std::nullopt);
  state.Preview(panel, 7);
  EXPECT_EQ(state.Shown(), panel);
}

}  // namespace
}  // namespace application::session_test
