// The extrude tool on edges: which edges a press on an edge takes, the direction they rise along unless an axis is
// chosen, their preview as one quad per edge, their sweep into faces and the moved copies that stay selected.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Loop.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "tools/ExtrudeTool.h"
#include "tools/Selection.h"

namespace tools {
namespace {

// Extrudes edges into faces by sweeping each one along a shared offset. A press moves the
// candidate edges into the gesture, anchors the extrusion line on the pressed edge and derives a
// default direction before the common start code draws the first preview. The preview works in
// world coordinates, while applying works in the context's own coordinates, so the same segment
// helper is called with different transforms. After the sweep, the moved copies are found again by
// position and returned as the result to select.
constexpr double kParallelDot = 0.999999999;
constexpr double kTopEdgeReach = 1e-7;

cgmath::Vector3<double> UnitAlong(const ExtrudeTool::Segment& segment) {
  return cgmath::Normalized(segment.end - segment.start);
}

// For unit vectors the cross product's length is the sine of the angle between them, so a segment
// pointing the opposite way counts as well. The direction must have length 1 for the tolerance to
// hold.
bool AlongDirection(const ExtrudeTool::Segment& segment, const cgmath::Vector3<double>& direction) {
  return cgmath::Length(cgmath::Cross(UnitAlong(segment), direction)) <= 1e-9;
}

// The normal every face of the edges shares, when none of the edges runs along it.
std::optional<cgmath::Vector3<double>> SharedFaceNormal(std::span<const model::Edge> edges,
                                                        std::span<const ExtrudeTool::Segment> segments,
                                                        const cgmath::Affine3<double>& world) {
  // A stretched context tilts normals against the stretch: with x scaled by 2, a normal along (1,
  // 1, 0) comes out along (0.5, 1, 0), not (2, 1, 0).
  const cgmath::Affine3<double> inverse = world.Inverse();
  std::unordered_set<uint64_t> seen;
  std::optional<cgmath::Vector3<double>> first;
  for (const model::Edge& edge : edges) {
    for (const model::Face& face : edge.GetFaces()) {
      // A face bounded by several of the edges is looked at once.
      if (!seen.insert(face.GetId().GetValue()).second) continue;
      const std::optional<cgmath::Vector3<double>> own = face.GetNormal();
      // A face that yields no normal neither sets the direction nor vetoes it.
      if (!own) continue;
      // Normals follow the inverse transpose of the linear part.
      const cgmath::Vector3<double> normal = cgmath::Normalized(cgmath::Vector3<double>{
          cgmath::Dot(inverse.XAxis(), *own), cgmath::Dot(inverse.YAxis(), *own), cgmath::Dot(inverse.ZAxis(), *own)});
      if (!first) {
        // The absolute value lets faces with opposite normals agree; the first face met decides
        // which way the result points.
        first = normal;
      } else if (std::abs(cgmath::Dot(*first, normal)) < kParallelDot) {
        return std::nullopt;
      }
    }
  }
  if (!first) return std::nullopt;
  for (const ExtrudeTool::Segment& segment : segments) {
    // An edge along the normal would sweep no area, so the caller has to try another direction.
    if (AlongDirection(segment, *first)) return std::nullopt;
  }
  return first;
}

// The normal of the plane all the ends lie in, when they span one.
std::optional<cgmath::Vector3<double>> PlaneNormal(std::span<const ExtrudeTool::Segment> segments) {
  // Needs at least one segment, since the first start serves as the plane's origin.
  const cgmath::Point3<double> origin = segments.front().start;
  const cgmath::Vector3<double> w = segments.front().end - origin;
  // The bound grows with the squared length of the first segment: 1e-7 for a length of 10, and
  // 1e-9 for lengths up to 1.
  const double threshold = std::max(cgmath::LengthSquared(w), 1.0) * 1e-9;
  std::optional<cgmath::Vector3<double>> normal;
  for (const ExtrudeTool::Segment& segment : segments) {
    for (const cgmath::Point3<double>& end : {segment.start, segment.end}) {
      const cgmath::Vector3<double> cross = cgmath::Cross(w, end - origin);
      if (cgmath::Length(cross) > threshold) {
        // The first end lying off the line of the first segment fixes the normal. From (0, 0, 0)
        // to (1, 0, 0) with a further end at (1, 1, 0), the cross product is (0, 0, 1). Segments
        // that all lie on one line never get here and yield no plane.
        normal = cross / cgmath::Length(cross);
        break;
      }
    }
    if (normal) break;
  }
  if (!normal) return std::nullopt;
  for (const ExtrudeTool::Segment& segment : segments) {
    for (const cgmath::Point3<double>& end : {segment.start, segment.end}) {
      // The normal has length 1, so this is the end's distance from the plane; a single end off it
      // rejects the plane.
      if (std::abs(cgmath::Dot(end - origin, *normal)) > 1e-9) return std::nullopt;
    }
  }
  return normal;
}

double DistanceToSegment(const cgmath::Point3<double>& point, const ExtrudeTool::Segment& segment) {
  const cgmath::Vector3<double> along = segment.end - segment.start;
  const double length_squared = cgmath::LengthSquared(along);
  // A segment without length has no direction to project on, and dividing by its squared length
  // would fail.
  if (length_squared == 0) return cgmath::Distance(point, segment.start);
  const double t = std::clamp(cgmath::Dot(point - segment.start, along) / length_squared, 0.0, 1.0);
  return cgmath::Distance(point, segment.start + t * along);
}

}  // namespace

// An empty result tells PickUnderPointer to look at what lies behind the edge. The selection is
// tested first, so a selected edge brings all valid selected edges along even when it bounds
// faces.
std::vector<model::Edge> ExtrudeTool::CollectEdges(ToolContext& context, const model::Edge& edge) {
  const Selection& selection = context.document->selection;
  std::vector<model::Edge> edges;
  if (selection.Contains(edge)) {
    for (const model::DrawingElement& element : selection.GetElements()) {
      if (element.GetType() == model::EntityType::kEdge && element.IsValid()) {
        edges.push_back(detail::As<model::Edge>(element));
      }
    }
    return edges;
  }
  // An unselected edge that bounds a face is passed over, which leaves the face behind it
  // reachable.
  if (!edge.GetFaces().empty()) return edges;
  // A free edge on a curve takes the whole curve along, so its pieces rise together.
  if (const std::optional<model::Curve> curve = edge.GetCurve()) return curve->GetEdges();
  edges.push_back(edge);
  return edges;
}

// Reads extruded_edges_ and world_transform_ besides its argument, so both must be set before the
// call. Each rule is tried only when the earlier ones give nothing.
cgmath::Vector3<double> ExtrudeTool::DefaultEdgeDirection(std::span<const Segment> segments) const {
  if (const auto normal = SharedFaceNormal(extruded_edges_, segments, world_transform_)) return *normal;
  if (const auto normal = PlaneNormal(segments)) return *normal;
  const std::array<cgmath::Vector3<double>, 3> axes{cgmath::Normalized(world_transform_.ZAxis()),
                                                    cgmath::Normalized(world_transform_.XAxis()),
                                                    cgmath::Normalized(world_transform_.YAxis())};
  for (const cgmath::Vector3<double>& axis : axes) {
    // An axis qualifies when it is square to all segments. For a lone edge along the context's x
    // axis, z is taken; for a lone edge along z, z fails and x is next.
    if (std::ranges::all_of(segments, [&](const Segment& segment) {
          return std::abs(cgmath::Dot(UnitAlong(segment), axis)) <= 1e-9;
        })) {
      return axis;
    }
  }
  // The axis least aligned with the first edge, made square to it; blue wins a tie with red, green must do better.
  const cgmath::Vector3<double> e = UnitAlong(segments.front());
  const cgmath::Vector3<double>* chosen = &axes[0];
  if (std::abs(cgmath::Dot(axes[1], e)) < std::abs(cgmath::Dot(*chosen, e))) chosen = &axes[1];
  if (std::abs(cgmath::Dot(axes[2], e)) < std::abs(cgmath::Dot(*chosen, e))) chosen = &axes[2];
  // Subtracting the part along the edge leaves the square part. For e = (0.48, 0.6, 0.64) the x
  // axis is least aligned, and x - 0.48e = (0.7696, -0.288, -0.3072), whose dot product with e is
  // 0.
  return cgmath::Normalized(*chosen - cgmath::Dot(*chosen, e) * e);
}

ToolResult ExtrudeTool::StartEdges(ToolContext& context, cgmath::Point2<float> position) {
  const auto ray = context.view.PickRay(position);
  if (!ray) return std::unexpected(ToolErrorFromViewportError(ray.error()));
  world_transform_ = detail::ActivePath(context).GetTransformation();
  extruded_edges_ = std::move(candidate_edges_);
  candidate_edges_.clear();
  // Read while hovered_edge_ is still set; it is cleared once the anchor has been computed.
  was_selected_ = context.document->selection.Contains(*hovered_edge_);

  // The point of the pressed edge nearest the pick ray.
  const cgmath::Point3<double> s = world_transform_.TransformPoint(hovered_edge_->GetStart().GetPosition());
  const cgmath::Vector3<double> d = world_transform_.TransformPoint(hovered_edge_->GetEnd().GetPosition()) - s;
  const cgmath::Vector3<double> r = ray->direction;
  const double dd = cgmath::LengthSquared(d);
  const double rr = cgmath::LengthSquared(r);
  const double dr = cgmath::Dot(d, r);
  const double denominator = dd * rr - dr * dr;
  double t = 0;
  // The denominator vanishes when the edge runs along the ray or has no length; t then stays 0 and
  // the anchor is the edge's start.
  if (denominator > 1e-12) {
    // Closest approach of two lines. For an edge from (0, 0, 0) to (4, 0, 0) and a ray going
    // straight down from (1, 0, 5), t is 4 / 16 = 0.25, which gives the anchor (1, 0, 0).
    t = (dr * cgmath::Dot(r, s - ray->origin) - rr * cgmath::Dot(d, s - ray->origin)) / denominator;
  }
  // The pick has an aperture, so the nearest point of the line can lie past an end; clamping keeps
  // the anchor on the edge.
  anchor_ = s + std::clamp(t, 0.0, 1.0) * d;
  hovered_edge_.reset();

  const std::vector<Segment> segments = EdgeSegments(world_transform_);
  edge_direction_ = DefaultEdgeDirection(segments);
  axis_ = -1;
  direction_ = edge_direction_;
  distance_ = 0;
  view_sign_ = 1;
  typed_sign_ = 1;
  distance_offset_ = 0;
  // Without limits, MeasureDistance lets the edges travel any distance either way.
  minimum_distance_.reset();
  maximum_distance_.reset();
  return StartExtruding(context, position);
}

std::vector<ExtrudeTool::Segment> ExtrudeTool::EdgeSegments(const cgmath::Affine3<double>& transform) const {
  std::vector<Segment> segments;
  segments.reserve(extruded_edges_.size());
  for (const model::Edge& edge : extruded_edges_) {
    segments.push_back({transform.TransformPoint(edge.GetStart().GetPosition()),
                        transform.TransformPoint(edge.GetEnd().GetPosition())});
  }
  return segments;
}

void ExtrudeTool::PreviewEdges() {
  side_quads_.clear();
  for (const Segment& segment : EdgeSegments(world_transform_)) {
    if (AlongDirection(segment, direction_)) {
      // One edge along the direction drops the quads of all of them. The message also makes Commit
      // refuse, since SettleDistance refreshes the preview for edges when nothing is typed.
      message_ = "Edges can't be extruded along their own direction. Press an arrow key to choose another axis.";
      side_quads_.clear();
      return;
    }
    const cgmath::Vector3<double> offset = distance_ * direction_;
    // The corners go around the quad: along the edge, up, and back along the moved copy. Listing
    // the moved start before the moved end would cross the outline.
    side_quads_.push_back({segment.start, segment.end, segment.end + offset, segment.start + offset});
  }
}

std::expected<std::vector<model::DrawingElement>, std::string> ExtrudeTool::ApplyEdges(
    ToolContext& context, const model::ModelOperation& operation) const {
  // Taken before the sweep and with the identity transform, so these are the starting positions in
  // the context's own coordinates, which is what the resulting edges are compared with.
  const std::vector<Segment> segments = EdgeSegments(cgmath::Affine3<double>());
  const cgmath::Vector3<double> offset = world_transform_.Inverse().TransformVector(distance_ * direction_);
  auto faces = detail::ActivePath(context).GetEntities().ExtrudeEdges(operation, extruded_edges_, offset);
  if (!faces) return std::unexpected("Could not extrude the edges: " + faces.error().message);
  std::vector<model::DrawingElement> top;
  for (const model::Edge& edge : CollectTopEdges(segments, offset, *faces)) top.push_back(edge);
  return top;
}

std::vector<model::Edge> ExtrudeTool::CollectTopEdges(std::span<const Segment> segments,
                                                      const cgmath::Vector3<double>& offset,
                                                      std::span<const model::Face> faces) {
  std::vector<model::Edge> top;
  std::unordered_set<uint64_t> examined;
  for (const model::Face& face : faces) {
    for (const model::Loop& loop : face.GetLoops()) {
      for (const model::EdgeUse& use : loop.GetEdgeUses()) {
        const model::Edge edge = use.GetEdge();
        // Neighbouring faces share side edges, so without this check an edge could be tested and
        // returned twice.
        if (!examined.insert(edge.GetId().GetValue()).second) continue;
        const cgmath::Point3<double> start = edge.GetStart().GetPosition();
        const cgmath::Point3<double> end = edge.GetEnd().GetPosition();
        const bool on_a_moved_segment = std::ranges::any_of(segments, [&](const Segment& segment) {
          const Segment moved{segment.start + offset, segment.end + offset};
          // Both ends must lie on the same moved segment, so a piece of a split top edge also
          // matches. With a segment from (0, 0, 0) to (4, 0, 0) raised by 2, the edge (1, 0, 2) to
          // (4, 0, 2) is taken, while the side (4, 0, 0) to (4, 0, 2) fails because its start is 2
          // away.
          return DistanceToSegment(start, moved) <= kTopEdgeReach && DistanceToSegment(end, moved) <= kTopEdgeReach;
        });
        if (on_a_moved_segment) top.push_back(edge);
      }
    }
  }
  return top;
}

}  // namespace tools
