// The point pick over a bound query scene.
#include "detail/PointPick.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "detail/FaceRayHit.h"
#include "detail/PathPrefix.h"
#include "detail/PickOrder.h"
#include "detail/PointVisibility.h"
#include "detail/ScreenGeometry.h"
#include "detail/ScreenSquare.h"
#include "drawing/AnnotationShape.h"
#include "drawing/SectionPlaneShape.h"
#include "model/SectionPlane.h"

namespace viewport::detail {
namespace {

// The hit of a world segment within the aperture: where on it the pointer is nearest, and how far on screen.
struct SegmentHit {
  cgmath::Point3<double> point;
  float distance = 0;
};

// Gathers one result list from five kinds of pickable things. Edges, guides, annotations and
// section planes are tested on screen against the aperture, and faces are tested by the pick ray.
// The picker keeps references to its scene, view, helper path and projection, so it must not
// outlive them.
class PointPicker {
 public:
  PointPicker(const QueryScene& scene, const ViewFilter& view, const model::InstancePath& helper_path,
              const Projection& projection, cgmath::Point2<float> pointer, float aperture)
      : scene_(scene),
        view_(view),
        helper_path_(helper_path),
        projection_(projection),
        pointer_(pointer),
        aperture_(aperture) {}

  std::vector<PickResult> Run() {
    PickEdges();
    // The ray may be missing. Line guides and faces are then skipped, while edges, point guides,
    // annotations and section planes are still picked, as they need only the projection.
    const std::optional<cgmath::Ray<double>> ray = view_.PickRay(pointer_);
    if (view_.guides) PickGuides(ray);
    PickAnnotations();
    if (view_.section_planes) PickSectionPlanes();
    if (ray && view_.FacesPickable()) PickFaces(*ray);
    SortPickResults(results_, helper_path_.GetSteps().size());
    // A member is not moved implicitly on return, so without the move the list would be copied. It
    // leaves results_ spent, so a picker serves one Run.
    return std::move(results_);
  }

 private:
  // A path must be visible in the view and also begin with the helper path, which confines the
  // pick to what lies under it.
  bool Shown(const model::InstancePath& path) const {
    return view_.IsPathVisible(path) && PathStartsWith(path, helper_path_);
  }

  // Both ends must project; a NaN distance or aperture misses.
  std::optional<SegmentHit> HitSegment(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) const {
    const ProjectedPoint a = projection_.Project(start);
    const ProjectedPoint b = projection_.Project(end);
    // An end at or behind a perspective eye has no screen position, so such a segment is dropped
    // whole rather than cut at the eye.
    if (!a.valid || !b.valid) return std::nullopt;
    float t = 0;
    const float distance = ScreenDistanceToSegment(pointer_, a.screen, b.screen, &t);
    if (!(distance <= aperture_)) return std::nullopt;
    // The fraction t is measured on screen, and under perspective it is not the same fraction of
    // the world segment, so the projection has to convert it.
    return SegmentHit{projection_.PointAtScreenFraction(start, end, t), distance};
  }

  // Adds a hit found by screen distance. Visibility is asked without a path, so IsPointVisible
  // skips its section plane step here and tests projection and covering faces only. PickEdges
  // therefore checks an edge's clip planes before it calls this.
  void AddNearHit(const model::InstancePath& path, const SegmentHit& hit, const cgmath::Affine3<double>& transform,
                  bool is_guide) {
    results_.push_back({path, projection_.Project(hit.point).depth, hit.distance, true,
                        IsPointVisible(view_, scene_, hit.point, std::nullopt), transform, is_guide, 0, false});
  }

  void PickEdges() {
    const ScreenSquare square{&projection_, pointer_, aperture_};
    // The index only narrows the candidates, and HitSegment then measures each one. With an
    // aperture of 10, an edge whose nearest point lies 9 across and 9 down is about 12.7 away and
    // is dropped.
    for (const uint64_t global : scene_.edge_index.QueryScreenSquare(square)) {
      const EdgeHitRecord edge = scene_.ResolveEdge(global);
      if (!view_.IsPathVisible(edge.path) || view_.HidesSoftEdge(edge.element) ||
          !PathStartsWith(edge.path, helper_path_)) {
        continue;
      }
      const std::optional<SegmentHit> hit = HitSegment(edge.world_start, edge.world_end);
      // Clipping is tested at the hit point alone. An edge that a plane cuts through is kept or
      // dropped by the side on which the point nearest the pointer falls.
      if (!hit || IsClippedByPlanes(edge.clip_planes, hit->point)) continue;
      AddNearHit(edge.path, *hit, edge.transform, false);
    }
  }

