// The rectangle pick over a bound query scene: every occurrence and record is tested linearly.
#include "detail/RectanglePick.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "detail/FaceRayHit.h"
#include "detail/PathPrefix.h"
#include "detail/ScreenGeometry.h"
#include "drawing/AnnotationShape.h"
#include "drawing/ClipLineToView.h"
#include "drawing/SectionPlaneShape.h"
#include "foundation/geometry/PlaneClip.h"
#include "model/SectionPlane.h"

namespace viewport::detail {
namespace {

// Nothing closer to the eye plane than this counts as seen.
constexpr double kNearDepth = 2e-9;

using Loop = std::vector<cgmath::Point3<double>>;

// Tests the scene's items one by one and hands each result to the selection, which merges them per
// selectable element. It keeps references and a pointer to the constructor's arguments, so these
// must outlive it.
class RectanglePicker {
 public:
  RectanglePicker(const QueryScene& scene, const ViewFilter& view, const model::InstancePath& helper_path,
                  const Projection& projection, const PickRect& rect, bool crossing)
      : scene_(scene),
        view_(view),
        helper_path_(helper_path),
        projection_(projection),
        rectangle_{&projection, crossing, rect},
        selection_(helper_path, crossing) {}

  std::vector<model::DrawingElement> Run() {
    for (const QueryOccurrence& occurrence : scene_.occurrences) {
      if (!Shown(occurrence.path)) continue;
      // Clip planes count only while section cuts are shown; otherwise the empty span leaves the
      // items whole.
      const std::span<const ClipPlane> planes =
          scene_.section_cuts_shown ? std::span<const ClipPlane>(occurrence.clip_planes) : std::span<const ClipPlane>{};
      for (const EdgeItem& edge : occurrence.geometry->edges) {
        // Erased items stay in the list, where they still take up a number, and so must be skipped
        // here.
        if (!edge.erased) TestEdge(occurrence, edge, planes);
      }
      if (view_.FacesPickable()) {
        for (const FaceItem& face : occurrence.geometry->faces) {
          if (!face.erased) TestFace(occurrence, face, planes);
        }
      }
    }
    if (view_.guides) TestGuides();
    TestAnnotations();
    if (view_.section_planes) TestSectionPlanes();
    return selection_.Selected();
  }

 private:
  // Requiring the helper path as a prefix also means that a tested path has at least as many steps
  // as the helper path, which RectangleSelection::Add builds on.
  bool Shown(const model::InstancePath& path) const {
    return PathStartsWith(path, helper_path_) && view_.IsPathVisible(path);
  }

  // Window: every part inside; crossing: any part touching.
  bool Fold(bool so_far, bool part) const { return rectangle_.crossing ? so_far || part : so_far && part; }
  // The neutral start for Fold: true for the window's "and", false for the crossing's "or".
  // Swapping them would fix the result before any part was tested.
  bool FoldStart() const { return !rectangle_.crossing; }

  void TestEdge(const QueryOccurrence& occurrence, const EdgeItem& item, std::span<const ClipPlane> planes) {
    const model::Edge element = EdgeOf(*occurrence.geometry, item);
    if (!view_.IsElementVisible(element)) return;
    std::optional<geometry::ClippedSegment> kept = geometry::ClippedSegment{
        occurrence.transform.TransformPoint(item.start_point), occurrence.transform.TransformPoint(item.end_point)};
    for (const ClipPlane& plane : planes) {
      kept = geometry::ClipSegmentToPlane(kept->start, kept->end, {plane.point, plane.normal});
      // An edge cut away entirely adds nothing at all, so it neither selects its element nor, in a
      // window pick, keeps it from being selected.
      if (!kept) return;
    }
    selection_.Add(occurrence.path, element, rectangle_.TestSegment(kept->start, kept->end));
  }

  void TestFace(const QueryOccurrence& occurrence, const FaceItem& item, std::span<const ClipPlane> planes) {
    const model::Face element = FaceOf(*occurrence.geometry, item);
    if (!view_.IsElementVisible(element)) return;
    // The unclipped loops are kept beside the clipped ones, because the corner ray test takes the
    // whole face and applies the planes itself.
    std::vector<Loop> mapped;
    for (const Loop& loop : item.loops) {
      Loop& world = mapped.emplace_back();
      for (const cgmath::Point3<double>& point : loop) world.push_back(occurrence.transform.TransformPoint(point));
    }
    std::vector<Loop> clipped;
    for (const Loop& loop : mapped) {
      Loop kept = loop;
      for (const ClipPlane& plane : planes) kept = geometry::ClipPolygonToPlane(kept, {plane.point, plane.normal});
      // Fewer than three points enclose no area, so the loop counts as cut away.
      if (kept.size() >= 3) clipped.push_back(std::move(kept));
    }
    if (clipped.empty()) return;
    bool result = FoldStart();
    for (const Loop& loop : clipped) {
      for (size_t i = 0; i < loop.size(); ++i)
        result = Fold(result, rectangle_.TestSegment(loop[i], loop[(i + 1) % loop.size()]));
    }
    // Needed only when no outline segment met the rectangle, which can then still lie wholly
    // within the face. A window pick has no use for it, since there the outline alone decides.
    if (rectangle_.crossing && !result) result = AnyCornerRayHits(mapped, planes);
    selection_.Add(occurrence.path, element, result);
  }

