// What picking reads of a view: its camera, size and display flags, with the decisions every pick and inference
// candidate shares about what the view shows.
#pragma once

#include <cstdint>
#include <optional>

#include "drawing/ScreenProjector.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"
#include "foundation/cgmath/Size.h"
#include "model/Edge.h"
#include "model/Entity.h"
#include "model/InstancePath.h"
#include "viewport/Projection.h"
#include "viewport/View.h"

namespace viewport::detail {

// A copy of the view's state for one pick; every screen helper makes a fresh projection from it.
struct ViewFilter : drawing::ScreenProjector {
  camera::Camera camera;
  cgmath::Size<int32_t> size;
  bool hidden_geometry = false;
  bool hidden_objects = false;
  bool guides = true;
  int32_t face_style = kFaceStyleShaded;
  bool section_planes = true;
  bool section_cuts = true;

  // Valid, every step on a visible layer and shown (hidden ones count while hidden objects are shown), and the
  // leaf, if any, visible as an element.
  [[nodiscard]] bool IsPathVisible(const model::InstancePath& path) const;
  // A drawing element on a visible layer that is not hidden, or hidden while hidden geometry is shown.
  [[nodiscard]] bool IsElementVisible(const model::Entity& entity) const;
  // A soft edge counts as hidden unless hidden geometry is shown.
  [[nodiscard]] bool HidesSoftEdge(const model::Edge& edge) const;
  [[nodiscard]] bool FacesPickable() const { return face_style != kFaceStyleWireframe; }

  // Not valid (screen (0, 0), depth 0) when no projection can be made.
  [[nodiscard]] ProjectedPoint ProjectWithDepth(const cgmath::Point3<double>& point) const;
  [[nodiscard]] std::optional<cgmath::Ray<double>> PickRay(cgmath::Point2<float> pixel) const;

  std::optional<cgmath::Point2<float>> ProjectPoint(const cgmath::Point3<double>& point) const override;
  cgmath::Size<int32_t> GetSize() const override { return size; }
};

}  // namespace viewport::detail
