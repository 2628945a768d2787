// Filtering candidates onto the lock line and the constraint plane.
#include "detail/CandidateFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "detail/CandidateLine.h"
#include "detail/InferenceRecord.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Narrows candidates to a lock line and a constraint plane, both optional. The lock line first
// keeps, moves or drops a candidate, and the plane then judges the position that results. A snap
// point moved onto the line keeps its kind and carries a record of where it came from, which
// AssignFromPointSource writes through this helper into the alternative that matches the kind.
template <size_t Index, typename Payload>
void AssignAlternative(FromPointSource& source, const Payload& payload) {
  if (source.index() == Index) {
    std::get<Index>(source) = payload;
  } else {
    source.emplace<Index>(payload);
  }
}

bool IsPointSnap(InferenceType kind) {
  return kind == InferenceType::Origin || kind == InferenceType::Endpoint || kind == InferenceType::Intersection ||
         kind == InferenceType::Midpoint;
}

bool IsLineSnap(const Candidate& candidate) {
  return candidate.kind == InferenceType::OnEdge || candidate.kind == InferenceType::OnLine ||
         (candidate.kind == InferenceType::Snap && candidate.snapLine == 1);
}

// The context axis along which `foot` lies from `source`, first red, then green, then blue.
std::optional<InferenceType> AxisFrom(const Point& source, const Point& foot, const cgmath::Affine3<double>& context) {
  const std::array<Vector, 3> axes{context.XAxis(), context.YAxis(), context.ZAxis()};
  for (size_t k = 0; k < axes.size(); ++k) {
    if (IsPointOnLine(foot, source, axes[k])) {
      // The result is computed from the loop index, so the enum must keep the three axis kinds
      // consecutive in the order red, green, blue; the blue axis has k = 2 and gives OnRedAxis +
      // 2.
      return static_cast<InferenceType>(static_cast<int32_t>(InferenceType::OnRedAxis) + static_cast<int32_t>(k));
    }
  }
  return std::nullopt;
}

// The candidate on the lock line, moved onto it where it may be, or nothing.
std::optional<Candidate> OntoLockLine(Candidate candidate, const Candidate& lock, const ToolView& view,
                                      cgmath::Point2<float> pointer, const cgmath::Affine3<double>& context) {
  const Point& origin = lock.lineOrigin;
  const Vector& direction = lock.lineDirection;
  const double length_squared = cgmath::LengthSquared(direction);
  // Written as a negated comparison so that NaN is rejected as well. A direction shorter than
  // about 1e-7 has no usable line.
  if (!(length_squared > 1e-14) || !std::isfinite(length_squared)) return std::nullopt;
  const Point position = candidate.position;
  // Dividing by the squared length lets the direction have any length: with origin (0,0,0),
  // direction (2,0,0) and position (3,1,0) the factor is 6 / 4 = 1.5 and the foot is (3,0,0).
  const Point foot = origin + (cgmath::Dot(position - origin, direction) / length_squared) * direction;
  // A candidate already on the line passes unchanged, whatever its kind. The tolerance grows with
  // the distance from the line's origin, but is at least 1e-7.
  if (cgmath::Distance(position, foot) <= 1e-7 * std::max(cgmath::Distance(position, origin), 1.0)) {
    return candidate;
  }
  if (IsPointSnap(candidate.kind)) {
    if (!cgmath::IsFinite(foot)) return std::nullopt;
    InferredFromPoint from{position, InferredFrame{EmptyInstancePath(), {}}, AxisFrom(position, foot, context)};
    // The record has to be made before the position is overwritten below, or it would describe the
    // foot instead of the original snap point.
    AssignFromPointSource(from.source, MakeInferenceRecord(candidate));
    candidate.derivedFrom = std::move(from);
    candidate.position = foot;
    return candidate;
  }
  if (IsLineSnap(candidate)) {
    // A line snap slides along its own line to where that meets the lock line, rather than
    // dropping to the perpendicular foot, so it stays on both.
    const std::optional<Point> crossing = IntersectCandidateLine(view, candidate, origin, direction, pointer);
    if (!crossing) return std::nullopt;
    candidate.position = *crossing;
    return candidate;
  }
  // Kinds that are neither point nor line snaps, such as a point on a face, survive a lock only if
  // they already lay on the line.
  return std::nullopt;
}

}  // namespace

void AssignFromPointSource(FromPointSource& source, const Inference& record) {
  switch (record.Kind()) {
    case InferenceType::Origin:
      AssignAlternative<0>(source, record.PayloadAs<InferredFrame>());
      break;
    case InferenceType::Endpoint:
      AssignAlternative<1>(source, record.PayloadAs<InferredVertex>());
      break;
    case InferenceType::Midpoint:
      AssignAlternative<2>(source, record.PayloadAs<InferredEdge>());
      break;
    case InferenceType::Intersection:
      // Midpoint and intersection both pass an InferredEdge, so the index, not the payload type,
      // tells them apart.
      AssignAlternative<3>(source, record.PayloadAs<InferredEdge>());
      break;
    default:
      break;
  }
}

bool LiesOnConstraintPlane(const cgmath::Plane3<double>& plane, const Point& point) {
  const Vector offset = point - plane.point;
  // The dot product is a distance only for a unit normal. The slack scales with the offset from
  // the plane's point: 1e-6 at 1000 units, and 1e-9 at one unit or less.
  return std::abs(cgmath::Dot(plane.normal, offset)) <= 1e-9 * std::max(cgmath::Length(offset), 1.0);
}

CandidateFilter MakeCandidateFilter(const std::optional<Candidate>& lock, const ToolView& view,
                                    const cgmath::Point2<float>& pointer, const cgmath::Affine3<double>& context,
                                    const std::optional<cgmath::Plane3<double>>& plane) {
  // The arguments are captured by reference, so they must outlive the returned filter, and a later
  // change to them shows in its next call.
  return [&lock, &view, &pointer, &context, &plane](Candidate candidate) -> std::optional<Candidate> {
    if (lock) {
      std::optional<Candidate> kept = OntoLockLine(std::move(candidate), *lock, view, pointer, context);
      if (!kept) return std::nullopt;
      candidate = std::move(*kept);
    }
    // Tested after the lock step, so an endpoint off the plane is kept when its foot on the lock
    // line lies in the plane.
    if (plane && !LiesOnConstraintPlane(*plane, candidate.position)) return std::nullopt;
    return candidate;
  };
}

}  // namespace viewport::detail
