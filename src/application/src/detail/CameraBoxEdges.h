// The outline of a selected box whose drawing depends on the camera, for the camera of this frame.
#pragma once

#include <vector>

#include "application/presentation/SelectionOverlay.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "model/ContentOutline.h"

namespace application::detail {

// Appends the 12 edges of `box` as `camera` shows it: a camera-facing instance turned toward the camera; a
// container round its fixed contents grown by its camera-facing parts, each turned toward the camera. Without a
// camera, the plain box under its transform. `outlines` keeps the definitions' content outlines between frames.
void AppendCameraBoxEdges(const SelectionOverlay::CameraBox& box, const camera::Camera* camera,
                          model::ContentOutlineCache& outlines, std::vector<cgmath::Point3<double>>& segments);

}  // namespace application::detail
