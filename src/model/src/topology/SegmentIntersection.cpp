// The first step of a face split: the existing edges and vertices near the segment and every parameter, along the
// segment and along each nearby edge, at which the two must be split.
#include "topology/detail/SegmentIntersection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/detail/ModelState.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace segment_contacts {

// Boxes that find nearby geometry are grown by this much on every side.
constexpr double kContactBoxMargin = 2e-9;
constexpr double kSquaredPointTolerance = kPlanarTolerance * kPlanarTolerance;

// A segment from `from` with direction `along`, and its parameter tolerance of kPlanarTolerance in length.
struct ContactSegment {
  Point3 from;
  Vector3 along;
  double length_squared;
  double tolerance;

  ContactSegment(const Point3& a, const Point3& b)
      : from(a), along(b - a), length_squared(cgmath::LengthSquared(along)) {
    tolerance = kPlanarTolerance / std::sqrt(length_squared);
  }

  Point3 At(double t) const { return from + along * t; }
  double ParameterOf(const Point3& point) const { return cgmath::Dot(point - from, along) / length_squared; }
  // The parameter of a point within kPlanarTolerance of the segment, clamped to [0, 1].
  std::optional<double> Touches(const Point3& point) const {
    const double t = ParameterOf(point);
    // Written so that a NaN fails them.
    if (!(t >= -tolerance && t <= 1.0 + tolerance)) return std::nullopt;
    if (!(cgmath::LengthSquared(point - At(t)) <= kSquaredPointTolerance)) return std::nullopt;
    return std::clamp(t, 0.0, 1.0);
  }
};

// Appends `t` unless a listed parameter lies within `tolerance` of it: the first value found near a point wins.
void AddParameter(std::vector<double>& params, double t, double tolerance) {
  if (std::ranges::none_of(params, [&](double p) { return std::abs(p - t) <= tolerance; })) params.push_back(t);
}

void AddEdgeContacts(const ContactSegment& segment, std::vector<double>& segment_params, ArrangedEdge& arranged) {
  const ContactSegment edge(arranged.start_point, arranged.end_point);
  const double segment_length = std::sqrt(segment.length_squared);
  const double edge_length = std::sqrt(edge.length_squared);
  const Vector3 normal = cgmath::Cross(segment.along, edge.along);

  // Written so that a NaN counts as parallel.
  if (!(cgmath::Length(normal) > kPlanarTolerance * std::max(segment_length, edge_length))) {
    // Parallel: only a collinear overlap touches, at the ends of either segment that lie on the other.
    if (cgmath::Length(cgmath::Cross(edge.from - segment.from, segment.along)) > kPlanarTolerance * segment_length) {
      return;
    }
    for (const Point3& end : {segment.At(0.0), segment.At(1.0)}) {
      if (const auto t = edge.Touches(end)) {
        AddParameter(segment_params, std::clamp(segment.ParameterOf(end), 0.0, 1.0), segment.tolerance);
        AddParameter(arranged.params, *t, edge.tolerance);
      }
    }
    for (const Point3& end : {edge.At(0.0), edge.At(1.0)}) {
      if (const auto t = segment.Touches(end)) {
        AddParameter(segment_params, *t, segment.tolerance);
        AddParameter(arranged.params, std::clamp(edge.ParameterOf(end), 0.0, 1.0), edge.tolerance);
      }
    }
    return;
  }

  // The closest points of the two lines, when they lie on both segments and meet. The denominator
  // |d|^2 |e|^2 - (d.e)^2 and the numerators are taken in their cross-product forms (equal by Lagrange's identity):
  // the difference of products cancels to nothing for lines less than about 1e-8 rad apart, the cross product
  // keeps its digits.
  const Vector3 w = edge.from - segment.from;
  const double den = cgmath::LengthSquared(normal);
  const double s = cgmath::Dot(cgmath::Cross(w, edge.along), normal) / den;
  const double u = cgmath::Dot(cgmath::Cross(w, segment.along), normal) / den;
  // Written so that a NaN fails them.
  if (!(s >= -segment.tolerance && s <= 1.0 + segment.tolerance && u >= -edge.tolerance && u <= 1.0 + edge.tolerance)) {
    return;
  }
  if (!(cgmath::LengthSquared(segment.At(s) - edge.At(u)) <= kSquaredPointTolerance)) return;
  AddParameter(segment_params, std::clamp(s, 0.0, 1.0), segment.tolerance);
  AddParameter(arranged.params, std::clamp(u, 0.0, 1.0), edge.tolerance);
}

}  // namespace segment_contacts

void FindSegmentContacts(FaceSplitContext& split) {
  using namespace segment_contacts;
  ModelState& state = split.state;
  const ContactSegment segment(split.start, split.end);

  for (const EntityId edge : state.EdgesInBox(
           split.context, geometry::GrowSearchBox(BBox3::FromCorners(split.start, split.end), kContactBoxMargin))) {
    const EdgeRecord& record = StoredEdge(state, edge);
    split.arranged_edges.push_back(
        {edge, record, StoredPosition(state, record.start), StoredPosition(state, record.end), {0.0, 1.0}});
  }

  BBox3 near = BBox3::FromCorners(split.start, split.end);
  for (const ArrangedEdge& arranged : split.arranged_edges) {
    near.Grow(arranged.start_point);
    near.Grow(arranged.end_point);
  }
  split.vertices = state.VerticesInBox(split.context, geometry::GrowSearchBox(near, kContactBoxMargin));

  // A vertex without edges does not split the segment.
  for (const EntityId vertex : split.vertices) {
    if (state.EdgesAtVertex(split.context, vertex).empty()) continue;
    if (const auto t = segment.Touches(StoredPosition(state, vertex))) {
      AddParameter(split.segment_params, *t, segment.tolerance);
    }
  }

  for (ArrangedEdge& arranged : split.arranged_edges) AddEdgeContacts(segment, split.segment_params, arranged);
}

}  // namespace model::detail
