// The orbit of the camera about a pivot, as the orbit tool drags it: a turntable about the world's blue axis with
// the pitch held within ±89 degrees, or a free rotation about the screen axes.
#pragma once

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"

namespace tools {

// Where the camera stands relative to its target, in angles: read afresh from the camera before every step, so
// that a camera changed meanwhile is honoured.
struct OrbitFrame {
  double azimuth = 0;   // degrees in [-180, 180)
  double pitch = 0;     // degrees, clamped to [-89, 89]
  double distance = 0;  // eye to target, at least 1e-9
  cgmath::Point3<double> pivot;
};

OrbitFrame CaptureOrbitFrame(const camera::Camera& camera);

// Turns the camera about the frame's pivot for a pointer motion of (dx, dy) pixels, a quarter degree per pixel:
// turntable, or free rotation (which may roll over the poles) when `free` is set. False, with the camera
// unchanged, when the eye is on the target or the up vector runs along the line of sight.
bool OrbitCamera(camera::Camera& camera, const OrbitFrame& frame, double dx, double dy, bool free);

}  // namespace tools
