/*
 * Feeds the run title from a made-up window, poll by poll, and checks when PollStop asks for a
 * stop and which titles the window gets. Clock, focus, key state and queued key events are plain
 * fields read through callbacks, so no real window or waiting is involved. A stop needs an Esc
 * press newer than the start of the run, at a poll with the window in front; it may show in the
 * key's state or only in the queue. The same polls bring up the notice, and the destructor puts
 * the title back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunTitle.h"

namespace app {
namespace {

// Turns milliseconds into the nanoseconds of the window's clock.
constexpr int64_t kMs = 1'000'000;

// What the window reports at one poll, and whether that poll must ask for a stop.
struct Poll {
  int64_t at_ns;
  bool in_front;
  bool escape_down;
  bool stops;
};

// A window whose clock, focus and Esc key the test sets before each poll, recording the titles it was given.
struct FakeWindow {
  int64_t now = 0;
  bool in_front = true;
  bool escape_down = false;
  std::vector<platform::QueuedKeyEvent> queued;
  std::vector<std::string> titles;

  // The callbacks point at this object, so it must stay in place and outlive the title that uses
  // them.
  RunWatchWindow Watch() {
    return {.set_title = [this](std::string_view title) { titles.emplace_back(title); },
            .in_front = [this] { return in_front; },
            .escape_down = [this] { return escape_down; },
            .queued_escape = [this] { return queued; },
            .now = [this] { return now; }};
  }
};

TEST(ScriptRunTitleTest, OnlyAFreshEscInTheWindowInFrontStops) {
  const struct {
    const char* name;
    std::vector<Poll> polls;
  } cases[] = {
      {"held from before the run, then released and pressed again",
       {{0, true, true, false},
        {50 * kMs, true, true, false},
        {100 * kMs, true, false, false},
        {150 * kMs, true, true, true},
        {200 * kMs, true, true, true}}},
      {"pressed while another window is in front",
       {{0, true, false, false}, {50 * kMs, false, true, false}, {100 * kMs, true, true, true}}},
      {"never pressed", {{0, true, false, false}, {50 * kMs, true, false, false}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FakeWindow window;
    // A new title for each case, because it remembers the earlier polls.
    ScriptRunTitle title("Model", window.Watch());
    // In the first case Esc is down at 0 and 50 ms but counts as held from before. The release
    // seen at 100 ms makes the press at 150 ms a fresh one, and the stop then holds at 200 ms. In
    // the second case the poll in the background does not use up the press, so the key still down
    // at 100 ms stops the run.
    for (const Poll& poll : test.polls) {
      window.now = poll.at_ns;
      window.in_front = poll.in_front;
      window.escape_down = poll.escape_down;
      EXPECT_EQ(title.PollStop(), poll.stops) << poll.at_ns / kMs << " ms";
    }
  }
}

// Between two polls the run may be busy for longer than a quick tap of Esc lasts: the window's queued presses and
// releases tell what the key's state at the poll cannot.
TEST(ScriptRunTitleTest, AQueuedFreshPressStopsAndAHeldKeysRepeatsDoNot) {
  using Queued = std::vector<platform::QueuedKeyEvent>;
  // Event times are in milliseconds and are not tied to the poll clock: press(500) is queued at
  // the poll at 50 ms.
  const auto press = [](uint64_t ms) { return platform::QueuedKeyEvent{.press = true, .time_ms = ms}; };
  const auto release = [](uint64_t ms) { return platform::QueuedKeyEvent{.press = false, .time_ms = ms}; };
  struct QueuedPoll {
    bool escape_down;
    Queued queued;  // the whole queue at this poll
    bool in_front;
    bool stops;
  };
  // A release and a press at the same millisecond are a held key repeating, while release(600) and
  // press(650) are a real new press. Events read in the background are used up and do not stop the
  // run later. In the last case the queue shrinks from two events to one, so a new press must be
  // noticed even in a shorter queue.
  const struct {
    const char* name;
    std::vector<QueuedPoll> polls;
  } cases[] = {
      {"a tap between two polls", {{false, {}, true, false}, {false, {press(100), release(140)}, true, true}}},
      {"a held key repeating as presses",
       {{true, {}, true, false}, {true, {press(500), press(530), press(560)}, true, false}}},
      {"a held key repeating as releases and presses at the same moment",
       {{true, {}, true, false}, {true, {release(500), press(500), release(530), press(530)}, true, false}}},
      {"a key held from before, let go and tapped between two polls",
       {{true, {}, true, false}, {false, {press(500), release(600), press(650), release(690)}, true, true}}},
      {"a tap while another window is in front",
       {{false, {}, true, false}, {false, {press(100), release(140)}, false, false}}},
      {"a tap read once is not read again",
       {{false, {}, true, false},
        {false, {press(100), release(140)}, false, false},
        {false, {press(100), release(140)}, true, false}}},
      {"the queue read by the window in between",
       {{false, {press(100), release(140)}, false, false}, {false, {press(300)}, true, true}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FakeWindow window;
    ScriptRunTitle title("Model", window.Watch());
    for (size_t index = 0; index < test.polls.size(); ++index) {
      const QueuedPoll& poll = test.polls[index];
      window.now = static_cast<int64_t>(index) * 50 * kMs;
      window.escape_down = poll.escape_down;
      window.queued = poll.queued;
      window.in_front = poll.in_front;
      EXPECT_EQ(title.PollStop(), poll.stops) << "poll " << index;
    }
  }
}

TEST(ScriptRunTitleTest, ARunOfASecondOrMoreShowsTheNoticeOnceAndGetsItsTitleBack) {
  const std::string notice = "Model — Running script, press Esc to stop";
  const struct {
    std::vector<int64_t> polls;
    std::vector<std::string> titles;
  } cases[] = {
      {{0, 500 * kMs, 1000 * kMs - 1}, {}},
      {{0, 1000 * kMs, 1500 * kMs, 5000 * kMs}, {notice, "Model"}},
  };
  for (const auto& test : cases) {
    FakeWindow window;
    {
      // The inner scope destroys the title before the comparison, which is what adds the closing
      // "Model".
      ScriptRunTitle title("Model", window.Watch());
      for (const int64_t at : test.polls) {
        window.now = at;
        // Esc is never down here, so the result is ignored; the call is made for its effect on the
        // title.
        title.PollStop();
      }
    }
    EXPECT_EQ(window.titles, test.titles);
  }
}

}  // namespace
}  // namespace app
