/*
 * Checks how long the frame loop may rest, given what is going on. Each row describes an activity
 * and the seconds of rest expected from it: zero draws at once, infinity waits with no time limit.
 * Where several limits apply, the shortest one wins.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/FrameRest.h"

namespace app {
namespace {

// Given as the interface's rest so that it sets no limit and the row's other fields decide.
constexpr double kForever = std::numeric_limits<double>::infinity();

struct RestCase {
  const char* what;
  FrameActivity activity;
  double rest;
};

// A waiting snapshot alone forces a frame at once, but not during a load or an import, when it
// waits for the model. Owed frames and a moving camera still give zero then. A deadline only
// shortens the rest: 1.5 against a caret at 0.4 gives 0.4, and one already passed, -0.2, gives 0
// rather than a negative time.
TEST(FrameRest, RestsOnlyWhileNothingMovesOrSettles) {
  const RestCase cases[] = {
      {"nothing happens", {.interface_rest = kForever}, kForever},
      {"input still settles", {.frames_owed = 1, .interface_rest = kForever}, 0.0},
      {"a snapshot waits", {.capture_waiting = true, .interface_rest = kForever}, 0.0},
      {"the camera glides", {.camera_moving = true, .interface_rest = kForever}, 0.0},
      {"a load runs", {.loading = true, .interface_rest = kForever}, kLoadingFrameSeconds},
      {"a load runs while the caret blinks sooner", {.loading = true, .interface_rest = 0.01}, 0.01},
      {"the caret blinks", {.interface_rest = 0.4}, 0.4},
      {"the layout settles", {.interface_rest = 0.0}, 0.0},
      {"a snapshot waits for a load",
       {.capture_waiting = true, .loading = true, .interface_rest = kForever},
       kLoadingFrameSeconds},
      {"an import reads", {.importing = true, .interface_rest = kForever}, kForever},
      {"an import reads while the caret blinks", {.importing = true, .interface_rest = 0.4}, 0.4},
      {"a snapshot waits for an import",
       {.capture_waiting = true, .importing = true, .interface_rest = kForever},
       kForever},
      {"input settles during an import", {.frames_owed = 1, .importing = true, .interface_rest = kForever}, 0.0},
      {"a gliding camera during a load", {.camera_moving = true, .loading = true, .interface_rest = kForever}, 0.0},
      {"a recovery copy falls due", {.interface_rest = kForever, .deadline_rest = 1.5}, 1.5},
      {"the caret blinks before the deadline", {.interface_rest = 0.4, .deadline_rest = 1.5}, 0.4},
      {"a deadline passed", {.interface_rest = kForever, .deadline_rest = -0.2}, 0.0},
      {"a deadline during input", {.frames_owed = 2, .interface_rest = kForever, .deadline_rest = 5.0}, 0.0},
  };
  // Exact comparison of doubles works because the expected rest is one of the values put in, or
  // zero, and not a computed sum.
  for (const RestCase& test : cases) EXPECT_EQ(RestSeconds(test.activity), test.rest) << test.what;
}

}  // namespace
}  // namespace app
