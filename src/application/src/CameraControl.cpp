// Glide state: a checked start, then an update that shows the goal unless someone else moved the view meanwhile.
#include "application/CameraControl.h"

#include <cmath>
#include <utility>

#include "application/CameraValidation.h"
#include "model/Model.h"

namespace application {
namespace {

constexpr double kMaxGlideSeconds = 60;
// The pause of a transition when no model is open.
constexpr double kPauseWithoutModel = 1.0;

}  // namespace

CameraControl::Clock CameraControl::MonotonicClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

void CameraControl::SetClock(Clock clock) {
  clock_ = clock ? std::move(clock) : MonotonicClock();
}

std::expected<void, document::DocumentError> CameraControl::GlideTo(const camera::Camera& current,
                                                                    const camera::Camera& goal, double glide_seconds,
                                                                    const model::Model* model) {
  if (!(glide_seconds >= 0 && glide_seconds <= kMaxGlideSeconds)) {
    return std::unexpected(
        document::DocumentError{document::DocumentError::kRejected, "The glide time is out of range"});
  }
  if (auto valid = ValidateCamera(goal); !valid) return valid;

  transition_ = model ? model->GetSceneTransition() : model::SceneTransition{0, 0, kPauseWithoutModel};
  transition_.glide_time = glide_seconds;
  last_camera_ = current;
  goal_camera_ = goal;
  moving_ = current != goal;
  start_time_ = clock_();
  if (!moving_) {
    start_time_ -=
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(glide_seconds));
  }
  return {};
}

void CameraControl::Update(camera::Camera& view_camera, const model::Model* model) {
  if (model == nullptr) {
    Stop();
    return;
  }
  if (moving_) {
    moving_ = false;
    // The view camera is compared exactly: any change, however small, was somebody else's.
    if (view_camera == last_camera_ && ValidateCamera(goal_camera_)) view_camera = goal_camera_;
  }
  last_camera_ = view_camera;
}

void CameraControl::Stop() {
  moving_ = false;
}

}  // namespace application
