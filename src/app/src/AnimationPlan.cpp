// The animation export's checked settings and its frame-by-frame progress through the scenes.
#include "app/AnimationPlan.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int32_t kMaxAnimationSide = 1920;

// Display time of frame n: the rounded ends of its interval, so that the delays add up to the exact total.
int32_t FrameDelay(uint64_t n, int32_t frames_per_second) {
  // Elapsed hundredths of a second. At 30 frames per second the ends fall at 0, 3, 7 and 10,
  // giving delays of 3, 4 and 3; rounding each delay alone would total only 9.
  const auto end = [frames_per_second](uint64_t frame) {
    return std::llround(static_cast<double>(frame) * 100.0 / frames_per_second);
  };
  return static_cast<int32_t>(end(n + 1) - end(n));
}

AnimationStep CountFrame(AnimationExportPlan& plan) {
  plan.frame_delay = FrameDelay(plan.frames_recorded, plan.frames_per_second);
  ++plan.frames_recorded;
  return AnimationFrame{};
}

}  // namespace

std::chrono::steady_clock::time_point AnimationExportPlan::Now() const {
  // Depends on the count alone, however long rendering takes: 15 frames at 30 per second give
  // start plus half a second.
  const double nanoseconds = static_cast<double>(frames_recorded) / frames_per_second * 1e9;
  return start + std::chrono::nanoseconds(static_cast<int64_t>(nanoseconds));
}

std::expected<AnimationExportPlan, std::string> ValidateAnimationOptions(const AnimationExportOptions& options,
                                                                         uint64_t scene_count,
                                                                         const model::SceneTransition& transition,
                                                                         std::chrono::steady_clock::time_point start) {
  const auto in = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
  if (!in(options.width, 1, kMaxAnimationSide) || !in(options.height, 1, kMaxAnimationSide) ||
      !in(options.frames_per_second, 5, 30)) {
    return std::unexpected("Animation sizes must be between 1 and 1920 pixels, at 5 to 30 frames per second.");
  }
  if (scene_count < 2) return std::unexpected("Add at least two scenes to export an animation.");
  // At 24 frames per second, 1.5 seconds give 36 frames. A zero or negative result is raised to 1
  // before the unsigned cast.
  const long long hold = std::llround(options.frames_per_second * transition.second_duration);
  return AnimationExportPlan{.width = options.width,
                             .height = options.height,
                             .frames_per_second = options.frames_per_second,
                             .start = start,
                             .hold_frames = static_cast<uint64_t>(std::max(1LL, hold))};
}

AnimationStep StepAnimationPlan(AnimationExportPlan& plan, const PlaybackState& playback) {
  // Playback is not consulted during the hold, because Advance starts it only once the count
  // reaches hold_frames.
  if (plan.frames_recorded < plan.hold_frames) return CountFrame(plan);
  if (!playback.playing) return std::string("The animation export stopped because the view changed.");
  const bool at_first = playback.scene == uint64_t{0};
  // An earlier step set the flag, so the glide back is still recorded. The step that finds it over
  // returns without counting a frame.
  if (plan.back_at_first_scene && (!playback.gliding || !at_first)) return AnimationFinished{};
  // Being at the first scene counts as a return only after a step has seen another one; otherwise
  // the opening would end the recording.
  if (plan.left_first_scene) {
    plan.back_at_first_scene = at_first;
  } else if (!at_first) {
    plan.left_first_scene = true;
    plan.back_at_first_scene = false;
  }
  // Tested after the finish, so an animation that completes at exactly the limit still succeeds.
  if (plan.frames_recorded >= kMaxAnimationFrames) {
    return std::string("The animation is too long to export. Shorten the scenes' glide and pause times.");
  }
  return CountFrame(plan);
}

}  // namespace app
