// The arc tool's own inferences (equal corner distance, tangents) and the repeated corner fillet.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "model/Curve.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Vertex.h"
#include "tools/ArcTool.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

// Looks for special positions near the pointer while an arc is drawn, and rounds a corner with the
// radius used before. The two searches read the tool's snapped points and leave a match in its
// members with an active flag, which they set but do not clear. FindTangent tries circles that
// touch an edge at one end of the arc and asks TouchesBothEdges whether the match also touches an
// edge at the other end. RepeatFillet works apart from them: it finds a corner with two
// neighbours, has CornerFillet compute the arc and hands the points to AddArcCurve.
constexpr float kInferencePixels = 8;
// Multiplied by a length of the shape before use, so it holds at any scale: at a length of 10 it
// allows 1e-7.
constexpr double kRelativeTolerance = 1e-8;
// The trial arcs of the tangent search do not depend on the tool's segment count.
constexpr int32_t kTrialSegments = 24;
constexpr std::string_view kNoCornerMessage = "Double-click a corner where two edges meet to repeat the fillet.";

// True when the path leads to exactly the active context; an absent path gives false, and so does
// one that goes deeper.
bool UnderPath(const std::optional<model::InstancePath>& path, const model::InstancePath& active) {
  return path && std::ranges::equal(path->GetSteps(), active.GetSteps());
}

// Also true when a or b coincides with the corner, because both sides are then zero.
bool Collinear(const cgmath::Point3<double>& corner, const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  return cgmath::Length(cgmath::Cross(a - corner, b - corner)) <=
         cgmath::Distance(a, corner) * kRelativeTolerance * cgmath::Distance(b, corner);
}

}  // namespace

// Finds the point on the snapped edge that is as far from a shared corner as the arc's start is.
// The start's edges are placed with the pointer's transform, which is why both points must have
// the same reference path.
void ArcTool::FindEqualCornerDistance(ToolContext& context, cgmath::Point2<float> position) {
  if (!start_ || !pointer_.IsValid() || context.view.IsInferenceLocked() || !SameReferencePath(*start_, pointer_)) {
    return;
  }
  const std::optional<model::Edge> target = pointer_.SnappedElement();
  if (!target) return;
  const cgmath::Point3<double> start = start_->Position();
  const cgmath::Affine3<double> transform = pointer_.ReferenceTransform();
  float best = kInferencePixels;
  for (const model::Edge& edge : EdgesAtInputPoint(*start_)) {
    const std::optional<cgmath::Point3<double>> corner = SharedCorner(edge, *target, transform);
    if (!corner) continue;
    const double reach = cgmath::Distance(start, *corner);
    if (reach <= 1e-9) continue;
    cgmath::Point3<double> far = transform.TransformPoint(target->GetStart().GetPosition());
    if (far == *corner) far = transform.TransformPoint(target->GetEnd().GetPosition());
    const double length = cgmath::Distance(far, *corner);
    // A match farther out than the edge is long would lie beyond its end.
    if (reach > length || Collinear(*corner, start, far)) continue;
    // With the start 3 from the corner and a snapped edge 5 long, this is 3/5 of the way along
    // that edge.
    const cgmath::Point3<double> match = *corner + (far - *corner) * (reach / length);
    // At zero snap strength the match counts only if the pointer already lies on it.
    const bool eligible =
        pointer_.SnapStrength() != 0 || cgmath::Distance(pointer_.Position(), match) <= reach * kRelativeTolerance;
    if (!eligible) continue;
    const std::optional<cgmath::Point2<float>> pixel = context.view.ProjectPoint(match);
    if (!pixel) continue;
    const float distance = std::hypot(pixel->x - position.x, pixel->y - position.y);
    // Starts from 8 pixels and shrinks with each match, so the nearest one wins and the later one
    // on a tie.
    if (distance <= best) {
      best = distance;
      corner_point_ = match;
      corner_point_active_ = true;
    }
  }
}