  // Each guide offers one world point, which must then project within the aperture. A point guide
  // offers itself, and a line guide the point of its line closest to the pick ray.
  void PickGuides(const std::optional<cgmath::Ray<double>>& ray) {
    for (const GuideRecord& guide : scene_.guides) {
      if (!Shown(guide.path)) continue;
      std::optional<cgmath::Point3<double>> offered = guide.world_point;
      if (!guide.element.IsPoint()) {
        offered = ray ? ClosestPointToLine(guide.world_point, guide.world_direction, ray->origin, ray->direction)
                      : std::nullopt;
      }
      if (!offered) continue;
      const ProjectedPoint projected = projection_.Project(*offered);
      if (!projected.valid) continue;
      const float distance = std::hypot(projected.screen.x - pointer_.x, projected.screen.y - pointer_.y);
      if (!(distance <= aperture_)) continue;
      AddNearHit(guide.path, {*offered, distance}, guide.transform, true);
    }
  }

  // The first segment within the aperture, in shape order.
  std::optional<SegmentHit> FirstSegmentHit(std::span<const cgmath::Point3<double>> points) const {
    // Points come in pairs, 0-1, 2-3 and so on. Testing k + 1 against the size keeps an empty list
    // from wrapping below zero and ignores an unpaired last point: five points give two segments.
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
      if (auto hit = HitSegment(points[k], points[k + 1])) return hit;
    }
    return std::nullopt;
  }

  void PickAnnotations() {
    // The index is kept because a label hit records it in its result as the annotation's place in
    // the scene's list.
    for (uint64_t order = 0; order < scene_.annotations.size(); ++order) {
      const AnnotationRecord& annotation = scene_.annotations[order];
      if (!Shown(annotation.path)) continue;
      const std::optional<drawing::AnnotationShape> shape =
          drawing::BuildAnnotationShape(annotation.element, annotation.transform, scene_.units, view_);
      if (!shape) continue;
      const std::optional<drawing::LabelRect> label = drawing::GetLabelScreenRect(*shape, view_);
      // The label is tested as a screen rectangle with its borders included. The aperture does not
      // widen it.
      if (label && label->x <= pointer_.x && pointer_.x <= label->x + label->width && label->y <= pointer_.y &&
          pointer_.y <= label->y + label->height) {
        // A label is flat on the screen and has no depth of its own, so it takes that of its
        // anchor, or zero when it has none.
        const double depth =
            shape->label_placement.anchor ? projection_.Project(*shape->label_placement.anchor).depth : 0.0;
        // A label hit has distance zero and is marked visible outright, with no test for faces in
        // front of it, unlike the line hits that go through AddNearHit.
        results_.push_back({annotation.path, depth, 0.0f, true, true, annotation.transform, false, order, true});
        // Once the label is hit the lines are not tried, so an annotation gives at most one
        // result.
        continue;
      }
      if (const auto hit = FirstSegmentHit(shape->segments)) {
        AddNearHit(annotation.path, *hit, annotation.transform, false);
      }
    }
  }

  void PickSectionPlanes() {
    for (const SectionPlaneRecord& record : scene_.section_planes) {
      if (!Shown(record.path)) continue;
      const cgmath::Plane3<double> plane = record.element.GetPlane();
      const drawing::SectionPlaneShape shape =
          drawing::BuildSectionPlaneShape(plane.point, plane.normal, record.context_bounds, record.transform);
      // Only the lines drawn for the plane can be hit. A pointer inside its outline, farther than
      // the aperture from each line, does not pick it.
      if (const auto hit = FirstSegmentHit(shape.lines)) AddNearHit(record.path, *hit, record.transform, false);
    }
  }

  void PickFaces(const cgmath::Ray<double>& ray) {
    // The index gives candidates, and the intersection decides. Each shown face that the ray meets
    // is added, not just the nearest, so faces lying behind one another all reach the sort.
    for (const uint64_t global : scene_.face_index.QueryRay({ray})) {
      const FaceHitRecord face = scene_.ResolveFace(global);
      if (!Shown(face.path)) continue;
      const std::optional<cgmath::Point3<double>> hit = IntersectRayWithFaceHit(ray, face);
      if (!hit) continue;
      results_.push_back(
          {face.path, view_.ProjectWithDepth(*hit).depth, 0.0f, false, false, face.transform, false, 0, false});
    }
  }

  const QueryScene& scene_;
  const ViewFilter& view_;
  const model::InstancePath& helper_path_;
  const Projection& projection_;
  cgmath::Point2<float> pointer_;
  float aperture_;
  std::vector<PickResult> results_;
};

}  // namespace

// Fails only when no projection can be made, as for an empty view or a degenerate camera. Finding
// nothing is a success with an empty list. A negative aperture becomes zero, which still hits what
// lies exactly under the pointer.
std::expected<std::vector<PickResult>, ViewportError> PickPoint(const QueryScene& scene, const ViewFilter& view,
                                                                const model::InstancePath& helper_path,
                                                                cgmath::Point2<float> pointer, float aperture) {
  const auto projection = Projection::Create(view.camera, view.size);
  if (!projection) return std::unexpected(projection.error());
  // std::max would keep a NaN aperture, which then misses every near hit as a NaN distance does.
  return PointPicker(scene, view, helper_path, *projection, pointer, aperture < 0 ? 0.0f : aperture).Run();
}

}  // namespace viewport::detail
