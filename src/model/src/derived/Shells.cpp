// Shells of edge-connected faces and the parity tests that tell whether a point lies inside a closed set of faces.
#include "derived/detail/Shells.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/detail/PlanarPolygon.h"
#include "derived/detail/FaceSets.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/IdHash.h"
#include "model/Loop.h"

namespace model::detail {
namespace {
namespace shells {

using Point3 = cgmath::Point3<double>;

}  // namespace shells
}  // namespace

bool FacePolygon::Contains(const cgmath::Point3<double>& point) const {
  const Plane frame = MakeAuxiliaryAxisFrame(point, normal);
  bool inside = false;
  for (const std::vector<shells::Point3>& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const cgmath::Vector3<double> a = loop[i] - point;
      const cgmath::Vector3<double> b = loop[(i + 1) % loop.size()] - point;
      const double ya = cgmath::Dot(a, frame.y_axis);
      const double yb = cgmath::Dot(b, frame.y_axis);
      if ((ya > 0) == (yb > 0)) continue;
      const double xa = cgmath::Dot(a, frame.x_axis);
      const double xb = cgmath::Dot(b, frame.x_axis);
      // The edge crosses the line through the point along the x axis; count it when it does so ahead of the point.
      if (xa > (xb - xa) * ya / (yb - ya)) inside = !inside;
    }
  }
  return inside;
}

bool FacePolygon::HitByRay(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& direction) const {
  if (loops.empty() || loops.front().empty()) return false;
  const double along_normal = cgmath::Dot(direction, normal);
  if (std::abs(along_normal) < 1e-12) return false;
  const double t = cgmath::Dot(loops.front().front() - origin, normal) / along_normal;
  if (!(t > 0)) return false;
  return Contains(origin + direction * t);
}

std::vector<uint32_t> GroupFacesByEdges(std::span<const Face> faces) {
  FaceSets sets(faces.size());
  std::unordered_map<EntityId, size_t> first_face_of_edge;
  for (size_t i = 0; i < faces.size(); ++i) {
    for (const Loop& loop : faces[i].GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) {
        const auto [found, inserted] = first_face_of_edge.try_emplace(use.GetEdge().GetId(), i);
        if (!inserted) sets.Join(found->second, i);
      }
    }
  }
  constexpr uint32_t kUnnumbered = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> number_of_root(faces.size(), kUnnumbered);
  std::vector<uint32_t> shells;
  shells.reserve(faces.size());
  uint32_t next = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    uint32_t& number = number_of_root[sets.Root(i)];
    if (number == kUnnumbered) number = next++;
    shells.push_back(number);
  }
  return shells;
}

bool PointInsideFaces(std::span<const FacePolygon> faces, const cgmath::Point3<double>& point) {
  const cgmath::Vector3<double> direction = ProbeDirection();
  bool inside = false;
  for (const FacePolygon& face : faces) {
    if (face.HitByRay(point, direction)) inside = !inside;
  }
  return inside;
}

std::optional<cgmath::Point3<double>> FaceInteriorPoint(std::span<const std::vector<cgmath::Point3<double>>> loops,
                                                        const cgmath::Vector3<double>& normal) {
  if (loops.empty() || loops.front().empty()) return std::nullopt;
  const Plane frame = MakeAuxiliaryAxisFrame(loops.front().front(), normal);
  // Plane coordinates of every loop point, loop by loop.
  std::vector<std::vector<cgmath::Point2<double>>> projected;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const std::vector<shells::Point3>& loop : loops) {
    std::vector<cgmath::Point2<double>>& points = projected.emplace_back();
    for (const shells::Point3& p : loop) {
      const cgmath::Vector3<double> offset = p - frame.origin;
      points.push_back({cgmath::Dot(offset, frame.x_axis), cgmath::Dot(offset, frame.y_axis)});
      low = std::min(low, points.back().y);
      high = std::max(high, points.back().y);
    }
  }
  // Off the middle, so that a scan line rarely runs through a vertex of a regular shape.
  const double scan = low + (high - low) * 0.5137;
  std::vector<double> crossings;
  for (const std::vector<cgmath::Point2<double>>& points : projected) {
    for (size_t i = 0; i < points.size(); ++i) {
      const cgmath::Point2<double>& a = points[i];
      const cgmath::Point2<double>& b = points[(i + 1) % points.size()];
      if ((scan < a.y) == (scan < b.y)) continue;
      crossings.push_back(a.x + (b.x - a.x) * (scan - a.y) / (b.y - a.y));
    }
  }
  std::ranges::sort(crossings);
  if (crossings.size() < 2) return std::nullopt;
  std::optional<double> middle;
  double widest = 0.0;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const double width = crossings[i + 1] - crossings[i];
    if (width > widest) {
      widest = width;
      middle = (crossings[i] + crossings[i + 1]) * 0.5;
    }
  }
  if (!middle) return std::nullopt;
  return frame.origin + frame.x_axis * *middle + frame.y_axis * scan;
}

}  // namespace model::detail
