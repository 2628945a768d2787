// Choosing the plane a flat shape is drawn on from the snapped point, the context and the axis lock, and its axes.
#include "tools/DrawingPlane.h"

#include <cmath>
#include <optional>
#include <vector>

#include "foundation/geometry/PolygonNormal.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"

namespace tools {

namespace {

using Vector = cgmath::Vector3<double>;

struct ContextAxes {
  Vector red;
  Vector green;
  Vector blue;
};

ContextAxes AxesOf(const model::InstancePath& path) {
  const cgmath::Affine3<double> transform = path.GetTransformation();
  return {transform.TransformVector({1, 0, 0}), transform.TransformVector({0, 1, 0}),
          transform.TransformVector({0, 0, 1})};
}

std::vector<model::Edge> CandidateEdges(const viewport::InputPoint& point) {
  if (const std::optional<model::Vertex> vertex = point.EndpointElement()) return vertex->GetEdges();
  if (const std::optional<model::Edge> edge = point.SnappedElement()) return {*edge};
  return {};
}

// The normals of the faces along the edges the point snapped to.
std::vector<Vector> AdjacentFaceNormals(const viewport::InputPoint& point) {
  const cgmath::Affine3<double> placement = point.ReferenceTransform();
  std::vector<Vector> normals;
  for (const model::Edge& edge : CandidateEdges(point)) {
    for (const model::Face& face : edge.GetFaces()) {
      const auto polygons = face.LoopPolygons(placement);
      if (polygons.empty()) continue;
      if (const std::optional<Vector> normal = geometry::PolygonNormal(polygons.front())) normals.push_back(*normal);
    }
  }
  return normals;
}

bool AllParallel(const std::vector<Vector>& normals) {
  for (const Vector& normal : normals) {
    if (std::abs(cgmath::Dot(normal, normals.front())) <= 0.999999999) return false;
  }
  return true;
}

std::optional<Vector> ProjectedAxis(const Vector& axis, const Vector& normal) {
  const Vector projected = axis - normal * cgmath::Dot(axis, normal);
  const double length_squared = cgmath::LengthSquared(projected);
  if (length_squared <= 1e-18) return std::nullopt;
  return projected / std::sqrt(length_squared);
}

// A basis from the normal alone, without branches on its direction (the orthonormal basis construction of Duff
// and others).
std::pair<Vector, Vector> BasisFromNormal(const Vector& n) {
  const double s = std::copysign(1.0, n.z);
  const double a = -1.0 / (s + n.z);
  const double b = n.x * n.y * a;
  return {{1 + s * n.x * n.x * a, s * b, -s * n.x}, {b, s + n.y * n.y * a, -n.y}};
}

}  // namespace

Vector ResolveDrawingPlane(const viewport::InputPoint& point, const model::InstancePath& path, int32_t axis_lock) {
  const ContextAxes axes = AxesOf(path);
  switch (axis_lock) {
    case 1:
      return cgmath::Normalized(cgmath::Cross(axes.green, axes.blue));
    case 2:
      return cgmath::Normalized(cgmath::Cross(axes.blue, axes.red));
    case 3:
      return cgmath::Normalized(cgmath::Cross(axes.red, axes.green));
    default:
      break;
  }
  const Vector ground = cgmath::Normalized(cgmath::Cross(axes.red, axes.green));
  const std::vector<Vector> normals = AdjacentFaceNormals(point);
  // Faces meeting at an angle leave no plane to prefer, so the context's ground wins.
  if (!normals.empty()) return AllParallel(normals) ? normals.front() : ground;
  if (const auto plane = point.FacePlane()) return plane->normal;
  return ground;
}

std::pair<Vector, Vector> DrawingPlaneAxes(const viewport::InputPoint& point, const model::InstancePath& path,
                                           int32_t axis_lock) {
  const Vector n = ResolveDrawingPlane(point, path, axis_lock);
  const ContextAxes axes = AxesOf(path);
  for (const Vector& axis : {axes.red, axes.green, axes.blue}) {
    if (const std::optional<Vector> u = ProjectedAxis(axis, n)) return {*u, cgmath::Normalized(cgmath::Cross(n, *u))};
  }
  return BasisFromNormal(n);
}

}  // namespace tools
