// The candidates a solve offers itself besides the generators': plugin snap targets, section cut lines, the faces
// under the pointer, and the work-plane point.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "detail/FaceRayHit.h"
#include "detail/InferenceSolveSteps.h"
#include "detail/PointVisibility.h"
#include "detail/RayQuery.h"
#include "detail/ScreenGeometry.h"
#include "detail/ViewFilter.h"
#include "foundation/geometry/PolygonNormal.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

std::optional<cgmath::Ray<double>> PointerRay(const SolveSetting& setting) {
  auto ray = setting.view.PickRay(setting.pointer);
  if (!ray) return std::nullopt;
  return *ray;
}

// The point of segment (or line) a + t d nearest the ray; nothing for a segment too short to have a direction or
// one parallel to the ray.
std::optional<Point> NearestOnSegment(const Point& a, const Vector& d, bool clamp, const cgmath::Ray<double>& ray) {
  const double length_squared = cgmath::LengthSquared(d);
  // The limit is on the squared length, so segments up to 1e-9 long are refused. This also keeps
  // the division below away from zero.
  if (!(length_squared > 1e-18) || !std::isfinite(length_squared)) return std::nullopt;
  const std::optional<Point> closest = ClosestPointToLine(a, d, ray.origin, ray.direction);
  if (!closest) return std::nullopt;
  // t is the position along d as a fraction of the segment. With clamping, a t of 1.4 becomes 1
  // and gives the far end, and a negative t gives the start.
  double t = cgmath::Dot(*closest - a, d) / length_squared;
  if (clamp) t = std::clamp(t, 0.0, 1.0);
  return a + t * d;
}

// Gives every main candidate from this solver the same pixel tolerance and the same filter.
void OfferMain(const SolveSetting& setting, Candidate candidate, const CandidateFilter& filter, CandidateList& list) {
  OfferCandidate(setting.view, setting.pointer, std::move(candidate), list, kSnapPixels, true, filter);
}

// Offers the point and line targets of the plugins. Plane targets, kind 2, are passed over because
// SnapOntoPluginPlanes applies them to the finished point.
void OfferPluginTargets(const SolveSetting& setting, const CandidateFilter& filter, CandidateList& list) {
  for (const viewport::PluginSnapTarget& target : setting.view.PluginSnapTargets()) {
    if (target.kind == 0) {
      // Class 1 for points and class 2 for lines are both below 3, so CombineChoices lets either
      // win over an unlocked direction.
      Candidate candidate = SolverCandidate(target.firstPoint, InferenceType::Snap, 1);
      candidate.label = target.label;
      OfferMain(setting, std::move(candidate), filter, list);
    } else if (target.kind == 1) {
      const Vector d = target.secondPoint - target.firstPoint;
      const std::optional<cgmath::Ray<double>> ray = PointerRay(setting);
      if (!ray) continue;
      // Only a finite target is clamped to its two ends.
      const std::optional<Point> position = NearestOnSegment(target.firstPoint, d, !target.infinite, *ray);
      if (!position) continue;
      Candidate candidate = SolverCandidate(*position, InferenceType::Snap, 2);
      candidate.label = target.label;
      // Marks the snap as a line: HasOwnLine, CombinedSnapStrength and LineOfHeldPoint all test
      // for this value, and it is also the strength of a point held by this line alone.
      candidate.snapLine = 1;
      candidate.infinite = target.infinite;
      candidate.lineOrigin = target.firstPoint;
      // Left at full length, because for a finite target the origin plus this vector is taken as
      // its other end.
      candidate.lineDirection = d;
      OfferMain(setting, std::move(candidate), filter, list);
    }
  }
}

void OfferSectionCutLines(const SolveSetting& setting, const CandidateFilter& filter, CandidateList& list) {
  const std::vector<Point>& points = setting.scene.section_cut_segments;
  if (!setting.scene.section_cuts_shown || points.size() < 2) return;
  const std::optional<cgmath::Ray<double>> ray = PointerRay(setting);
  if (!ray) return;
  // The points come in pairs, one pair to a segment. Five points give the segments 0-1 and 2-3,
  // and the last point is ignored.
  for (size_t k = 0; k + 1 < points.size(); k += 2) {
    const Point& a = points[k];
    const Vector d = points[k + 1] - a;
    const std::optional<Point> position = NearestOnSegment(a, d, true, *ray);
    if (!position) continue;
    Candidate candidate = SolverCandidate(*position, InferenceType::OnSection, 2);
    candidate.lineOrigin = a;
    candidate.lineDirection = d;
    OfferMain(setting, std::move(candidate), filter, list);
  }
}

// Where the ray meets the plane through `point` with `normal`, in front of the ray's origin.
std::optional<Point> RayPlaneHit(const cgmath::Ray<double>& ray, const Point& point, const Vector& normal) {
  const double den = cgmath::Dot(normal, ray.direction);
  if (!(std::abs(den) > 1e-12)) return std::nullopt;
  const double t = cgmath::Dot(point - ray.origin, normal) / den;
  if (!(t >= 0)) return std::nullopt;
  return ray.origin + t * ray.direction;
}

