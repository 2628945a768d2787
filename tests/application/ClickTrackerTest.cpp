/*
 * Checks how ClickTracker counts repeated clicks on one element and what breaks the count. Input
 * events go to ObserveEvent, which follows the press and forgets the sequence when something
 * interrupts it; a finished click then goes to CountClick with the element hit, the position and
 * the time. The tests supply the times themselves, so none depends on how fast it runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/input/ClickTracker.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace application::click_tracker_test {
namespace {

using P2 = cgmath::Point2<float>;

// Times are in nanoseconds, so this is one millisecond.
constexpr int64_t kMs = 1'000'000;

ViewportEvent Press(P2 at, uint32_t modifiers = 0, MouseButton button = MouseButton::kLeft) {
  return ViewportEvent{ViewportEventKind::kButtonDown, at, 0, 0, button, InputKey::kNone, modifiers};
}
ViewportEvent Release(P2 at) {
  return ViewportEvent{ViewportEventKind::kButtonUp, at, 0, 0, MouseButton::kLeft, InputKey::kNone, 0};
}
// Sets only the kind and position; the remaining fields keep their defaults.
ViewportEvent Event(ViewportEventKind kind, P2 at = {}) {
  return ViewportEvent{kind, at};
}

class ClickTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto operation = model.BeginOperation("Edges");
    // The two edges are parallel and share no vertex, so they are separate elements to click on.
    for (double x : {0.0, 1.0}) {
      ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {}).has_value());
    }
    ASSERT_TRUE(operation->Commit().has_value());
    edges = model.GetRootEntities().GetEdges();
  }

  // A plain press and release at `at`, then the count of a click on `element` at `time`.
  int Click(const std::optional<model::Entity>& element, P2 at, int64_t time) {
    tracker.ObserveEvent(Press(at), 0, at);
    tracker.ObserveEvent(Release(at), 0, at);
    return tracker.CountClick(element, at, time);
  }

  model::Model model;
  std::vector<model::Edge> edges;
  ClickTracker tracker;
};

TEST_F(ClickTrackerTest, ClicksCountWithin500MillisecondsAndFourPixels) {
  struct Case {
    std::string name;
    int64_t second_time;
    P2 second_at;
    int expected;
  };
  // The first click is at (10, 10) at time 0. Both limits are inclusive: 500 ms and 4 pixels still
  // make a second click. A time before the last click starts a new count.
  const std::vector<Case> cases = {
      {"500 ms exactly", 500 * kMs, {10, 10}, 2}, {"a nanosecond later", 500 * kMs + 1, {10, 10}, 1},
      {"4 pixels away", 100 * kMs, {14, 10}, 2},  {"4.01 pixels away", 100 * kMs, {14.01f, 10}, 1},
      {"earlier than the last", -1, {10, 10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the previous case's click on the same edge, so each case begins at 1.
    tracker.Reset();
    ASSERT_EQ(Click(edges[0], {10, 10}, 0), 1);
    EXPECT_EQ(Click(edges[0], c.second_at, c.second_time), c.expected);
  }
}

TEST_F(ClickTrackerTest, ThirdClicksGoOnCountingAndAnotherElementStartsAgain) {
  EXPECT_EQ(Click(edges[0], {0, 0}, 0), 1);
  EXPECT_EQ(Click(edges[0], {0, 0}, 100 * kMs), 2);
  EXPECT_EQ(Click(edges[0], {0, 0}, 200 * kMs), 3);
  EXPECT_EQ(Click(edges[1], {0, 0}, 300 * kMs), 1);
  EXPECT_EQ(Click(std::nullopt, {0, 0}, 400 * kMs), 0);
  // The last click on this edge was only 150 ms ago at the same place, so the count would be 2 if
  // the click on nothing had not come between.
  EXPECT_EQ(Click(edges[1], {0, 0}, 450 * kMs), 1) << "a click on nothing forgets the element";
}

TEST_F(ClickTrackerTest, TheSequenceBreaksOnModifiersCaptureWheelKeysFocusAndOtherButtons) {
  struct Case {
    std::string name;
    ViewportEvent event;
    uint16_t capture;
    bool reports_break;
  };
  // Each event here breaks the sequence, but ObserveEvent returns true for only three: the
  // interface taking the mouse, lost focus and the pointer leaving. For the others it returns
  // false although the element is forgotten just the same.
  const std::vector<Case> cases = {
      {"shift press", Press({0, 0}, kModifierShift), 0, false},
      {"interface takes the mouse", Event(ViewportEventKind::kPointerMove), kCaptureMouse, true},
      {"wheel", Event(ViewportEventKind::kWheel), 0, false},
      {"key press", Event(ViewportEventKind::kKeyDown), 0, false},
      {"focus lost", Event(ViewportEventKind::kFocusLost), 0, true},
      {"pointer left", Event(ViewportEventKind::kPointerLeft), 0, true},
      {"middle press", Press({0, 0}, 0, MouseButton::kMiddle), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracker.Reset();
    ASSERT_EQ(Click(edges[0], {0, 0}, 0), 1);
    EXPECT_EQ(tracker.ObserveEvent(c.event, c.capture, {0, 0}), c.reports_break);
    EXPECT_FALSE(tracker.IsArmed());
    // At the same place and 100 ms later this would count as 2 if the tracker still remembered the
    // edge.
    EXPECT_EQ(tracker.CountClick(edges[0], {0, 0}, 100 * kMs), 1) << "the element was forgotten";
  }
}

TEST_F(ClickTrackerTest, ADragOfMoreThanFourPixelsBreaksButAWobbleDoesNot) {
  tracker.ObserveEvent(Press({0, 0}), 0, {0, 0});
  // The distance is measured from the press to the position in the last argument, since the
  // event's own position stays at its default here. 3 pixels is within the limit of 4, and 5 is
  // beyond it.
  EXPECT_FALSE(tracker.ObserveEvent(Event(ViewportEventKind::kPointerMove), 0, {3, 0}));
  EXPECT_TRUE(tracker.IsArmed());
  EXPECT_TRUE(tracker.ObserveEvent(Event(ViewportEventKind::kPointerMove), 0, {5, 0}));
  EXPECT_FALSE(tracker.IsArmed());
  // The break is reported once; later moves have no press left to break, however far they go.
  EXPECT_FALSE(tracker.ObserveEvent(Event(ViewportEventKind::kPointerMove), 0, {50, 0})) << "no longer pressed";
}

}  // namespace
}  // namespace application::click_tracker_test
