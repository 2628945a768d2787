// Extruding a face along any direction that leaves its plane: its boundary swept into side faces, the swept copy
// closed into the moved face, all oriented, painted and joined to the surroundings in one edit scope.
#include <algorithm>
#include <cmath>
#include <set>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/TextureMapping.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Loop.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace model {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// How far a point may lie off a swept segment or plane and still count as on it.
constexpr double kSweepMargin = 1e-7;

// One edge of the face as its loop walks it, stored as positions so that it can be compared with
// the faces made later. With loops running counterclockwise about the normal, the normal crossed
// with end minus start points into the face.
struct BoundarySegment {
  Point start;
  Point end;
};

// Needs a face with at least one loop that has a point, since front is called without a check.
Point FirstOuterPoint(const Face& face) {
  return face.LoopPolygons(cgmath::Affine3<double>()).front().front();
}

// Both faces have parallel normals and the second lies in the first's plane.
bool FacesCoplanar(const Face& a, const Face& b) {
  // The absolute value below accepts opposite normals too. Once the planes are parallel, one point
  // of the second face settles whether they coincide.
  const std::optional<Vector> na = a.GetNormal();
  const std::optional<Vector> nb = b.GetNormal();
  if (!na || !nb || std::abs(cgmath::Dot(*na, *nb)) < detail::kParallelNormalDot) return false;
  return std::abs(cgmath::Dot(FirstOuterPoint(b) - FirstOuterPoint(a), *na)) <= kSweepMargin;
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
  const Vector span = b - a;
  const double length_squared = cgmath::Dot(span, span);
  // Clamping keeps the nearest point on the segment: from (0,0,0) to (4,0,0), the point (6,0,0)
  // gives t = 1.5, clamped to 1, and a distance of 2. A segment of no length falls back to its
  // start.
  const double t = length_squared > 0.0 ? std::clamp(cgmath::Dot(p - a, span) / length_squared, 0.0, 1.0) : 0.0;
  return cgmath::Distance(p, a + span * t);
}

// The boundary segment a side face was swept from: its centre lies in the segment's swept parallelogram.
std::optional<size_t> SweptFrom(const Face& side, std::span<const BoundarySegment> segments, const Vector& direction) {
  const auto loops = side.LoopPolygons(cgmath::Affine3<double>());
  // The average of the first loop's corners stands for the whole side face.
  Vector sum{};
  for (const Point& p : loops.front()) sum = sum + cgmath::AsVector(p);
  const Point c = cgmath::AsPoint(sum / static_cast<double>(loops.front().size()));
  for (size_t i = 0; i < segments.size(); ++i) {
    const Vector e = segments[i].end - segments[i].start;
    const Vector m = cgmath::Cross(e, direction);
    const double m_squared = cgmath::Dot(m, m);
    // A segment along the direction, or one without length, sweeps no area and would lead to a
    // division by zero below.
    if (m_squared <= 0.0) continue;
    const Vector r = c - segments[i].start;
    // The product is the distance from the parallelogram's plane times the length of m, so the
    // margin is scaled by that length as well.
    if (std::abs(cgmath::Dot(r, m)) > kSweepMargin * std::sqrt(m_squared)) continue;
    // Solve r = u·e + v·direction in the plane of e and direction.
    const double ee = cgmath::Dot(e, e);
    const double ed = cgmath::Dot(e, direction);
    const double dd = cgmath::Dot(direction, direction);
    const double re = cgmath::Dot(r, e);
    const double rd = cgmath::Dot(r, direction);
    // Cramer's rule, with m_squared equal to ee * dd - ed * ed as the determinant. For e =
    // (2,0,0), direction (0,0,3) and r = (1,0,1.5), it gives u = 18 / 36 = 0.5 and v = 0.5, the
    // middle of the parallelogram.
    const double u = (dd * re - ed * rd) / m_squared;
    const double v = (ee * rd - ed * re) / m_squared;
    const auto within = [](double x) { return x >= -1e-9 && x <= 1.000000001; };
    if (within(u) && within(v)) return i;
  }
  return std::nullopt;
}

}  // namespace

