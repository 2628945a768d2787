// The camera moves that the navigation tools and the wheel share: rotating a vector, scaling the camera about a
// point and sliding it parallel to the screen. They change the camera only, never the model.
#pragma once

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace tools {

// `vector` turned by `degrees` about the unit `axis`, right-handed.
cgmath::Vector3<double> RotateAboutAxis(const cgmath::Vector3<double>& vector, const cgmath::Vector3<double>& axis,
                                        double degrees);

// Scales eye and target about `anchor` by e^`log_scale`, the scale clamped so that the eye-target distance stays
// within 1e-6 and 1e12. False, with the camera unchanged, for non-finite input, a degenerate camera or a result
// that is not finite.
bool ZoomCameraAbout(camera::Camera& camera, const cgmath::Point3<double>& anchor, double log_scale);

// Slides eye and target against a pointer motion of (dx, dy) pixels, one pixel's model length at the target per
// pixel, so that the scene at the target's depth follows the pointer. False, with the camera unchanged, for an
// empty viewport, an eye on the target or an up vector along the line of sight.
bool PanCameraByPixels(viewport::ToolView& view, double dx, double dy);

}  // namespace tools
