// Building the contours the offset tool offsets from a face's boundary or a chain of selected edges.
#include "tools/OffsetSource.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/PolygonNormal.h"
#include "model/EdgeUse.h"
#include "model/Loop.h"
#include "model/Vertex.h"

namespace tools {
namespace {

// Builds an OffsetSource, which holds world-space contours, their plane normal and the curves
// their segments lie on. A face gives one closed contour per loop polygon, with the normal of the
// first. A set of edges is first checked for branches, then walked end to end into one open or
// closed contour, and refused if it does not connect or is not planar. Both ways use
// CollectCurveIndices to link segments to curves.
constexpr double kOffsetPlaneTolerance = 1e-8;
// Compared with squared lengths, so it stands for a length of 1e-9.
constexpr double kParallelSquared = 1e-18;

// The normal of a chain's plane: three points that span it, else the context's ground turned to contain the chain.
std::optional<cgmath::Vector3<double>> ChainNormal(std::span<const cgmath::Point3<double>> points, bool closed,
                                                   const cgmath::Affine3<double>& transform) {
  if (closed) return geometry::PolygonNormal(points);
  // Reads two points without a check; BuildChainSource refuses fewer than two edges, and an open
  // chain of those has at least three points.
  const cgmath::Vector3<double> first = points[1] - points[0];
  for (size_t k = 2; k < points.size(); ++k) {
    const cgmath::Vector3<double> spanned = cgmath::Cross(first, points[k] - points[0]);
    if (cgmath::LengthSquared(spanned) > kParallelSquared) return cgmath::Normalized(spanned);
  }
  const cgmath::Vector3<double> green = transform.TransformVector({0, 1, 0});
  cgmath::Vector3<double> ground = cgmath::Normalized(cgmath::Cross(transform.TransformVector({1, 0, 0}), green));
  const cgmath::Vector3<double> along = cgmath::Normalized(first);
  // Takes out the part along the chain, leaving a normal at right angles to it. For a chain along
  // (0.71, 0, 0.71) and ground (0, 0, 1) this leaves about (-0.5, 0, 0.5), normalized below.
  ground -= cgmath::Dot(ground, along) * along;
  if (cgmath::LengthSquared(ground) > kParallelSquared) return cgmath::Normalized(ground);
  // A chain standing along the ground's normal lies in the plane it shares with the green axis.
  return cgmath::Normalized(cgmath::Cross(first, green));
}

}  // namespace

// Returns one index into `curves` per edge, in edge order, and adds curves not yet listed. An
// empty result means that no edge lies on a curve.
std::vector<uint64_t> CollectCurveIndices(std::span<const model::Edge> edges, std::vector<model::Curve>& curves) {
  std::vector<uint64_t> indices;
  indices.reserve(edges.size());
  bool any = false;
  for (const model::Edge& edge : edges) {
    const std::optional<model::Curve> curve = edge.GetCurve();
    if (!curve) {
      indices.push_back(kNoOffsetCurve);
      continue;
    }
    any = true;
    const auto found = std::ranges::find(curves, *curve);
    // For a new curve this is the old size, the place push_back gives it. It must be taken before
    // the push, which can invalidate the iterator.
    indices.push_back(static_cast<uint64_t>(found - curves.begin()));
    if (found == curves.end()) curves.push_back(*curve);
  }
  if (!any) indices.clear();
  return indices;
}

std::optional<OffsetSource> BuildFaceSource(const model::Face& face, const cgmath::Affine3<double>& transform) {
  OffsetSource source{.from_face = true};
  const std::vector<model::Loop> loops = face.GetLoops();
  std::vector<std::vector<cgmath::Point3<double>>> polygons = face.LoopPolygons(transform);
  for (size_t i = 0; i < polygons.size(); ++i) {
    model::BoundaryContour& contour = source.contours.emplace_back();
    contour.closed = true;
    // Polygons and loops are paired by position; a polygon without a loop keeps no curve indices.
    if (i < loops.size()) {
      std::vector<model::Edge> edges;
      for (const model::EdgeUse& use : loops[i].GetEdgeUses()) edges.push_back(use.GetEdge());
      contour.curves = CollectCurveIndices(edges, source.curves);
      // A polygon that does not follow its loop's edges one by one cannot say which segment is whose.
      if (contour.curves.size() != polygons[i].size()) contour.curves.clear();
    }
    contour.points = std::move(polygons[i]);
  }
  if (source.contours.empty()) return std::nullopt;
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(source.contours.front().points);
  if (!normal) return std::nullopt;
  source.normal = *normal;
  return source;
}

std::optional<OffsetSource> BuildChainSource(std::span<const model::Edge> edges,
                                             const cgmath::Affine3<double>& transform) {
  if (edges.size() < 2) return std::nullopt;
  const auto degree = [&](const model::Vertex& vertex) {
    return std::ranges::count_if(edges,
                                 [&](const model::Edge& e) { return e.GetStart() == vertex || e.GetEnd() == vertex; });
  };
  std::optional<model::Vertex> start;
  int ends = 0;
  for (const model::Edge& edge : edges) {
    for (const model::Vertex& vertex : {edge.GetStart(), edge.GetEnd()}) {
      // Counts how many of the given edges meet at the vertex: more than two is a branch, exactly
      // one is a free end. A simple open chain has two ends and a closed one has none.
      const auto count = degree(vertex);
      if (count > 2) return std::nullopt;
      if (count == 1) {
        start = vertex;
        ++ends;
      }
    }
  }
  if (ends != 0 && ends != 2) return std::nullopt;
  const bool closed = ends == 0;
  if (closed) start = edges.front().GetStart();

  std::vector<model::Edge> ordered;
  std::vector<bool> used(edges.size(), false);
  std::vector<cgmath::Point3<double>> points{transform(start->GetPosition())};
  model::Vertex current = *start;
  for (size_t step = 0; step < edges.size(); ++step) {
    size_t next = 0;
    while (next < edges.size() &&
           (used[next] || (edges[next].GetStart() != current && edges[next].GetEnd() != current))) {
      ++next;
    }
    // Separate loops pass the counting above, but the walk through the first one returns to its
    // start with edges left over and no way on to them.
    if (next == edges.size()) return std::nullopt;
    used[next] = true;
    ordered.push_back(edges[next]);
    current = edges[next].GetStart() == current ? edges[next].GetEnd() : edges[next].GetStart();
    // A closed chain does not repeat its first point: four edges give four points when closed and
    // five when open.
    if (!closed || current != *start) points.push_back(transform(current.GetPosition()));
  }

  const std::optional<cgmath::Vector3<double>> normal = ChainNormal(points, closed, transform);
  if (!normal) return std::nullopt;
  const bool planar = std::ranges::all_of(points, [&](const cgmath::Point3<double>& p) {
    return std::abs(cgmath::Dot(p - points.front(), *normal)) <= kOffsetPlaneTolerance;
  });
  if (!planar) return std::nullopt;
  OffsetSource source{.normal = *normal};
  model::BoundaryContour& contour = source.contours.emplace_back();
  // The indices come from the walked order, not the selection's, so that entry k belongs to the
  // segment from point k to the next.
  contour.curves = CollectCurveIndices(ordered, source.curves);
  contour.points = std::move(points);
  contour.closed = closed;
  return source;
}

}  // namespace tools
