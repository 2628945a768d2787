// The view's display decisions and screen helpers as picking reads them.
#include "detail/ViewFilter.h"

#include "model/DrawingElement.h"

namespace viewport::detail {

// Every step must pass, so one hidden instance hides all that lies beneath it. Steps are excused
// by hidden_objects, while the leaf goes through IsElementVisible and is excused by
// hidden_geometry. A path without a leaf depends on its steps alone.
bool ViewFilter::IsPathVisible(const model::InstancePath& path) const {
  if (!path.IsValid()) return false;
  for (const model::DrawingElement& step : path.GetSteps()) {
    if (!step.IsLayerVisible() || (step.IsHidden() && !hidden_objects)) return false;
  }
  return !path.GetLeaf() || IsElementVisible(*path.GetLeaf());
}

bool ViewFilter::IsElementVisible(const model::Entity& entity) const {
  const std::optional<model::DrawingElement> element = entity.AsDrawingElement();
  // Neither flag brings back an element on an invisible layer, and an entity that is no drawing
  // element is never visible.
  if (!element || !element->IsLayerVisible()) return false;
  return !element->IsHidden() || hidden_geometry;
}

// IsElementVisible does not look at softness, so a caller that wants only edges on display has to
// ask both.
bool ViewFilter::HidesSoftEdge(const model::Edge& edge) const {
  return !hidden_geometry && edge.IsSoft();
}

ProjectedPoint ViewFilter::ProjectWithDepth(const cgmath::Point3<double>& point) const {
  const auto projection = Projection::Create(camera, size);
  if (!projection) return {};
  return projection->Project(point);
}

std::optional<cgmath::Ray<double>> ViewFilter::PickRay(cgmath::Point2<float> pixel) const {
  const auto projection = Projection::Create(camera, size);
  if (!projection) return std::nullopt;
  auto ray = projection->RayThroughPixel(pixel);
  // Both failures, no projection and no ray, end as an empty result; the error's details are
  // dropped.
  if (!ray) return std::nullopt;
  return *ray;
}

std::optional<cgmath::Point2<float>> ViewFilter::ProjectPoint(const cgmath::Point3<double>& point) const {
  const ProjectedPoint projected = ProjectWithDepth(point);
  if (!projected.valid) return std::nullopt;
  return projected.screen;
}

}  // namespace viewport::detail
