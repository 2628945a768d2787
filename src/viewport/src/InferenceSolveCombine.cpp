// Combining the main and the direction choice of a solve, and the snap strength of the result.
#include <algorithm>
#include <cmath>
#include <utility>

#include "detail/CandidateAtPoint.h"
#include "detail/CandidateLine.h"
#include "detail/InferenceSolveSteps.h"
#include "detail/PointVisibility.h"
#include "detail/ViewFilter.h"
#include "model/Vertex.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Drops a perpendicular from the point onto the line through anchor along v and compares the gap
// with a tolerance that grows with the distance from the anchor. At distance 1000 the gap may be
// 1e-4; within distance 1 it stays at 1e-7. A direction too short to define a line, or one that is
// not a number, matches nothing.
bool LiesOnDirectionLine(const Point& point, const Point& anchor, const Vector& v) {
  const double v_squared = cgmath::LengthSquared(v);
  if (!(v_squared > 1e-14)) return false;
  const Point foot = anchor + (cgmath::Dot(point - anchor, v) / v_squared) * v;
  return cgmath::Distance(point, foot) <= 1e-7 * std::max(cgmath::Distance(point, anchor), 1.0);
}

// Candidates that can slide along a line of their own to meet the direction's line. A section cut
// candidate also carries a line but is not counted here.
bool HasOwnLine(const Candidate& candidate) {
  return candidate.kind == InferenceType::OnEdge || candidate.kind == InferenceType::OnLine ||
         (candidate.kind == InferenceType::Snap && candidate.snapLine == 1);
}

// Whether the direction runs along the final candidate's geometry: 1 along it, 0 across it, nothing when the
// candidate has no geometry to compare with.
std::optional<int32_t> StrengthAlongDirection(const Candidate& final, const Point& anchor, const Vector& v) {
  if (final.kind == InferenceType::OnEdge && final.edge) {
    // An edge that no longer resolves must not be asked for its ends.
    if (!final.edge->IsValid()) return std::nullopt;
    const Point start = final.transform(final.edge->GetStart().GetPosition());
    const Point end = final.transform(final.edge->GetEnd().GetPosition());
    return IsPointOnLine(start, anchor, v) && IsPointOnLine(end, anchor, v) ? 1 : 0;
  }
  if (final.kind == InferenceType::OnFace && final.normal) {
    // Compares only directions: the line counts as along the face when it is at right angles to
    // the normal, wherever the anchor lies. Scaling by the length of v keeps the limit the same
    // for long and short directions.
    return std::abs(cgmath::Dot(v, *final.normal)) <= 1e-9 * cgmath::Length(v) ? 1 : 0;
  }
  if (final.kind == InferenceType::OnLine || (final.kind == InferenceType::Snap && final.snapLine == 1)) {
    const bool along =
        IsPointOnLine(final.lineOrigin, anchor, v) && IsPointOnLine(final.lineOrigin + final.lineDirection, anchor, v);
    return along ? 1 : 0;
  }
  return std::nullopt;
}

}  // namespace

// Merges the two choices into one position and the kinds that describe it. With no direction, the
// main choice stands alone and the work-plane point is the last resort. With a direction, the main
// choice is kept if it lies on that line or can be slid to a visible crossing with it.
Combination CombineChoices(const SolveSetting& setting, std::optional<Candidate> main,
                           std::optional<Candidate>& direction, const std::optional<Candidate>& work_plane) {
  if (!direction) {
    if (main) return {main, {main->kind}};
    if (work_plane) return {work_plane, {InferenceType::Free}};
    return {};
  }
  const Vector& v = direction->lineDirection;
  std::optional<Candidate> combined;
  if (main && LiesOnDirectionLine(main->position, setting.anchor, v)) {
    combined = std::move(main);
  } else if (main && HasOwnLine(*main)) {
    const std::optional<Point> crossing =
        IntersectCandidateLine(setting.view, *main, setting.anchor, v, setting.pointer);
    if (crossing && IsPointVisible(setting.view.Filter(), setting.scene, *crossing, std::nullopt)) {
      main->position = *crossing;
      combined = std::move(main);
    }
  }
  if (!combined) {
    // Without a requested lock, a main choice of class 0 to 2, such as a plugin point or a section
    // cut, beats the direction. A face has class 3 and gives way to it. The reset tells the caller
    // that the direction plays no part.
    if (main && !setting.lockRequested && main->rankClass < 3) {
      direction.reset();
      return {main, {main->kind}};
    }
    // Nothing of the main choice fits the line, so whatever lies at the direction's own point is
    // looked up; if nothing is there, the direction becomes the final candidate.
    combined =
        CandidateAtPoint(setting.view, setting.scene, setting.activePath, setting.transform, direction->position);
  }
  Combination result{combined ? combined : direction, {}};
  // The geometry kind goes before the direction's kind. A combined candidate of another kind gives
  // its position but no kind of its own.
  if (combined && (combined->kind == InferenceType::OnLine || SnapsToGeometry(combined->kind))) {
    result.kinds.push_back(combined->kind);
  }
  result.kinds.push_back(direction->kind);
  return result;
}

// A lower value is a firmer hold, so the firmest kind sets the start. A plugin snap uses snapLine
// instead: 0 for a point, 1 for a line. With two kinds, an axis crossing an edge fixes the point
// and gives 0, while an axis running along that edge leaves it free to slide and gives 1.
int32_t CombinedSnapStrength(const SolveSetting& setting, const SolvedPoint& solved) {
  int32_t strength = kNoSnapStrength;
  for (const InferenceType kind : solved.kinds) strength = std::min(strength, SnapClassOf(kind));
  const Candidate& final = solved.final;
  if (final.kind == InferenceType::Snap && (solved.kinds.size() == 1 || final.snapLine == 0)) {
    strength = final.snapLine;
  }
  if (solved.kinds.size() >= 2 && solved.direction) {
    if (const auto along = StrengthAlongDirection(final, setting.anchor, solved.direction->lineDirection)) {
      strength = *along;
    }
  }
  return strength;
}

}  // namespace viewport::detail
