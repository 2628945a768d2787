// Filling the cross-sections of closed solids that a section plane cuts.
#include "derived/detail/SectionFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PlaneClip.h"
#include "foundation/geometry/PlaneProjection.h"
#include "foundation/geometry/Triangulate.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {
namespace section_fill {

using Point3 = cgmath::Point3<double>;
using Point2 = cgmath::Point2<double>;
using EndKey = std::array<long long, 3>;

// Crossing points of one edge computed from two faces agree exactly, but chains also meet where different edges
// end at the same spot after rounding; the key joins ends within 1e-7.
EndKey KeyOf(const Point3& p) {
  return {std::llround(p.x * 1e7), std::llround(p.y * 1e7), std::llround(p.z * 1e7)};
}

// The closed chains of the segments, each keeping the exact end points it passes. Open chains are dropped.
std::vector<std::vector<Point3>> ChainLoops(const std::vector<Point3>& segments) {
  const size_t count = segments.size() / 2;
  std::map<EndKey, std::vector<size_t>> segments_at;
  for (size_t s = 0; s < count; ++s) {
    segments_at[KeyOf(segments[2 * s])].push_back(s);
    segments_at[KeyOf(segments[2 * s + 1])].push_back(s);
  }
  std::vector<bool> used(count, false);
  std::vector<std::vector<Point3>> loops;
  for (size_t s = 0; s < count; ++s) {
    if (used[s]) continue;
    used[s] = true;
    std::vector<Point3> loop{segments[2 * s]};
    const EndKey first = KeyOf(segments[2 * s]);
    Point3 current = segments[2 * s + 1];
    while (true) {
      const EndKey key = KeyOf(current);
      if (key == first) {
        if (loop.size() >= 3) loops.push_back(std::move(loop));
        break;
      }
      loop.push_back(current);
      const std::vector<size_t>& candidates = segments_at[key];
      const auto next = std::ranges::find_if(candidates, [&](size_t c) { return !used[c]; });
      if (next == candidates.end()) break;
      used[*next] = true;
      const bool enters_at_start = KeyOf(segments[2 * *next]) == key;
      current = segments[2 * *next + (enters_at_start ? 1 : 0)];
    }
  }
  return loops;
}

// The corners of every triangle that covers the loops, each outer loop with the loops directly inside it as holes.
std::expected<std::vector<Point3>, ModelError> TriangulateNestedLoops(const std::vector<std::vector<Point3>>& loops,
                                                                      const cgmath::Vector3<double>& normal) {
  const cgmath::Vector3<double> helper =
      std::abs(normal.z) < 0.9 ? cgmath::Vector3<double>{0, 0, 1} : cgmath::Vector3<double>{1, 0, 0};
  const cgmath::Vector3<double> across = cgmath::Cross(helper, normal);
  const cgmath::Vector3<double> u = across / cgmath::Length(across);
  const auto project = geometry::PlaneProjection::AboutFirstPoint(loops, u, cgmath::Cross(normal, u));
  std::vector<geometry::Ring> rings;
  for (const std::vector<Point3>& loop : loops) {
    geometry::Ring& ring = rings.emplace_back();
    for (const Point3& p : loop) ring.push_back(project(p));
  }

  std::vector<std::vector<size_t>> containers(loops.size());
  for (size_t j = 0; j < rings.size(); ++j) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const Point2 probe{(rings[j][0].x + rings[j][1].x) * 0.5, (rings[j][0].y + rings[j][1].y) * 0.5};
    for (size_t k = 0; k < rings.size(); ++k) {
      if (k != j && PointInPolygon2D(rings[k], probe)) containers[j].push_back(k);
    }
  }

  std::vector<Point3> triangles;
  for (size_t outer = 0; outer < loops.size(); ++outer) {
    if (containers[outer].size() % 2 != 0) continue;
    std::vector<geometry::Ring> polygon{rings[outer]};
    std::vector<Point3> corners = loops[outer];
    for (size_t hole = 0; hole < loops.size(); ++hole) {
      if (containers[hole].size() == containers[outer].size() + 1 &&
          std::ranges::binary_search(containers[hole], outer)) {
        polygon.push_back(rings[hole]);
        corners.insert(corners.end(), loops[hole].begin(), loops[hole].end());
      }
    }
    const auto indices = geometry::TriangulatePolygonUnlessStopped(polygon);
    if (!indices) return std::unexpected(StoppedError());
    for (const uint32_t index : *indices) triangles.push_back(corners[index]);
  }
  return triangles;
}

}  // namespace section_fill
}  // namespace

std::expected<std::vector<cgmath::Point3<double>>, ModelError> SectionFillTriangles(
    const std::vector<cgmath::Point3<double>>& segments, const cgmath::Vector3<double>& normal,
    const std::vector<FillClipPlane>& clip_planes) {
  const auto triangles = section_fill::TriangulateNestedLoops(section_fill::ChainLoops(segments), normal);
  if (!triangles) return std::unexpected(triangles.error());
  std::vector<section_fill::Point3> filled;
  for (size_t t = 0; t + 2 < triangles->size(); t += 3) {
    std::vector<section_fill::Point3> piece(triangles->begin() + static_cast<std::ptrdiff_t>(t),
                                            triangles->begin() + static_cast<std::ptrdiff_t>(t + 3));
    for (const FillClipPlane& plane : clip_planes) {
      piece = geometry::ClipPolygonToPlane(piece, {plane.point, plane.normal});
    }
    // The clipped piece is convex: a fan from its first corner covers it.
    for (size_t s = 2; s < piece.size(); ++s) {
      filled.insert(filled.end(), {piece[0], piece[s - 1], piece[s]});
    }
  }
  return filled;
}

}  // namespace model::detail