// Checks the input, sweeps the boundary into sides, closes their far edges into the moved face,
// and last erases or turns the original face. Errors from the inner edits are passed on and leave
// before writer.Finish.
std::expected<ExtrusionResult, ModelError> Face::ExtrudeAlong(const Entities& context, const ModelOperation& operation,
                                                              const Vector& direction) const {
  auto locked =
      detail::LockActiveState(context.GetState(), operation, "Extrude requires the active model operation.", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!IsValid() || GetState().lock() != *locked || !context.Contains(*this)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "the face must belong to this context"));
  }
  const std::optional<Vector> normal = GetNormal();
  if (!normal) return std::unexpected(ModelError::Geometry("The face has no plane to extrude from."));
  const double length = cgmath::Length(direction);
  // Written as a negated condition so that a length that is not a number fails too.
  if (!(std::isfinite(length) && length > 1e-9)) {
    return std::unexpected(ModelError::Geometry("the extrusion distance must not be zero"));
  }
  if (!IsInCoordinateRange(length)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extrusion distance")));
  }
  // The height gained along the normal. It is compared relative to the length, so the test depends
  // on the angle alone: at length 10 it has to exceed 1e-8.
  const double s = cgmath::Dot(direction, *normal);
  if (std::abs(s) <= 1e-9 * length) {
    return std::unexpected(ModelError::Geometry("A face can't be extruded along its own plane."));
  }

  std::vector<Edge> boundary;
  std::vector<BoundarySegment> segments;
  bool joined = false;
  for (const Loop& loop : GetLoops()) {
    for (const EdgeUse& use : loop.GetEdgeUses()) {
      const Edge edge = use.GetEdge();
      boundary.push_back(edge);
      segments.push_back({use.GetStart().GetPosition(), use.GetEnd().GetPosition()});
      // One boundary edge shared with another face is enough to treat the face as part of a larger
      // surface.
      if (edge.GetFaces().size() >= 2) joined = true;
    }
  }
  if (s < 0.0 && joined) {
    return std::unexpected(
        ModelError::Geometry("A face joined to other faces can only be extruded outward along a direction."));
  }
  // Material, placement and reference point are read before the edits, so the moved face gets what
  // the face had at the start.
  const std::optional<Material> material = GetMaterial();
  const std::optional<UvTransform> placement = GetUvTransform();
  const Point on_plane = FirstOuterPoint(*this);

  detail::MutationWriter writer(**locked);
  auto sides = context.ExtrudeEdges(operation, boundary, direction);
  if (!sides) return std::unexpected(std::move(sides.error()));
  for (const Face& side : *sides) {
    // A side that matches no segment keeps its orientation and material as made.
    if (const std::optional<size_t> from = SweptFrom(side, segments, direction)) {
      const Vector e = segments[*from].end - segments[*from].start;
      const std::optional<Vector> k = side.GetNormal();
      // Turns sides that look inward. With normal (0,0,1) and e = (1,0,0) the cross product is
      // (0,1,0), into the face, so a side with normal (0,1,0) is reversed to (0,-1,0).
      if (k && cgmath::Dot(*k, cgmath::Cross(*normal, e)) > 0.0) {
        if (auto reversed = side.Reverse(operation); !reversed) return std::unexpected(std::move(reversed.error()));
      }
      if (auto painted = side.SetMaterial(operation, material); !painted)
        return std::unexpected(std::move(painted.error()));
    }
  }

  std::vector<Edge> moved_boundary;
  std::set<EntityId> seen;
  for (const Face& side : *sides) {
    for (const Loop& loop : side.GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) {
        const Edge edge = use.GetEdge();
        // Neighbouring sides share an edge, which would otherwise be listed twice.
        if (!seen.insert(edge.GetId()).second) continue;
        const Point a = edge.GetStart().GetPosition();
        const Point b = edge.GetEnd().GetPosition();
        for (const BoundarySegment& segment : segments) {
          const Point p0 = segment.start + direction;
          const Point p1 = segment.end + direction;
          // Both ends are measured against the shifted segment rather than matched to its ends, so
          // an edge covering just a part of it is found as well.
          if (DistanceToSegment(a, p0, p1) <= kSweepMargin && DistanceToSegment(b, p0, p1) <= kSweepMargin) {
            moved_boundary.push_back(edge);
            break;
          }
        }
      }
    }
  }
  auto made = context.MakeFaces(operation, moved_boundary);
  if (!made) return std::unexpected(std::move(made.error()));
  // The moved face must have as many loops as the original. For a face with one hole that is 2, so
  // a face that merely fills the hole has 1 and goes to the extras to be erased.
  const size_t loop_count = GetLoops().size();
  std::optional<Face> moved;
  std::vector<DrawingElement> extra;
  for (const Face& face : *made) {
    if (!moved && face.GetLoops().size() == loop_count) {
      moved = face;
    } else {
      extra.push_back(face);
    }
  }
  if (!extra.empty()) {
    if (auto erased = context.EraseElements(operation, extra); !erased)
      return std::unexpected(std::move(erased.error()));
  }
  if (!moved) return std::unexpected(ModelError::Geometry("Extrude couldn't close the moved face."));
  // The moved face looks along the extrusion, whichever way the original looked.
  if (const std::optional<Vector> moved_normal = moved->GetNormal();
      moved_normal && cgmath::Dot(*moved_normal, direction) < 0.0) {
    if (auto reversed = moved->Reverse(operation); !reversed) return std::unexpected(std::move(reversed.error()));
  }
  if (auto painted = moved->SetMaterial(operation, material); !painted)
    return std::unexpected(std::move(painted.error()));
  // Read again, because the reversal above may have changed it.
  const std::optional<Vector> moved_normal = moved->GetNormal();
  // A textured face without a placement of its own is carried over as well, so that its texture
  // follows the move.
  if (moved_normal && (placement || (material && material->HasTexture()))) {
    const std::optional<UvTransform> carried = detail::TransformTextureMapping(
        placement, on_plane, *normal, cgmath::Affine3<double>::Translation(direction), *moved_normal);
    if (auto stored = moved->SetUvTransform(operation, carried); !stored)
      return std::unexpected(std::move(stored.error()));
  }

  // The original face would now lie inside the joined shape as a wall between the old part and the
  // new, so it is removed.
  if (joined) {
    const std::vector<DrawingElement> base{*this};
    if (auto erased = context.EraseElements(operation, base); !erased)
      return std::unexpected(std::move(erased.error()));
    std::vector<Edge> healed;
    for (const Edge& edge : boundary) {
      // Erasing the base may have taken the edge with it.
      if (!edge.IsValid()) continue;
      const std::vector<Face> faces = edge.GetFaces();
      // An old boundary edge is dropped when it separates just two faces of equal material in one
      // plane. Raising the top of a box straight up does this where the new sides continue the old
      // walls.
      if (faces.size() != 2 || faces[0].GetMaterial() != faces[1].GetMaterial()) continue;
      if (FacesCoplanar(faces[0], faces[1])) healed.push_back(edge);
    }
    if (!healed.empty()) {
      if (auto erased = context.EraseEdges(operation, healed); !erased)
        return std::unexpected(std::move(erased.error()));
    }
  } else if (s > 0.0) {
    // A face on its own stays as the bottom of the new shape and has to look away from the
    // extrusion. With s below 0 it already does.
    if (auto reversed = Reverse(operation); !reversed) return std::unexpected(std::move(reversed.error()));
  }
  // Reached only after every step has succeeded.
  writer.Finish();
  return ExtrusionResult{.face = moved, .cap_removed = false};
}

}  // namespace model