  // A face larger than the rectangle touches it when a ray through one of its corners meets the face.
  bool AnyCornerRayHits(const std::vector<Loop>& loops, std::span<const ClipPlane> planes) const {
    const PickRect& r = rectangle_.rect;
    const cgmath::Point2<float> corners[] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (const cgmath::Point2<float>& corner : corners) {
      const auto ray = projection_.RayThroughPixel(corner);
      if (!ray) continue;
      const std::optional<cgmath::Point3<double>> hit = IntersectRayWithFace(*ray, loops, planes);
      // The hit must also lie in front of the near depth, like the points of tested segments.
      if (hit && projection_.Project(*hit).depth >= kNearDepth) return true;
    }
    return false;
  }

  void TestGuides() {
    for (const GuideRecord& guide : scene_.guides) {
      if (!Shown(guide.path)) continue;
      bool inside = false;
      if (guide.element.IsPoint()) {
        // A point guide is tested the same way in both modes, with the borders of the rectangle
        // counted as inside.
        const ProjectedPoint p = projection_.Project(guide.world_point);
        const PickRect& r = rectangle_.rect;
        inside = p.valid && p.depth >= kNearDepth && r.x <= p.screen.x && p.screen.x <= r.x + r.width &&
                 r.y <= p.screen.y && p.screen.y <= r.y + r.height;
      } else if (rectangle_.crossing) {
        const auto shown =
            drawing::ClipLineToView(guide.world_point, guide.world_direction, view_.camera, view_.size, kNearDepth);
        // A guide line can be picked only by crossing, after clipping to the view. In a window
        // pick `inside` stays false and is still recorded, so a window does not select the
        // component that holds the line.
        inside = shown && rectangle_.TestSegment(shown->start, shown->end);
      }
      selection_.AddPathLeaf(guide.path, inside);
    }
  }

  bool FoldSegments(bool so_far, std::span<const cgmath::Point3<double>> points) const {
    // Points come in pairs, one per segment: four points give segments 0-1 and 2-3. An unpaired
    // last point is ignored, and an empty list returns `so_far` unchanged.
    for (size_t k = 0; k + 1 < points.size(); k += 2)
      so_far = Fold(so_far, rectangle_.TestSegment(points[k], points[k + 1]));
    return so_far;
  }

  void TestAnnotations() {
    const PickRect& r = rectangle_.rect;
    for (const AnnotationRecord& annotation : scene_.annotations) {
      if (!Shown(annotation.path)) continue;
      const std::optional<drawing::AnnotationShape> shape =
          drawing::BuildAnnotationShape(annotation.element, annotation.transform, scene_.units, view_);
      if (!shape) continue;
      const std::optional<drawing::LabelRect> label = drawing::GetLabelScreenRect(*shape, view_);
      bool result = false;
      if (label && rectangle_.crossing) {
        // Overlap of two rectangles, touching borders included: a label from 10 to 30 meets a
        // rectangle that starts at 30.
        result = label->x <= r.x + r.width && r.x <= label->x + label->width && label->y <= r.y + r.height &&
                 r.y <= label->y + label->height;
      } else if (label) {
        // Containment on both axes: the label's near and far borders must lie within the rectangle
        // or on its border.
        result = r.x <= label->x && label->x + label->width <= r.x + r.width && r.y <= label->y &&
                 label->y + label->height <= r.y + r.height;
      }
      // The label result is the starting value for the shape's segments, so a window needs the
      // label and every segment inside, while a crossing needs just one of them to touch.
      selection_.AddPathLeaf(annotation.path, FoldSegments(result, shape->segments));
    }
  }

