// The session's camera glides, advanced once per frame by the clock: orbiting or straight as the model's scene
// transition says.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "application/DocumentError.h"
#include "foundation/camera/Camera.h"
#include "model/SceneTransition.h"

namespace model {
class Model;
}

namespace application {

class CameraControl {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Replaces the clock glides are timed by; an empty one restores the monotonic clock.
  void SetClock(Clock clock);

  // Starts a glide from `current` (the view camera) to `goal` over `glide_seconds` (0 to 60), with the model's
  // transition kind and pause, or kind 0 and a 1 second pause without a model. Code 4 for a glide time out of
  // range and for an invalid goal; a failure changes nothing.
  [[nodiscard]] std::expected<void, document::DocumentError> GlideTo(const camera::Camera& current,
                                                                     const camera::Camera& goal, double glide_seconds,
                                                                     const model::Model* model);

  // Once per frame: writes the glide's camera into `view_camera`. Stops without a model, and when someone else
  // changed the view camera since the last update.
  void Update(camera::Camera& view_camera, const model::Model* model);

  // Ends every glide.
  void Stop();

  // Scene playback comes with scene glides; until then nothing plays.
  bool IsPlaying() const { return false; }
  bool IsMoving() const { return moving_; }
  // Scene glides come later; no glide has a scene as its goal yet.
  std::optional<uint64_t> CurrentScene() const { return std::nullopt; }
  // The length of the current glide; 0 when nothing moves.
  double GlideSeconds() const { return moving_ ? transition_.glide_time : 0; }

 private:
  static Clock MonotonicClock();

  bool moving_ = false;
  camera::Camera start_camera_;
  camera::Camera goal_camera_;
  model::SceneTransition transition_;
  // When the current glide started, by the clock; a glide with nowhere to go counts as already over.
  std::chrono::steady_clock::time_point start_time_;
  // The view camera as this object last wrote or saw it: any other value means someone else moved the view.
  camera::Camera last_camera_;
  Clock clock_ = MonotonicClock();
};

}  // namespace application
