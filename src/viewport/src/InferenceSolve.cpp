// The inference solver: prepares the lock and the anchor, collects and chooses candidates, and builds the input
// point's data from the combination.
#include "detail/InferenceSolve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "detail/CandidateAtPoint.h"
#include "detail/CandidateFilter.h"
#include "detail/CandidateGeneration.h"
#include "detail/CandidateRanking.h"
#include "detail/InferenceRecord.h"
#include "detail/InferenceSolveSteps.h"
#include "detail/KeptFace.h"
#include "detail/ReferenceDirections.h"
#include "detail/ScreenGeometry.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Shared by LockedPointSnap and JoinedLabel, so that both label forms read alike.
constexpr std::string_view kLabelSeparator = " \u00B7 ";

// The lock's line candidate: along the locked context axis, or the locked "Perpendicular to Edge" direction.
std::optional<Candidate> LockCandidate(const SolveSetting& setting, const InferenceState& state, int32_t lock_kind,
                                       bool perpendicular) {
  Vector direction;
  InferenceType kind;
  if (perpendicular) {
    // Prepare sets perpendicular only when state.lockDirection holds a value, so the dereference
    // needs no test of its own.
    direction = *state.lockDirection;
    kind = InferenceType::PerpendicularToEdge;
  } else if (lock_kind >= kLockRedAxis && lock_kind <= kLockBlueAxis) {
    direction = setting.axes[static_cast<size_t>(lock_kind - kLockRedAxis)];
    // The offset from kLockRedAxis picks both the axis and the kind, so the red, green and blue
    // enumerators must follow one another in both lists. A lock kind one above kLockRedAxis gives
    // axes[1] and the enumerator after OnRedAxis.
    kind = static_cast<InferenceType>(static_cast<int32_t>(InferenceType::OnRedAxis) + lock_kind - kLockRedAxis);
  } else {
    return std::nullopt;
  }
  Candidate lock = SolverCandidate(setting.anchor, kind, 0);
  lock.lineOrigin = setting.anchor;
  lock.lineDirection = direction;
  return lock;
}

// Gathers what the later steps read without changing it. The order matters: the axes need the
// transform, the anchor needs lockRequested, and LockCandidate reads both the axes and the anchor,
// so it comes last.
SolveSetting Prepare(const ToolView& view, const QueryScene& scene, const InferenceState& state,
                     const model::InstancePath& active_path, cgmath::Point2<float> pointer, const InputPoint& reference,
                     const std::optional<cgmath::Plane3<double>>& plane, FreePlane free_plane) {
  SolveSetting setting{view, scene, active_path, pointer, reference};
  setting.freePlane = free_plane;
  setting.transform = active_path.GetTransformation();
  setting.origin = setting.transform(Point{});
  setting.axes = {setting.transform.XAxis(), setting.transform.YAxis(), setting.transform.ZAxis()};

  const int32_t lock_kind = view.GetInferenceLock();
  setting.constraintPlane = plane;
  // A plane passed by the caller wins over the locked face. A face lock without both its point and
  // its normal leaves the solve unconstrained.
  if (!plane && lock_kind == kLockFace && state.lockPoint && state.lockNormal) {
    setting.constraintPlane = cgmath::Plane3<double>{*state.lockPoint, *state.lockNormal};
  }
  // A perpendicular lock counts only with both its point and its direction; otherwise the solve
  // goes on as if it had not been asked for. An axis lock needs neither, since its direction comes
  // from the context axes.
  const bool perpendicular = lock_kind == kLockPerpendicular && state.lockPoint && state.lockDirection;
  setting.lockRequested = perpendicular || (lock_kind >= kLockRedAxis && lock_kind <= kLockBlueAxis);

  // The lock's own point comes first, then the reference's position, then the context origin, so
  // an axis lock without a stored point still has a line to run along.
  if (state.lockPoint && setting.lockRequested) {
    setting.anchor = *state.lockPoint;
  } else {
    setting.anchor = ReferencePosition(reference).value_or(setting.origin);
  }
  setting.lock = LockCandidate(setting, state, lock_kind, perpendicular);
  return setting;
}

// With no lock there is nothing to reject. The limit is on the squared length, so 1e-14 means a
// direction of about 1e-7; a shorter or non-finite one could not be projected or divided by, and
// the solve returns an invalid point.
bool LockIsUsable(const SolveSetting& setting) {
  if (!setting.lock) return true;
  const double length_squared = cgmath::LengthSquared(setting.lock->lineDirection);
  return cgmath::IsFinite(setting.anchor) && std::isfinite(length_squared) && length_squared > 1e-14;
}

// The pointer moved onto the screen image of the lock line.
cgmath::Point2<float> EffectivePointer(const SolveSetting& setting) {
  if (!setting.lock) return setting.pointer;
  // Where the lock line has no usable screen image, the pointer itself is used.
  return PointerOnScreenLine(setting.view, setting.pointer, setting.anchor, setting.lock->lineDirection)
      .value_or(setting.pointer);
}

