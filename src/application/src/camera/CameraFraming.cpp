// Framing: checks, the optional view and projection, then the fit into the visible rect less the padding.
#include "application/camera/CameraFraming.h"

namespace application {
namespace {

constexpr double kMaxPadding = 0.4;

document::DocumentError Rejected(const char* message) {
  return {document::DocumentError::kRejected, message};
}

ViewportRect ShrinkRect(const ViewportRect& rect, double padding) {
  const auto pad = static_cast<float>(padding);
  return {rect.x + pad * rect.width, rect.y + pad * rect.height, rect.width - 2 * pad * rect.width,
          rect.height - 2 * pad * rect.height};
}

}  // namespace

std::expected<camera::Camera, document::DocumentError> ComputeFramingCamera(
    const camera::Camera& current, const FramingRequest& request,
    const std::optional<cgmath::BBox3<double>>& fallback_box, const cgmath::Size<float>& viewport,
    const ViewportRect& visible) {
  if (!(request.padding >= 0 && request.padding <= kMaxPadding)) {
    return std::unexpected(Rejected("The padding is out of range."));
  }
  const std::optional<cgmath::BBox3<double>>& box = request.box ? request.box : fallback_box;
  // A box flat in X still frames; NaN bounds do not.
  if (!box || !(box->max.x >= box->min.x)) return std::unexpected(Rejected("There is nothing to frame."));

  camera::Camera camera = current;
  if (request.view) SetStandardView(camera, *request.view);
  if (request.perspective) camera.SetPerspective(*request.perspective);
  FitBoxInViewport(camera, box, viewport, ShrinkRect(visible, request.padding));
  return camera;
}

}  // namespace application
