#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunTitle.h"

namespace app {
namespace {

constexpr int64_t kMs = 1'000'000;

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
  std::vector<std::string> titles;

  RunWatchWindow Watch() {
    return {.set_title = [this](std::string_view title) { titles.emplace_back(title); },
            .in_front = [this] { return in_front; },
            .escape_down = [this] { return escape_down; },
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
    ScriptRunTitle title("Model", window.Watch());
    for (const Poll& poll : test.polls) {
      window.now = poll.at_ns;
      window.in_front = poll.in_front;
      window.escape_down = poll.escape_down;
      EXPECT_EQ(title.PollStop(), poll.stops) << poll.at_ns / kMs << " ms";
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
      ScriptRunTitle title("Model", window.Watch());
      for (const int64_t at : test.polls) {
        window.now = at;
        title.PollStop();
      }
    }
    EXPECT_EQ(window.titles, test.titles);
  }
}

}  // namespace
}  // namespace app