// A point snap moved onto the lock line: what lies there, where it came from, and the lock line.
InputPointData LockedPointSnap(const SolveSetting& setting, const Candidate& snap) {
  InputPointData data;
  data.valid = true;
  data.position = snap.position;
  if (const std::optional<Candidate> there =
          CandidateAtPoint(setting.view, setting.scene, setting.activePath, setting.transform, snap.position)) {
    data.inferences.push_back(MakeInferenceRecord(*there));
  }
  data.inferences.emplace_back(InferenceType::FromPoint, *snap.derivedFrom);
  data.inferences.push_back(MakeInferenceRecord(*setting.lock));
  // Strength 0 is the firmest: the source point and the lock line together leave the point no
  // freedom.
  data.snapStrength = 0;
  data.label = "From ";
  data.label += InferenceLabel(SourceKind(snap.derivedFrom->source));
  data.label += kLabelSeparator;
  data.label += InferenceLabel(setting.lock->kind);
  return data;
}

std::string JoinedLabel(const std::vector<Inference>& inferences) {
  std::string label;
  for (const Inference& inference : inferences) {
    // A plugin snap shows the label the plugin gave it; other kinds use their fixed text. Empty
    // texts are skipped before the separator is added, so "A", "" and "B" give two parts with one
    // separator between them.
    const std::string_view text = inference.Kind() == InferenceType::Snap ? inference.PayloadAs<InferredSnap>().label
                                                                          : InferenceLabel(inference.Kind());
    if (text.empty()) continue;
    if (!label.empty()) label += kLabelSeparator;
    label += text;
  }
  return label;
}

}  // namespace

// Point candidates and direction candidates are collected in separate lists, one choice is taken
// from each, and CombineChoices merges the two. An invalid result means that no point could be
// found under the given lock. The state is both read and changed: an acquired direction can be
// dropped on the way in and a new one stored at the end.
InputPointData SolveInference(const ToolView& view, const QueryScene& scene, InferenceState& state,
                              const model::InstancePath& active_path, cgmath::Point2<float> pointer,
                              const InputPoint& reference, const std::optional<cgmath::Plane3<double>>& plane,
                              FreePlane free_plane) {
  InputPointData result;
  const SolveSetting setting = Prepare(view, scene, state, active_path, pointer, reference, plane, free_plane);
  if (!LockIsUsable(setting)) return result;
  // Only the filter works with the moved pointer; the generators still receive the real one.
  const cgmath::Point2<float> effective_pointer = EffectivePointer(setting);
  const CandidateFilter filter =
      MakeCandidateFilter(setting.lock, view, effective_pointer, setting.transform, setting.constraintPlane);

  CandidateList main_list;
  GenerateCandidates(view, scene, active_path, pointer, setting.transform, ReferencePosition(reference), filter,
                     main_list);
  OfferPluginAndSectionCandidates(setting, filter, main_list);
  const PointerFaces faces = OfferPointerFaces(setting, filter, main_list);
  CandidateList direction_list;
  OfferInferenceDirections(setting, state, direction_list);

  std::optional<Candidate> direction = ChooseVisibleCandidate(direction_list, view, scene);
  std::optional<Candidate> main = ChooseVisibleCandidate(main_list, view, scene);
  // Under a lock the direction is the lock candidate itself, whose position is the anchor and not
  // a point near the pointer. A main choice derived from another point ends the solve here with
  // its own records and label.
  if (setting.lock && main) {
    direction = setting.lock;
    if (main->derivedFrom) return LockedPointSnap(setting, *main);
  }
  // A requested lock that gives no direction yields an invalid point rather than one off the lock
  // line.
  if (setting.lockRequested && !direction) return result;
  // Dropping an off-plane choice lets the direction or the work-plane point take over; both were
  // already computed against the constraint plane.
  if (setting.constraintPlane && main && !LiesOnConstraintPlane(*setting.constraintPlane, main->position)) {
    main.reset();
  }

  // CombineChoices may reset direction when the main choice wins, and the record loop below relies
  // on that.
  Combination combination = CombineChoices(setting, std::move(main), direction, faces.workPlane);
  if (!combination.final || !cgmath::IsFinite(combination.final->position)) return result;
  const Candidate& final = *combination.final;
  result.valid = true;
  result.position = final.position;
  for (const InferenceType kind : combination.kinds) {
    // The direction's kind takes the direction's record with its line; the remaining kinds
    // describe the final candidate.
    result.inferences.push_back(MakeInferenceRecord(direction && direction->kind == kind ? *direction : final));
  }
  const UpdateKeptFace update_kept_face(result, view, faces.face);
  update_kept_face(result.position);

  SolvedPoint solved{result, final, direction, combination.kinds, faces.face};
  // The strength must be set before SnapOntoPluginPlanes, which reads it to decide whether the
  // point can still move.
  result.snapStrength = CombinedSnapStrength(setting, solved);
  SnapOntoPluginPlanes(setting, solved);
  // Built last, because the plane snap can remove and add inference records.
  result.label = JoinedLabel(result.inferences);

  // The line direction found here is kept with the reference position, so a later solve from the
  // same reference can still offer perpendiculars to it after the pointer has left the edge. An
  // endpoint does not replace the stored direction.
  const bool on_endpoint = std::ranges::find(combination.kinds, InferenceType::Endpoint) != combination.kinds.end();
  if (reference.IsValid() && !on_endpoint) {
    if (const std::optional<Vector> along = ReferenceDirection(result.inferences)) {
      state.acquiredDirection = AcquiredDirection{reference.Position(), *along};
    }
  }
  return result;
}

}  // namespace viewport::detail