// The free point on the plane the setting asks for. The ground gives way to the camera-facing plane where the ray
// misses it: above the horizon, or seen edge-on.
std::optional<Point> FreePlaneHit(const SolveSetting& setting, const cgmath::Ray<double>& ray) {
  // A constraint plane has no fallback: if the ray misses it there is no free point, because any
  // other plane would break the constraint.
  if (setting.constraintPlane) return RayPlaneHit(ray, setting.constraintPlane->point, setting.constraintPlane->normal);
  if (setting.freePlane == FreePlane::kGround) {
    if (const std::optional<Point> ground = RayPlaneHit(ray, setting.origin, setting.axes[2])) return ground;
    const camera::Camera& camera = setting.view.GetCamera();
    // This plane passes through the camera's target at right angles to the line of sight.
    return RayPlaneHit(ray, camera.Target(), camera.Target() - camera.Eye());
  }
  // The remaining case uses the plane of the reference's face through the reference point, or the
  // context's ground directions and origin where those are absent.
  const Vector normal = ReferenceFaceNormal(setting.reference).value_or(setting.axes[2]);
  return RayPlaneHit(ray, ReferencePosition(setting.reference).value_or(setting.origin), normal);
}

// Where the pick ray meets the work plane: the constraint plane, else the free plane of the setting.
std::optional<Candidate> WorkPlanePoint(const SolveSetting& setting, const cgmath::Ray<double>& ray) {
  const std::optional<Point> hit = FreePlaneHit(setting, ray);
  if (!hit) return std::nullopt;
  Candidate candidate = SolverCandidate(*hit, InferenceType::Free, 6, 0, setting.view.ProjectWithDepth(*hit).depth);
  // A Free inference refers to a path and a transform, so the point is given those of the active
  // context.
  candidate.path = setting.activePath;
  candidate.transform = setting.transform;
  return candidate;
}

}  // namespace

// Fills in only the position, kind and ranking values; the element, path, normal and source stay
// empty, and callers add the label or line afterwards.
Candidate SolverCandidate(const Point& position, InferenceType kind, int32_t rank_class, float screen_distance,
                          double view_depth) {
  return Candidate(position, kind, rank_class, screen_distance, view_depth, std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt, {}, std::nullopt, {}, {});
}

std::optional<Point> ReferencePosition(const InputPoint& reference) {
  if (!reference.IsValid()) return std::nullopt;
  return reference.Position();
}

// Reads the OnFace inference alone. A face the point merely kept does not supply a normal here.
std::optional<Vector> ReferenceFaceNormal(const InputPoint& reference) {
  for (const Inference& inference : reference.Inferences()) {
    if (inference.Kind() == InferenceType::OnFace) return inference.PayloadAs<InferredFace>().normal;
  }
  return std::nullopt;
}

void OfferPluginAndSectionCandidates(const SolveSetting& setting, const CandidateFilter& filter, CandidateList& list) {
  OfferPluginTargets(setting, filter, list);
  OfferSectionCutLines(setting, filter, list);
}

// Returns two things besides the candidates it offers: the nearest visible face under the pointer
// and the work-plane point. The work-plane point is found even when faces cannot be picked, so a
// point can still be placed in empty space.
PointerFaces OfferPointerFaces(const SolveSetting& setting, const CandidateFilter& filter, CandidateList& list) {
  PointerFaces found;
  const std::optional<cgmath::Ray<double>> ray = PointerRay(setting);
  if (!ray) return found;
  if (setting.view.FacesPickable()) {
    const ViewFilter view_filter = setting.view.Filter();
    PointVisibilityTester visibility(view_filter, setting.scene);
    const RayQuery query{*ray, std::numeric_limits<double>::infinity()};
    for (const uint64_t global : setting.scene.face_index.QueryRay(query)) {
      const FaceHitRecord record = setting.scene.ResolveFace(global);
      if (!view_filter.IsPathVisible(record.path)) continue;
      const std::optional<Point> hit = IntersectRayWithFaceHit(*ray, record);
      // A face counts only if the ray really passes through it and its hit point is visible, since
      // the index query alone does not settle either.
      if (!hit || !visibility.IsVisible(*hit, std::nullopt)) continue;
      // The screen distance is 0 because the hit lies right under the pointer. Class 3 puts faces
      // behind points and lines when CombineChoices weighs them against a direction.
      Candidate candidate(*hit, InferenceType::OnFace, 3, 0, setting.view.ProjectWithDepth(*hit).depth, std::nullopt,
                          std::nullopt, record.element, record.path, record.transform,
                          geometry::PolygonNormal(record.world_loops.front()), {}, {});
      // Remembered before the filter sees the candidate, so the face under the pointer is known
      // even if it is not accepted as a choice. This must also come before the move below, which
      // empties the candidate. At equal depth the first face stays.
      if (!found.face || found.face->viewDepth > candidate.viewDepth) found.face = candidate;
      OfferMain(setting, std::move(candidate), filter, list);
    }
  }
  found.workPlane = WorkPlanePoint(setting, *ray);
  return found;
}

}  // namespace viewport::detail
