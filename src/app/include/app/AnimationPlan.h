// The checked settings of an animation export and its progress, frame by frame: the hold on the first scene, the
// playback through the others and the stop once it is back, with each frame's display time.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "model/SceneTransition.h"

namespace app {

// What the Export Animation dialog chooses.
struct AnimationExportOptions {
  int32_t width = 0;
  int32_t height = 0;
  int32_t frames_per_second = 0;
};

// Frames recorded before the file is refused as too long: 10 minutes at 30 frames per second.
inline constexpr uint64_t kMaxAnimationFrames = 18000;

struct AnimationExportPlan {
  int32_t width = 0;
  int32_t height = 0;
  int32_t frames_per_second = 0;
  std::chrono::steady_clock::time_point start;
  uint64_t hold_frames = 1;  // frames of the first scene before the playback starts
  uint64_t frames_recorded = 0;
  bool left_first_scene = false;
  bool back_at_first_scene = false;
  int32_t frame_delay = 0;  // hundredths of a second, of the frame counted last

  // Playback time at the frame about to be recorded: the start plus one frame interval per recorded frame.
  [[nodiscard]] std::chrono::steady_clock::time_point Now() const;
};

// Sides 1 to 1920, 5 to 30 frames per second, at least two scenes; holds the first scene for the pause time (at
// least one frame). `start` is the playback clock's origin.
[[nodiscard]] std::expected<AnimationExportPlan, std::string> ValidateAnimationOptions(
    const AnimationExportOptions& options, uint64_t scene_count, const model::SceneTransition& transition,
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now());

// What the playback shows in the frame just rendered.
struct PlaybackState {
  bool playing = false;
  bool gliding = false;
  std::optional<uint64_t> scene;
};

// Record the frame with the plan's frame delay.
struct AnimationFrame {
  friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};
// Back at the first scene: the frame is not recorded.
struct AnimationFinished {
  friend bool operator==(const AnimationFinished&, const AnimationFinished&) = default;
};
using AnimationStep = std::variant<AnimationFrame, AnimationFinished, std::string>;

// Counts the frame or says why the recording ends (a string: an error).
[[nodiscard]] AnimationStep StepAnimationPlan(AnimationExportPlan& plan, const PlaybackState& playback);

}  // namespace app
