// The session's camera glides, advanced once per frame by the clock: to a camera a caller asks for, to one scene,
// or through all scenes in a loop (playback), resting at each for the transition's pause. The view stays the owner
// of the camera: the control gives up as soon as anything else moves it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "application/document/DocumentError.h"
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

  // Starts a straight glide from `current` (the view camera) to `goal` over `glide_seconds` (0 to 60), whatever the
  // scene transition: a camera asked for by a caller is reached in a line, not swung round a target the caller did
  // not choose to circle. Ends any playback. Code 4 for a glide time out of range and for an invalid goal; a failure
  // changes nothing.
  [[nodiscard]] std::expected<void, document::DocumentError> GlideTo(const camera::Camera& current,
                                                                     const camera::Camera& goal, double glide_seconds,
                                                                     const model::Model* model);

  // Glides to scene `index` of `model` as its scene transition says (orbit or straight), over `glide_seconds`
  // instead of the transition's glide time. Ends any playback. Code 4 for a glide time out of range; the caller
  // checks the index.
  [[nodiscard]] std::expected<void, document::DocumentError> ShowScene(const camera::Camera& current,
                                                                       const model::Model& model, uint64_t index,
                                                                       double glide_seconds);

  // Plays the model's scenes in a loop, from the scene after the first whose camera the view shows exactly (the
  // first scene when none does). Nothing plays without scenes; with one, the glide to it ends the playback.
  void Play(const camera::Camera& current, const model::Model& model);

  // Once per frame: writes the glide's camera into `view_camera` and returns the scene reached, whose state the
  // caller applies. A shown scene is reported at the first update, each scene of a playback at the update after the
  // one that glides off towards it. Stops without a model, and when someone else changed the view camera since the
  // last update.
  std::optional<uint64_t> Update(camera::Camera& view_camera, const model::Model* model);

  // Ends every glide and the playback.
  void Stop();
  // Stops and drops a scene report still due: for when the model it names is replaced.
  void Forget();

  bool IsPlaying() const { return playing_; }
  bool IsMoving() const { return moving_; }
  // The scene being glided to or rested at.
  std::optional<uint64_t> CurrentScene() const { return scene_; }
  // The length of the current glide; 0 when nothing moves.
  double GlideSeconds() const { return moving_ ? transition_.glide_time : 0; }

 private:
  static Clock MonotonicClock();

  void StartGlide(const camera::Camera& current, const camera::Camera& goal, std::chrono::steady_clock::time_point now);
  void StartSceneGlide(const camera::Camera& current, const model::Model& model, uint64_t index,
                       const model::SceneTransition& transition, std::chrono::steady_clock::time_point now);

  bool playing_ = false;
  bool moving_ = false;
  std::optional<uint64_t> scene_;
  // The scene to report at the end of the next update, and during playback the next scene's report, held back for
  // one update.
  std::optional<uint64_t> reached_scene_;
  std::optional<uint64_t> pending_scene_;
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
