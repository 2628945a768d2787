/*
 * Finds the unit normal of the plane a flat shape is drawn on, and two unit axes within it. An
 * axis lock of 1 to 3 decides first, then the faces beside the snapped edges, then the face under
 * the point, and last the context's ground plane. DrawingPlaneAxes starts from that normal and
 * lays the first context axis that does not run along it into the plane.
 */
#include <cmath>
#include <optional>
#include <vector>

#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "tools/DrawingPlane.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

cgmath::Vector3<double> UnitOf(const cgmath::Vector3<double>& v) {
  return v / cgmath::Length(v);
}

// Sums over the edges, wrapping from the last point to the first. A counterclockwise unit square
// at z = 0 sums to (0, 0, 2) and returns (0, 0, 1); an empty or flattened loop returns nothing.
std::optional<cgmath::Vector3<double>> NewellNormal(const std::vector<cgmath::Point3<double>>& polygon) {
  cgmath::Vector3<double> n{};
  for (size_t i = 0; i < polygon.size(); ++i) {
    const auto& a = polygon[i];
    const auto& b = polygon[(i + 1) % polygon.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double length = cgmath::Length(n);
  if (!(length > 1e-18)) return std::nullopt;
  return n / length;
}

}  // namespace

cgmath::Vector3<double> ResolveDrawingPlane(const viewport::InputPoint& point, const model::InstancePath& path,
                                            int32_t axis_lock) {
  const cgmath::Affine3<double> frame = path.GetTransformation();
  const cgmath::Vector3<double>&r = frame.XAxis(), &g = frame.YAxis(), &b = frame.ZAxis();
  // The cross product is perpendicular to both other axes even when the context is sheared, where
  // the red axis itself might not be.
  if (axis_lock == 1) return UnitOf(cgmath::Cross(g, b));
  if (axis_lock == 2) return UnitOf(cgmath::Cross(b, r));
  if (axis_lock == 3) return UnitOf(cgmath::Cross(r, g));
  std::vector<model::Edge> edges;
  if (point.HasInferenceType(static_cast<int32_t>(viewport::InferenceType::Endpoint)) && point.EndpointElement()) {
    edges = point.EndpointElement()->GetEdges();
  } else if (const auto edge = point.SnappedElement()) {
    edges.push_back(*edge);
  }
  std::vector<cgmath::Vector3<double>> normals;
  for (const model::Edge& edge : edges) {
    for (const model::Face& face : edge.GetFaces()) {
      const auto polygons = face.LoopPolygons(point.ReferenceTransform());
      if (polygons.empty()) continue;
      if (const auto n = NewellNormal(polygons.front())) normals.push_back(*n);
    }
  }
  if (!normals.empty()) {
    for (const auto& n : normals) {
      // The absolute value lets faces pointing opposite ways count as parallel. One face at an
      // angle is enough to fall back to the ground.
      if (std::abs(cgmath::Dot(n, normals.front())) <= 0.999999999) return UnitOf(cgmath::Cross(r, g));
    }
    return normals.front();
  }
  if (const auto plane = point.FacePlane()) return plane->normal;
  return UnitOf(cgmath::Cross(r, g));
}

std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> DrawingPlaneAxes(const viewport::InputPoint& point,
                                                                             const model::InstancePath& path,
                                                                             int32_t axis_lock) {
  const cgmath::Vector3<double> n = ResolveDrawingPlane(point, path, axis_lock);
  const cgmath::Affine3<double> frame = path.GetTransformation();
  for (const cgmath::Vector3<double>& axis : {frame.XAxis(), frame.YAxis(), frame.ZAxis()}) {
    const cgmath::Vector3<double> p = axis - cgmath::Dot(axis, n) * n;
    // An axis along the normal projects to nothing, so a normal along red moves on to green.
    if (cgmath::LengthSquared(p) > 1e-18) {
      const cgmath::Vector3<double> u = UnitOf(p);
      return {u, UnitOf(cgmath::Cross(n, u))};
    }
  }
  // Reached only if no axis could be projected. Taking the sign of n.z keeps the divisor away from
  // zero: at n.z = -1 it is -2.
  const double s = std::copysign(1.0, n.z);
  const double a = -1 / (s + n.z);
  const double b = n.x * n.y * a;
  return {{1 + s * n.x * n.x * a, s * b, -s * n.x}, {b, s + n.y * n.y * a, -n.y}};
}

}  // namespace tools
