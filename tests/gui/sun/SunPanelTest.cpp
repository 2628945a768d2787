// Tests of the Sun panel's controls and of its preview and commit protocol, driven frame by frame.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <variant>
#include <vector>

#include "WidgetHarness.h"
#include "application/commands/CommandRegistry.h"
#include "sun/SunControls.h"
#include "sun/SunPanel.h"

namespace gui::detail {
namespace {

// Checks the sun controls at two levels. The first tests call the geometry and sky-path functions
// directly with plain numbers. The fixture then drives a real panel: mouse state is set, Draw runs
// one frame, and the actions that frame emitted are returned and sorted into previews and commits.
// The tests never apply those actions to the presentation, so the panel keeps its own drag state
// from one Draw to the next. A drag test must therefore find the dial, press and move, and only
// then release, close or swap the model.
TEST(SunControlGeometry, Table) {
  // The dial: up is north, down south, left west; the arc keeps the sun from 2 to 90 degrees.
  EXPECT_DOUBLE_EQ(DialAzimuth(0, -10), 0.0);
  EXPECT_DOUBLE_EQ(DialAzimuth(10, 0), 90.0);
  EXPECT_DOUBLE_EQ(DialAzimuth(0, 10), 180.0);
  EXPECT_DOUBLE_EQ(DialAzimuth(-10, 0), 270.0);
  // Below the horizon the nearer end of the arc wins: 2 degrees on the right, 90 on the left.
  EXPECT_DOUBLE_EQ(ArcElevation(10, 5), 2.0);
  EXPECT_DOUBLE_EQ(ArcElevation(-10, 5), 90.0);
  EXPECT_NEAR(ArcElevation(10, -10), 45.0, 1e-9);
  // Just above the horizon the true angle is about 0.06 degrees, which is raised to the lower
  // limit of 2.
  EXPECT_DOUBLE_EQ(ArcElevation(10, -0.01f), 2.0);

  EXPECT_EQ(WorldMapHeight(360), 142.0f);
  EXPECT_EQ(WorldMapHeight(300), 118.0f);

  EXPECT_DOUBLE_EQ(TrackHour(0.0f), 0.0);
  // The track ends at 23:59 and not at 24:00, so its right end still belongs to the same day.
  EXPECT_DOUBLE_EQ(TrackHour(1.0f), 23.983333);
  EXPECT_DOUBLE_EQ(TrackHour(0.5f), 12.0);
  // 0.5015 lies about two minutes past noon and falls back to 12:00; 0.504 lies over five minutes
  // past it and gives 12:05.
  EXPECT_DOUBLE_EQ(TrackHour(0.5015f), 12.0);  // steps of five minutes
  EXPECT_NEAR(TrackHour(0.504f), 12.0 + 5.0 / 60.0, 1e-12);

  model::SunSettings leap;
  leap.year = 2024;
  EXPECT_EQ(DaysInYear(2024), 366);
  SetDayOfYear(leap, 366);
  EXPECT_EQ(leap.month, 12);
  EXPECT_EQ(leap.day, 31);
  // January's 31 days plus 29 make day 60 the leap day. The call with -5 below is held at the
  // first day of the year.
  SetDayOfYear(leap, 60);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  SetDayOfYear(leap, -5);
  EXPECT_EQ(leap.month, 1);
  EXPECT_EQ(leap.day, 1);
  EXPECT_EQ(DayOfYear(leap), 1);
}

TEST(SunControlGeometry, SkyPathsAreComputedAgainOnlyForAnotherSiteOrDay) {
  SkyPathCache cache;
  model::SunSettings sun;
  ASSERT_TRUE(RefreshSkyPaths(cache, sun));
  EXPECT_EQ(cache.path.size(), 289u);
  struct Case {
    const char* change;
    void (*apply)(model::SunSettings&);
    bool recomputed;
  };
  // The offset case also clears the time zone, so it changes two fields together.
  const Case cases[] = {
      {"the hour", [](model::SunSettings& s) { s.hour = 9.5; }, false},
      {"the angles and shadows", [](model::SunSettings& s) { s.azimuth = 10, s.elevation = 5, s.shadows = true; },
       false},
      {"the place's name", [](model::SunSettings& s) { s.location = "Elsewhere"; }, false},
      {"the day", [](model::SunSettings& s) { s.day = 22; }, true},
      {"the year", [](model::SunSettings& s) { s.year = 2027; }, true},
      {"the latitude", [](model::SunSettings& s) { s.latitude = -33.9; }, true},
      {"the longitude", [](model::SunSettings& s) { s.longitude = 151.2; }, true},
      {"the offset", [](model::SunSettings& s) { s.utc_offset = 1.0, s.time_zone.clear(); }, true},
  };
  for (const Case& c : cases) {
    model::SunSettings changed = sun;
    c.apply(changed);
    // The base sun is put back into the cache after this check. Without that, the previous case's
    // change would still be cached and the next case would recompute for the wrong reason.
    EXPECT_EQ(RefreshSkyPaths(cache, changed), c.recomputed) << c.change;
    (void)RefreshSkyPaths(cache, sun);
  }
}

class SunPanelTest : public gui_test::WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    presentation_.editable = true;
    presentation_.model_serial = 1;
    presentation_.sun.real_sun = false;
  }

