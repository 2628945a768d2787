// Moving a camera so that a box fills a rectangle of the viewport, with no glide and no margin.
#pragma once

#include <optional>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Size.h"

namespace application {

// In viewport pixels, y growing downwards.
struct ViewportRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

// All zeros when one starts strictly beyond the far edge of the other; touching edges give a zero size.
ViewportRect IntersectViewportRects(const ViewportRect& a, const ViewportRect& b);

// A window of normalised device coordinates: lower left corner, size, and the viewport's width over height.
struct NdcWindow {
  double x0 = -1;
  double y0 = -1;
  double width = 2;
  double height = 2;
  double aspect = 1;
};

// Keeps the view direction, up vector, projection and field of view, and moves eye and target so that the box
// centre projects to the window's centre and every corner lies inside the window with 5 % to spare and in front
// of the eye. Leaves the camera as it was when the box is absent or not finite or the camera is degenerate.
void FitBoxInWindow(camera::Camera& camera, const std::optional<cgmath::BBox3<double>>& box, const NdcWindow& window);

// FitBoxInWindow over the part of `rect` inside the viewport; nothing happens when that part or the viewport is
// empty or not finite.
void FitBoxInViewport(camera::Camera& camera, const std::optional<cgmath::BBox3<double>>& box,
                      const cgmath::Size<float>& viewport, const ViewportRect& rect);

}  // namespace application
