// Glide state: a checked start, then an update per frame that moves the view along the glide unless someone else
// moved it meanwhile.
#include "application/CameraControl.h"

#include <cmath>
#include <utility>

#include "application/CameraGlide.h"
#include "application/CameraValidation.h"
#include "model/Model.h"

namespace application {
namespace {

constexpr double kMaxGlideSeconds = 60;
// The pause of a transition when no model is open.
constexpr double kPauseWithoutModel = 1.0;
// Transitions of kind 0 swing around the model; kind 1 moves in a line.
constexpr uint32_t kOrbitTransition = 0;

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
  start_camera_ = current;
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
  // The view camera is compared exactly: any change, however small, was somebody else's.
  if (moving_ && view_camera == last_camera_) {
    const double elapsed = std::chrono::duration<double>(clock_() - start_time_).count();
    const double fraction = transition_.glide_time > 0 ? elapsed / transition_.glide_time : 1.0;
    const int32_t mode = transition_.mode == kOrbitTransition ? kGlideOrbit : kGlideStraight;
    view_camera = InterpolateCamera(start_camera_, goal_camera_, fraction, mode);
    moving_ = fraction < 1.0;
  } else {
    moving_ = false;
  }
  last_camera_ = view_camera;
}

void CameraControl::Stop() {
  moving_ = false;
}

}  // namespace application