  // Runs one frame and hands back what the panel asked for. With the panel closed only the preview
  // check runs.
  std::vector<application::Action> Draw() {
    std::vector<application::Action> actions;
    Frame([&] {
      // Called in every frame, open or not, because a closed panel gets no DrawContent call in
      // which it could end its preview.
      panel_.EndPreviewIfClosed(open_, actions);
      if (open_) panel_.DrawContent(presentation_, registry_, std::nullopt, actions);
      // The id depends on the window being drawn, so the comparison has to happen inside the
      // frame.
      dial_hovered_ = ImGui::GetHoveredID() == ImGui::GetID("azimuth dial");
    });
    return actions;
  }

  // The dial's centre, found by moving the pointer down the panel until the dial is under it.
  ImVec2 FindDial() {
    for (float y = 40; y < 400; y += 4) {
      MoveMouse({110, y});
      Draw();
      // The first hit is within one 4-pixel step of the dial's top edge, so adding half of the 200
      // pixels gives its centre.
      if (dial_hovered_) return {110, y + 100};  // the dial is 200 pixels square here, 8 pixels in from the left
    }
    // This records a failure without stopping the test; the caller goes on with the point 0, 0.
    ADD_FAILURE() << "no dial";
    return {};
  }

  // The pointers refer into the vector passed in. Keep that vector alive in a variable whenever
  // the result is used beyond the same expression.
  static std::vector<const application::PreviewSunAction*> Previews(const std::vector<application::Action>& actions) {
    std::vector<const application::PreviewSunAction*> found;
    for (const auto& action : actions) {
      if (const auto* preview = std::get_if<application::PreviewSunAction>(&action)) found.push_back(preview);
    }
    return found;
  }
  static std::vector<const application::SetSunAction*> Sets(const std::vector<application::Action>& actions) {
    std::vector<const application::SetSunAction*> found;
    for (const auto& action : actions) {
      if (const auto* set = std::get_if<application::SetSunAction>(&action)) found.push_back(set);
    }
    return found;
  }

  // Presses north of the dial's centre and drags round to the east, one frame per step; every action appended.
  std::vector<application::Action> DragDialEast(ImVec2 centre) {
    std::vector<application::Action> all;
    MoveMouse({centre.x, centre.y - 50});
    SetButton(0, true);
    for (int step = 0; step <= 4; ++step) {
      // 0.3927 is about an eighth of pi, or 22.5 degrees, so steps 0 to 4 run from north to 90
      // degrees.
      const float angle = 0.3927f * static_cast<float>(step);
      // Screen y grows downwards, hence the minus before the cosine. The button is still held when
      // the drag returns.
      MoveMouse({centre.x + 50 * std::sin(angle), centre.y - 50 * std::cos(angle)});
      for (auto& action : Draw()) all.push_back(std::move(action));
    }
    return all;
  }