// Relies on start_ being set whenever end_ is, since only end_ is tested.
void ArcTool::FindTangent(ToolContext& context, cgmath::Point2<float> position) {
  if (!end_ || !pointer_.IsValid() || tangent_candidates_.empty()) return;
  // The world length of 8 pixels at the pointer's depth.
  const auto ray = context.view.PickRay(position);
  const auto beside = context.view.PickRay({position.x + kInferencePixels, position.y});
  if (!ray || !beside) return;
  const cgmath::Point3<double> pointer = pointer_.Position();
  const double depth = cgmath::Dot(ray->direction, pointer - ray->origin);
  const double spread = cgmath::Dot(ray->direction, beside->direction);
  if (!(depth > 0) || !(spread > 1e-6)) return;
  // Dividing by spread carries the second ray to the same depth as the first, so the distance is
  // measured straight across the view. Parallel rays have a spread of 1 and keep the distance
  // between their origins.
  double tolerance =
      cgmath::Distance(ray->origin + depth * ray->direction, beside->origin + (depth / spread) * beside->direction);

  const cgmath::Point3<double> start = start_->Position();
  const cgmath::Vector3<double> normal = arc_plane_.normal;
  const double pointer_side = cgmath::Dot(pointer - start, bulge_direction_);
  for (const TangentCandidate& candidate : tangent_candidates_) {
    const cgmath::Point3<double> touch = candidate.at_start ? start : end_position_;
    const cgmath::Point3<double> other = candidate.at_start ? end_position_ : start;
    const cgmath::Vector3<double> inward = cgmath::Normalized(cgmath::Cross(normal, candidate.direction));
    const cgmath::Vector3<double> chord = other - touch;
    const double across = 2 * cgmath::Dot(inward, chord);
    // The other end lies on the tangent line itself, and no circle touches that line here and
    // passes through it.
    if (std::abs(across) <= 1e-9 * cgmath::Length(chord)) continue;
    // The centre must lie on the perpendicular at the touch point, equally far from both ends.
    // With inward (0, 1) and chord (1, 1) the offset is 2 / 2 = 1: a circle of radius 1 around (0,
    // 1). A negative offset puts the centre on the other side.
    const cgmath::Point3<double> centre = touch + inward * (cgmath::LengthSquared(chord) / across);
    const double radius = cgmath::Distance(centre, start);
    std::vector<cgmath::Point3<double>> trials;
    // The ends cut the circle into two arcs, and each sign gives the bulge point of one of them.
    for (const double sign : {-1.0, 1.0}) {
      const cgmath::Point3<double> trial = centre + sign * radius * bulge_direction_;
      const auto arc = ArcPolyline(start, end_position_, normal, trial, kTrialSegments);
      if (!arc) continue;
      if (candidate.at_vertex) {
        const size_t n = arc->size() - 1;
        // The arc's first step at the start or its last at the end; at a vertex only the arc that
        // runs along the candidate's direction is kept.
        const cgmath::Vector3<double> run = candidate.at_start ? (*arc)[1] - (*arc)[0] : (*arc)[n] - (*arc)[n - 1];
        if (cgmath::Dot(run, candidate.direction) <= 0) continue;
      }
      trials.push_back(trial);
    }
    for (const cgmath::Point3<double>& trial : trials) {
      const double miss = std::abs(cgmath::Distance(pointer, centre) - radius);
      // The bulge must be on the pointer's side of the chord; a pointer exactly on the chord
      // matches nothing.
      if (miss > tolerance || !(cgmath::Dot(trial - start, bulge_direction_) * pointer_side > 0)) continue;
      // Must be set before the call to TouchesBothEdges, which reads it to tell which way the arc
      // turns.
      tangent_point_ = trial;
      tangent_active_ = true;
      tangent_at_vertex_ = candidate.at_vertex;
      tangent_both_edges_ = TouchesBothEdges(candidate, centre, radius);
      // Later candidates must come at least as close to the pointer.
      tolerance = miss;
    }
  }
}

bool ArcTool::TouchesBothEdges(const TangentCandidate& candidate, const cgmath::Point3<double>& centre,
                               double radius) const {
  if (!SameReferencePath(*start_, *end_)) return false;
  const cgmath::Point3<double> start = start_->Position();
  const cgmath::Affine3<double> transform = start_->ReferenceTransform();
  for (const TangentCandidate& other : tangent_candidates_) {
    if (other.at_start == candidate.at_start) continue;
    if (cgmath::Length(cgmath::Cross(candidate.direction, other.direction)) <= kRelativeTolerance) continue;
    const std::optional<cgmath::Point3<double>> corner = SharedCorner(candidate.edge, other.edge, transform);
    if (!corner) continue;
    const double to_start = cgmath::Distance(*corner, start);
    // The two tangents from a corner to a circle are equally long, so unequal distances rule out a
    // common arc.
    if (std::abs(to_start - cgmath::Distance(*corner, end_position_)) > to_start * kRelativeTolerance) continue;
    const cgmath::Point3<double> touch = other.at_start ? start : end_position_;
    // At a point of tangency the radius is perpendicular to the edge.
    if (std::abs(cgmath::Dot(touch - centre, other.direction)) > radius * kRelativeTolerance) continue;
    if (other.at_vertex) {
      // The cross product below points along counterclockwise travel about the normal. An arc with
      // a positive bulge runs the other way from start to end, as in ArcPolyline, hence the -1.
      const double k = cgmath::Dot(tangent_point_ - start, bulge_direction_) > 0 ? -1 : 1;
      if (!(cgmath::Dot(cgmath::Cross(arc_plane_.normal, touch - centre), other.direction) * k > 0)) continue;
    }
    return true;
  }
  return false;
}

