// The inference directions of a solve: the lock's line, or the context axes and the lines at right angles to what
// the reference lies on, offered where the pointer is near their screen image.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "detail/CandidateFilter.h"
#include "detail/InferenceSolveSteps.h"
#include "detail/ReferenceDirections.h"
#include "detail/ScreenGeometry.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

// The vector keeps the length it came with and is handed on as the candidate's line direction.
struct InferenceDirection {
  InferenceType kind;
  cgmath::Vector3<double> vector;
};

// Forgets the acquired direction once the reference has moved away from where it was taken.
void RetainAcquiredDirection(const SolveSetting& setting, InferenceState& state) {
  if (!state.acquiredDirection) return;
  const std::optional<cgmath::Point3<double>> reference = ReferencePosition(setting.reference);
  // Written as a negated comparison so that a distance that is not a number also drops the
  // direction. A reference that is no longer valid drops it too.
  if (!reference || !(cgmath::Distance(*reference, state.acquiredDirection->anchor) <= 1e-7)) {
    state.acquiredDirection.reset();
  }
}

// A lock leaves its own line as the single direction. Otherwise the directions start from the
// reference, so without a valid one there are none.
std::vector<InferenceDirection> DirectionsToOffer(const SolveSetting& setting, const InferenceState& state) {
  if (setting.lock) return {{setting.lock->kind, setting.lock->lineDirection}};
  if (!setting.reference.IsValid()) return {};
  std::vector<InferenceDirection> directions{{InferenceType::OnRedAxis, setting.axes[0]},
                                             {InferenceType::OnGreenAxis, setting.axes[1]},
                                             {InferenceType::OnBlueAxis, setting.axes[2]}};
  // The perpendiculars are taken with respect to one plane normal: the constraint plane's, else
  // that of the face the reference lies on, else the context's blue axis.
  cgmath::Vector3<double> normal = setting.axes[2];
  if (setting.constraintPlane) {
    normal = setting.constraintPlane->normal;
  } else if (const auto face_normal = ReferenceFaceNormal(setting.reference)) {
    normal = *face_normal;
  }
  std::vector<cgmath::Vector3<double>> perpendiculars;
  if (const auto along = ReferenceDirection(setting.reference.Inferences())) {
    AddPerpendicularDirections(*along, normal, setting.axes, perpendiculars);
  }
  // The stored direction adds its perpendiculars to those of the reference's own line, so both
  // sets can be offered in one solve.
  if (state.acquiredDirection) {
    AddPerpendicularDirections(state.acquiredDirection->direction, normal, setting.axes, perpendiculars);
  }
  for (const cgmath::Vector3<double>& u : perpendiculars) {
    directions.push_back({InferenceType::PerpendicularToEdge, u});
  }
  return directions;
}

float ScreenLength(cgmath::Point2<float> v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

// For each direction the pointer is moved to the nearest place on the line's screen image, a pick
// ray is cast from there, and the point of the line closest to that ray becomes the candidate.
// Going through the screen keeps the choice tied to what the user sees, whatever the depth of the
// line.
void OfferInferenceDirections(const SolveSetting& setting, InferenceState& state, CandidateList& list) {
  // Must run before DirectionsToOffer, which would otherwise build perpendiculars from a direction
  // belonging to an earlier reference position.
  RetainAcquiredDirection(setting, state);
  const cgmath::Point3<double>& anchor = setting.anchor;
  // A locked line is offered however far the pointer is from it; a free one only within
  // kSnapPixels.
  const float tolerance = setting.lock ? std::numeric_limits<float>::max() : kSnapPixels;
  for (const InferenceDirection& direction : DirectionsToOffer(setting, state)) {
    const std::optional<cgmath::Point2<float>> foot =
        PointerOnScreenLine(setting.view, setting.pointer, anchor, direction.vector);
    if (!foot) continue;
    if (!setting.lock && ScreenLength(setting.pointer - *foot) > kSnapPixels) continue;
    const auto ray = setting.view.PickRay(*foot);
    if (!ray) continue;
    const std::optional<cgmath::Point3<double>> on_line =
        ClosestPointToLine(anchor, direction.vector, ray->origin, ray->direction);
    if (!on_line) continue;
    // Removes points that leave the constraint plane. With a horizontal plane through the anchor,
    // a vertical blue axis is dropped as soon as its point rises off the plane.
    if (setting.constraintPlane && !LiesOnConstraintPlane(*setting.constraintPlane, *on_line)) continue;
    Candidate candidate = SolverCandidate(*on_line, direction.kind, 0);
    // The line goes with the candidate because CombineChoices, CombinedSnapStrength and the plane
    // snap all work from lineOrigin and lineDirection.
    candidate.lineOrigin = anchor;
    candidate.lineDirection = direction.vector;
    // The filter is left at its default, unlike in the main list: these points already lie on the
    // lock line or on the constraint plane where there is one.
    OfferCandidate(setting.view, setting.pointer, std::move(candidate), list, tolerance, false, {});
  }
}

}  // namespace viewport::detail