  void TestSectionPlanes() {
    constexpr size_t kOutlinePoints = 8;  // the four outline segments; the arrows after them do not count
    for (const SectionPlaneRecord& record : scene_.section_planes) {
      if (!Shown(record.path)) continue;
      const cgmath::Plane3<double> plane = record.element.GetPlane();
      const drawing::SectionPlaneShape shape =
          drawing::BuildSectionPlaneShape(plane.point, plane.normal, record.context_bounds, record.transform);
      // The length is capped at the points present, so a shape with fewer lines is not read past
      // its end.
      const std::span<const cgmath::Point3<double>> outline(shape.lines.data(),
                                                            std::min(kOutlinePoints, shape.lines.size()));
      selection_.AddPathLeaf(record.path, FoldSegments(FoldStart(), outline));
    }
  }

  const QueryScene& scene_;
  const ViewFilter& view_;
  const model::InstancePath& helper_path_;
  const Projection& projection_;
  ScreenRectangle rectangle_;
  RectangleSelection selection_;
};

}  // namespace

bool ScreenRectangle::TestSegment(cgmath::Point3<double> a, cgmath::Point3<double> b) const {
  ProjectedPoint pa = projection->Project(a);
  ProjectedPoint pb = projection->Project(b);
  // Testing the two ends is enough for a window: a straight segment between two points of a
  // rectangle stays within it.
  if (!crossing) {
    return pa.depth >= kNearDepth && pb.depth >= kNearDepth && ScreenPointInRect(pa.screen, rect) &&
           ScreenPointInRect(pb.screen, rect);
  }

  if (pa.depth < kNearDepth && pb.depth < kNearDepth) return false;
  if (pa.depth < kNearDepth) {
    // Moves the hidden end along the segment to the near depth before its screen position is used.
    // With depths -1 and 3 the factor is about 1/4, so `a` moves a quarter of the way to `b`. The
    // divisor cannot be zero, because only one of the ends lies below the near depth.
    a = a + (b - a) * ((kNearDepth - pa.depth) / (pb.depth - pa.depth));
    pa = projection->Project(a);
  } else if (pb.depth < kNearDepth) {
    b = b + (a - b) * ((kNearDepth - pb.depth) / (pa.depth - pb.depth));
    pb = projection->Project(b);
  }
  return ScreenSegmentMeetsRect(pa.screen, pb.screen, rect);
}

// Records a result for the element selectable at the helper path's level: the step just below that
// path or, if the path goes no deeper, the element itself. With one helper step and a path A, B, C
// the result counts for B, so all parts inside B share one entry.
void RectangleSelection::Add(const model::InstancePath& path, const model::Entity& element, bool inside) {
  const auto steps = path.GetSteps();
  const std::optional<model::DrawingElement> recorded =
      steps.size() > helper_steps_ ? std::optional(steps[helper_steps_]) : element.AsDrawingElement();
  if (!recorded) return;
  // The first part sets the entry's state as it is; only later parts are merged with it. Hence a
  // window pick drops an element as soon as one of its recorded parts is outside.
  const auto [node, added] = nodes_.try_emplace(recorded->GetId().GetValue(), Node{*recorded, inside});
  if (added) return;
  node->second.inside = crossing_ ? node->second.inside || inside : node->second.inside && inside;
}

// Guides, annotations and section planes carry their element as the path's leaf; a path without
// one is ignored.
void RectangleSelection::AddPathLeaf(const model::InstancePath& path, bool inside) {
  if (path.GetLeaf()) Add(path, *path.GetLeaf(), inside);
}

std::vector<model::DrawingElement> RectangleSelection::Selected() const {
  std::vector<model::DrawingElement> selected;
  for (const auto& [id, node] : nodes_) {
    if (node.inside) selected.push_back(node.element);
  }
  return selected;
}

std::expected<std::vector<model::DrawingElement>, ViewportError> PickInRectangle(const QueryScene& scene,
                                                                                 const ViewFilter& view,
                                                                                 const model::InstancePath& helper_path,
                                                                                 const PickRect& rect, bool crossing) {
  // The sums are checked too, since two finite values can add up to infinity. An infinite or NaN
  // width or height is caught by the same test, and a rectangle of zero size passes.
  const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.x + rect.width) &&
                      std::isfinite(rect.y + rect.height);
  if (!finite || rect.width < 0 || rect.height < 0) {
    return std::unexpected(ViewportError{kNoProjection, "rectangle bounds are invalid"});
  }
  const auto projection = Projection::Create(view.camera, view.size);
  if (!projection) return std::unexpected(projection.error());
  // The picker lives only for this expression, so the references it keeps stay valid for the whole
  // run.
  return RectanglePicker(scene, view, helper_path, *projection, rect, crossing).Run();
}

}  // namespace viewport::detail
