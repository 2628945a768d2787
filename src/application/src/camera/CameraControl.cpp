// Glide state: a checked start, then an update per frame that moves the view along the glide, rests at a scene and
// glides on to the next while scenes play, unless someone else moved the view meanwhile.
#include "application/camera/CameraControl.h"

#include <utility>
#include <vector>

#include "application/camera/CameraGlide.h"
#include "application/camera/CameraValidation.h"
#include "application/scenes/SceneEdits.h"
#include "model/Model.h"
#include "model/Scene.h"

namespace application {
namespace {

using Duration = std::chrono::steady_clock::duration;

// Inclusive, as is the lower bound of 0. A glide time of 0 puts the view on the goal at the next
// Update, because an elapsed time of 0 is not below it.
constexpr double kMaxGlideSeconds = 60;
// The pause of a transition when no model is open.
constexpr double kPauseWithoutModel = 1.0;
// Transitions of kind 0 swing around the model; kind 1 moves in a line.
constexpr uint32_t kOrbitTransition = 0;
constexpr uint32_t kStraightTransition = 1;

// duration_cast drops any fraction of a clock tick.
Duration Seconds(double seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

// Tests for being inside the range, so NaN, which fails both comparisons, is rejected too.
std::expected<void, document::DocumentError> CheckGlideTime(double glide_seconds) {
  if (glide_seconds >= 0 && glide_seconds <= kMaxGlideSeconds) return {};
  return std::unexpected(document::DocumentError{document::DocumentError::kRejected, "The glide time is out of range"});
}

}  // namespace

CameraControl::Clock CameraControl::MonotonicClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

// An empty function selects the steady clock, so the other methods can call clock_ without testing
// it.
void CameraControl::SetClock(Clock clock) {
  clock_ = clock ? std::move(clock) : MonotonicClock();
}

// Both checks come before Stop, so a rejected request leaves a running glide or playback as it
// was. Nothing moves here: the view changes in the Update calls that follow. The model only
// supplies the transition and may be null.
std::expected<void, document::DocumentError> CameraControl::GlideTo(const camera::Camera& current,
                                                                    const camera::Camera& goal, double glide_seconds,
                                                                    const model::Model* model) {
  if (auto checked = CheckGlideTime(glide_seconds); !checked) return checked;
  if (auto valid = ValidateCamera(goal); !valid) return valid;
  Stop();
  transition_ = model ? model->GetSceneTransition() : model::SceneTransition{0, 0, kPauseWithoutModel};
  // Overwrites the values just copied from the model, so this must follow the assignment above.
  // The glide is always straight, whatever the model's transition says.
  transition_.glide_time = glide_seconds;
  transition_.mode = kStraightTransition;
  StartGlide(current, goal, clock_());
  return {};
}

std::expected<void, document::DocumentError> CameraControl::ShowScene(const camera::Camera& current,
                                                                      const model::Model& model, uint64_t index,
                                                                      double glide_seconds) {
  if (auto checked = CheckGlideTime(glide_seconds); !checked) return checked;
  Stop();
  model::SceneTransition transition = model.GetSceneTransition();
  transition.glide_time = glide_seconds;
  StartSceneGlide(current, model, index, transition, clock_());
  return {};
}

// Starts with the scene after the one on view. With three scenes and the view at index 2, (2 + 1)
// % 3 gives 0; a view that matches no scene also starts at 0. If several scenes share the camera,
// the first one counts.
void CameraControl::Play(const camera::Camera& current, const model::Model& model) {
  Stop();
  const std::vector<model::Scene>& scenes = model.GetScenes();
  if (scenes.empty()) return;
  uint64_t first = 0;
  for (uint64_t index = 0; index < scenes.size(); ++index) {
    if (CameraOfScene(scenes[index].camera) == current) {
      first = (index + 1) % scenes.size();
      break;
    }
  }
  // Set after Stop, which clears it.
  playing_ = true;
  StartSceneGlide(current, model, first, model.GetSceneTransition(), clock_());
}

void CameraControl::StartGlide(const camera::Camera& current, const camera::Camera& goal,
                               std::chrono::steady_clock::time_point now) {
  start_camera_ = current;
  goal_camera_ = goal;
  // Update compares the view with this value, so `current` must be the camera on view; otherwise
  // the first Update takes the difference for someone else's move and stops the glide.
  last_camera_ = current;
  moving_ = current != goal;
  start_time_ = now;
  // Nothing to move: the glide is over at once, so a playback's pause starts now.
  if (!moving_) start_time_ -= Seconds(transition_.glide_time);
}

void CameraControl::StartSceneGlide(const camera::Camera& current, const model::Model& model, uint64_t index,
                                    const model::SceneTransition& transition,
                                    std::chrono::steady_clock::time_point now) {
  const std::vector<model::Scene>& scenes = model.GetScenes();
  // An index past the last scene ends in the stopped state and starts no glide.
  if (index >= scenes.size()) {
    Stop();
    return;
  }
  scene_ = index;
  // The scene is reported by the next Update, when the glide sets off, not when it arrives.
  reached_scene_ = index;
  pending_scene_.reset();
  // During playback Update passes transition_ itself, so the transition read by Play stays in
  // force for the whole run.
  transition_ = transition;
  StartGlide(current, CameraOfScene(scenes[index].camera), now);
}

std::optional<uint64_t> CameraControl::Update(camera::Camera& view_camera, const model::Model* model) {
  if (model == nullptr) {
    Stop();
    reached_scene_.reset();
    return std::nullopt;
  }
  // The view camera is compared exactly: any change, however small, was somebody else's.
  if (view_camera != last_camera_) Stop();
  // scene_ keeps this branch active during a pause, when moving_ is already false. After a Stop
  // both are clear and the view is left alone.
  if (scene_ || moving_) {
    if (pending_scene_) reached_scene_ = std::exchange(pending_scene_, std::nullopt);
    const auto now = clock_();
    const Duration elapsed = now - start_time_;
    const Duration glide = Seconds(transition_.glide_time);
    if (elapsed < glide) {
      const double fraction = std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(glide);
      const int32_t mode = transition_.mode == kOrbitTransition ? kGlideOrbit : kGlideStraight;
      view_camera = InterpolateCamera(start_camera_, goal_camera_, fraction, mode);
    } else {
      moving_ = false;
      const uint64_t scene_count = model->GetScenes().size();
      // Copied because StartSceneGlide below replaces goal_camera_ with the next scene's camera,
      // while this update still has to show the one reached.
      const camera::Camera arrived = goal_camera_;
      if (!playing_ || scene_count <= 1) {
        // With a glide of 2 s and a pause of 1 s, an elapsed 2.5 s rests at the scene and 3 s
        // starts the next glide.
        Stop();
      } else if (elapsed >= glide + Seconds(transition_.second_duration)) {
        // The report of the scene just reached stays due; the next scene's waits for the next update.
        const std::optional<uint64_t> due = reached_scene_;
        // scene_ holds a value here, since Play sets it along with playing_ and Stop clears both.
        // The comparison also wraps to 0 if scenes were removed during playback.
        const uint64_t next = *scene_ + 1 < scene_count ? *scene_ + 1 : 0;
        StartSceneGlide(arrived, *model, next, transition_, now);
        reached_scene_ = due;
        pending_scene_ = next;
      }
      view_camera = arrived;
    }
  }
  // Must come after every change made above, or the next Update would take this glide's own step
  // for someone else's move.
  last_camera_ = view_camera;
  return std::exchange(reached_scene_, std::nullopt);
}

// Leaves reached_scene_ alone, so a scene already shown is still reported once after an
// interruption. Forget drops that report as well.
void CameraControl::Stop() {
  playing_ = false;
  moving_ = false;
  scene_.reset();
  pending_scene_.reset();
}

void CameraControl::Forget() {
  Stop();
  reached_scene_.reset();
}

}  // namespace application
