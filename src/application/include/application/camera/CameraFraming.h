// Framing a box for a caller: an optional turn to a standard view and change of projection, then a fit with margin.
#pragma once

#include <expected>
#include <optional>

#include "application/camera/StandardView.h"
#include "application/camera/ViewportFraming.h"
#include "application/document/DocumentError.h"

namespace application {

struct FramingRequest {
  // The box to frame; the fallback box when absent.
  std::optional<cgmath::BBox3<double>> box;
  std::optional<StandardView> view;
  // True for perspective, false for parallel; the current projection when absent.
  std::optional<bool> perspective;
  // The fraction of the visible width and height left free on each side, 0 to 0.4.
  double padding = 0;
  // How long the session glides to the result.
  double glide_seconds = 0;
};

// The camera that frames the box in the visible rect of the viewport, field of view unchanged. Code 4 for a
// padding outside [0, 0.4] and when there is no box or its maximum X lies below its minimum X. Degenerate
// geometry is no error: the camera then keeps what it could not change.
[[nodiscard]] std::expected<camera::Camera, document::DocumentError> ComputeFramingCamera(
    const camera::Camera& current, const FramingRequest& request,
    const std::optional<cgmath::BBox3<double>>& fallback_box, const cgmath::Size<float>& viewport,
    const ViewportRect& visible);

}  // namespace application
