// What a plugin asks of the view: a camera, at once or as a glide.
#include <spdlog/spdlog.h>

#include "application/camera/CameraGlide.h"
#include "application/session/DocumentSession.h"
#include "extensions/OpenModelSerial.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"

namespace extensions {
void PluginCoordinator::ApplyCameraRequest() {
  std::optional<plugins::CameraRequest> request = host_.TakeCameraRequest();
  if (!request) return;
  // Checked before the running glide is touched: a request that is no longer current for the open
  // model must not stop it.
  if (!host_.IsCurrent(request->origin, detail::OpenModelSerial(session_))) return;
  camera_move_.reset();
  if (request->duration_ms > 0) {
    const camera::Camera from = session_.GetCamera();
    // Both start and last_applied take the current camera, so the first step's comparison does not
    // mistake it for a move by somebody else.
    camera_move_ = CameraMove{.from = from,
                              .to = request->camera,
                              .start = hooks_.now(),
                              .duration_ms = request->duration_ms,
                              .last_applied = from,
                              .origin = request->origin};
    StepCameraMove();
  } else if (auto shown = session_.SetCamera(request->camera); !shown) {
    spdlog::warn("A plugin's camera could not be shown: {}", shown.error().message);
  }
  HandViewToHost();
}

void PluginCoordinator::StepCameraMove() {
  if (!camera_move_) return;
  CameraMove& move = *camera_move_;
  // Somebody else moved the camera since the last step: the glide gives way.
  if (session_.GetCamera() != move.last_applied) {
    camera_move_.reset();
    return;
  }
  const std::chrono::duration<double> elapsed = hooks_.now() - move.start;
  // The division is sound because a glide is only made for a duration above 0. With 400 ms and 0.1
  // s elapsed, t is 0.1 / 0.4 = 0.25.
  const double t = elapsed.count() / (static_cast<double>(move.duration_ms) / 1000.0);
  const camera::Camera between = application::InterpolateCamera(move.from, move.to, t, application::kGlideStraight);
  if (!session_.SetCamera(between)) (void)session_.SetCamera(move.to);
  // Read back rather than copied from `between`, since the next step compares with what the
  // session really holds, also after the fallback to the target.
  move.last_applied = session_.GetCamera();
  if (t >= 1.0 || move.last_applied == move.to) camera_move_.reset();
}

}  // namespace extensions