// Needs start_ and fillet_radius_ to be set. A missing corner or a radius that doesn't fit is no
// error: the event is consumed and the status text tells the reason.
ToolResult ArcTool::RepeatFillet(ToolContext& context) {
  const model::InstancePath& active = detail::ActivePath(context);
  std::optional<model::Vertex> vertex;
  if (UnderPath(start_->ReferenceElement(), active)) vertex = start_->EndpointElement();
  std::optional<model::Face> face;
  if (UnderPath(start_->FacePath(), active)) face = start_->Face();
  if (!vertex && !face) {
    status_text_ = kNoCornerMessage;
    return ConsumedWithReport();
  }
  const cgmath::Affine3<double> transform =
      vertex ? start_->ReferenceTransform() : start_->FaceTransform().value_or(cgmath::Affine3<double>());
  cgmath::Point3<double> corner;
  std::vector<cgmath::Point3<double>> neighbours;
  if (vertex) {
    corner = transform.TransformPoint(vertex->GetPosition());
    std::vector<cgmath::Point3<double>> all;
    for (const model::Edge& edge : vertex->GetEdges()) {
      const model::Vertex far = edge.GetStart() == *vertex ? edge.GetEnd() : edge.GetStart();
      const cgmath::Point3<double> position = transform.TransformPoint(far.GetPosition());
      all.push_back(position);
      const std::vector<model::Face> faces = face ? edge.GetFaces() : std::vector<model::Face>{};
      if (std::ranges::find(faces, *face) != faces.end()) neighbours.push_back(position);
    }
    // Without two neighbours along the face, a vertex with exactly two edges is still unambiguous.
    // At a box corner three edges meet, so there the face has to decide.
    if (neighbours.size() != 2 && all.size() == 2) neighbours = std::move(all);
  } else {
    // The nearest corner of the face between two straight edges.
    double nearest = std::numeric_limits<double>::infinity();
    for (const model::Loop& loop : face->GetLoops()) {
      const std::vector<model::EdgeUse> uses = loop.GetEdgeUses();
      for (size_t i = 0; i < uses.size(); ++i) {
        const model::EdgeUse& use = uses[i];
        // The last edge use is paired with the first, so the corner where the loop closes is tried
        // as well.
        const model::EdgeUse& next = uses[(i + 1) % uses.size()];
        if (use.GetEdge().GetCurve() || next.GetEdge().GetCurve()) continue;
        const cgmath::Point3<double> a = transform.TransformPoint(use.GetStart().GetPosition());
        const cgmath::Point3<double> k = transform.TransformPoint(use.GetEnd().GetPosition());
        const cgmath::Point3<double> b = transform.TransformPoint(next.GetEnd().GetPosition());
        const double distance = cgmath::Distance(start_->Position(), k);
        // Points along a straight run are passed over, so a corner farther away can still be
        // found.
        if (distance < nearest && !Collinear(k, a, b)) {
          nearest = distance;
          corner = k;
          neighbours = {a, b};
        }
      }
    }
  }
  // Also reached with no neighbours, when the face has no usable corner.
  if (neighbours.size() != 2 || Collinear(corner, neighbours[0], neighbours[1])) {
    status_text_ = kNoCornerMessage;
    return ConsumedWithReport();
  }
  const std::optional<CornerFilletArc> fillet =
      CornerFillet(corner, neighbours[0], neighbours[1], *fillet_radius_, segment_count_);
  if (!fillet) {
    status_text_ = "A fillet with a radius of " + typed_.FormatLength(*fillet_radius_) + " doesn't fit this corner.";
    return ConsumedWithReport();
  }
  ToolResult result = AddArcCurve(context, fillet->points);
  // The report is added only when the curve was accepted, so an error or an unconsumed result
  // passes through unchanged.
  if (result && result->consumed) {
    result->inference =
        InferenceReport{{static_cast<int32_t>(viewport::InferenceType::TangentToBothEdges)}, fillet->middle};
  }
  return result;
}

}  // namespace tools
