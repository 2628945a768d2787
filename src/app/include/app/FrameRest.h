// How long the window may rest after a frame before it draws the next one: not at all while something moves or
// recent input still settles, briefly while a document loads, else as long as the interface allows (until the next
// event when nothing in it changes with time) and no longer than until the next deadline that comes without input.
#pragma once

#include <limits>

namespace app {

// Frames drawn after each event before the window may rest: the interface answers some input a frame late
// (a menu opened by a click lays itself out on the next frame).
inline constexpr int kFramesAfterInput = 3;
// Seconds between frames while a model loads, so that its progress shows.
inline constexpr double kLoadingFrameSeconds = 1.0 / 30.0;

struct FrameActivity {
  // Frames still owed to recent input.
  int frames_owed = 0;
  // A snapshot waits to be taken.
  bool capture_waiting = false;
  // The camera glides or the scenes play.
  bool camera_moving = false;
  // A document loads: its progress shows.
  bool loading = false;
  // An import's file is read: nothing shows it, and its end wakes the window.
  bool importing = false;
  // How long the interface may go without a frame (infinity: until the next event).
  double interface_rest = 0.0;
  // How long until something falls due without input: a recovery copy, a plugin's timer (infinity: nothing).
  double deadline_rest = std::numeric_limits<double>::infinity();
};

// Seconds to rest: 0 draws at once, infinity waits for the next event.
[[nodiscard]] double RestSeconds(const FrameActivity& activity);

}  // namespace app