  application::PresentationState presentation_;
  application::CommandRegistry registry_;
  ImSun panel_;
  bool open_ = true;
  bool dial_hovered_ = false;
};

TEST_F(SunPanelTest, DialDragPreviewsThenCommitsOnceOnRelease) {
  const ImVec2 dial = FindDial();
  const auto during = DragDialEast(dial);
  const auto previews = Previews(during);
  ASSERT_FALSE(previews.empty());
  EXPECT_TRUE(Sets(during).empty());
  // A preview with a sun shows that sun; a preview without one ends the showing, as the next two
  // tests check.
  ASSERT_TRUE(previews.back()->sun);
  EXPECT_NEAR(previews.back()->sun->azimuth, 90.0, 1.0);
  EXPECT_TRUE(previews.back()->sun->shadows);

  SetButton(0, false);
  const auto after = Draw();
  const auto sets = Sets(after);
  ASSERT_EQ(sets.size(), 1u);
  // The commit carries exactly the last previewed sun, so releasing causes no jump.
  EXPECT_EQ(sets.front()->sun, *previews.back()->sun);
  EXPECT_FALSE(panel_.Pending());
  // A further frame sends nothing, so the release is not committed twice.
  EXPECT_TRUE(Draw().empty());
}

TEST_F(SunPanelTest, ClosingDuringADragEndsThePreview) {
  const ImVec2 dial = FindDial();
  ASSERT_FALSE(Previews(DragDialEast(dial)).empty());
  // The button is still down here, so the preview must end through closing alone.
  open_ = false;
  const auto closed = Draw();
  const auto previews = Previews(closed);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_FALSE(previews.front()->sun);
  SetButton(0, false);
  // The late release must not commit the abandoned drag.
  EXPECT_TRUE(Draw().empty());
}

TEST_F(SunPanelTest, AnotherModelEndsThePreviewUntilRelease) {
  const ImVec2 dial = FindDial();
  ASSERT_FALSE(Previews(DragDialEast(dial)).empty());
  // A new serial stands for a replaced model while the drag is going on.
  presentation_.model_serial = 2;
  const auto replaced = Draw();
  ASSERT_EQ(Previews(replaced).size(), 1u);
  EXPECT_FALSE(Previews(replaced).front()->sun);
  MoveMouse({dial.x - 50, dial.y});  // still held, moving on
  // The held button must not start a new preview on the new model; the release below must not
  // commit the old drag to it.
  EXPECT_TRUE(Draw().empty());
  SetButton(0, false);
  EXPECT_TRUE(Draw().empty());
}

TEST_F(SunPanelTest, StoredSunOutOfRangeIsCorrectedAndEditable) {
  presentation_.sun.latitude = 120.0;
  presentation_.sun.month = 2;
  presentation_.sun.day = 30;
  EXPECT_TRUE(Draw().empty());  // showing the corrected values sends nothing
  const ImVec2 dial = FindDial();
  const auto during = DragDialEast(dial);
  const auto previews = Previews(during);
  ASSERT_FALSE(previews.empty());
  ASSERT_TRUE(previews.back()->sun);
  EXPECT_TRUE(previews.back()->sun->IsValid());
  // The latitude of 120 is held at the pole, and 30 February becomes the 28th, the last day of
  // that month in the default year.
  EXPECT_EQ(previews.back()->sun->latitude, 90.0);
  EXPECT_EQ(previews.back()->sun->day, 28);
  SetButton(0, false);
  EXPECT_EQ(Sets(Draw()).size(), 1u);
}

}  // namespace
}  // namespace gui::detail
