// The stages of one inference solve, shared by the solver's source files.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "detail/Candidate.h"
#include "detail/CandidateList.h"
#include "detail/InferenceSolve.h"
#include "detail/InferenceState.h"
#include "detail/InputPointData.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "viewport/InferenceType.h"

namespace viewport {
class InputPoint;
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Screen tolerance of every snap, in pixels.
inline constexpr float kSnapPixels = 8.0f;

// What one solve knows before it collects candidates.
struct SolveSetting {
  const ToolView& view;
  const QueryScene& scene;
  const model::InstancePath& activePath;
  cgmath::Point2<float> pointer;
  const InputPoint& reference;
  // The active context: its transform, origin and red, green and blue axes (not normalised).
  cgmath::Affine3<double> transform{};
  cgmath::Point3<double> origin{};
  std::array<cgmath::Vector3<double>, 3> axes{};
  std::optional<cgmath::Plane3<double>> constraintPlane{};
  FreePlane freePlane = FreePlane::kThroughReference;
  bool lockRequested = false;
  // Where lock lines and inference directions start.
  cgmath::Point3<double> anchor{};
  std::optional<Candidate> lock{};
};

// The faces under the pointer: the nearest one, and where the pick ray meets the work plane.
struct PointerFaces {
  std::optional<Candidate> face;
  std::optional<Candidate> workPlane;
};

// A candidate the solver makes itself: no handles, no path, the identity transform, no line.
[[nodiscard]] Candidate SolverCandidate(const cgmath::Point3<double>& position, InferenceType kind, int32_t rank_class,
                                        float screen_distance = kNoScreenDistance, double view_depth = 0);

// The reference's position when it is valid.
[[nodiscard]] std::optional<cgmath::Point3<double>> ReferencePosition(const InputPoint& reference);
// The normal of the reference's first On Face inference.
[[nodiscard]] std::optional<cgmath::Vector3<double>> ReferenceFaceNormal(const InputPoint& reference);

// Offers the plugin point and line snap targets and the section cut lines to the main list.
void OfferPluginAndSectionCandidates(const SolveSetting& setting, const CandidateFilter& filter, CandidateList& list);
// Offers the visible faces under the pointer to the main list and finds the work-plane point.
[[nodiscard]] PointerFaces OfferPointerFaces(const SolveSetting& setting, const CandidateFilter& filter,
                                             CandidateList& list);
// Offers the inference directions from the anchor (the lock's line alone while there is one) to `list`.
void OfferInferenceDirections(const SolveSetting& setting, InferenceState& state, CandidateList& list);

// The result under construction, with the final candidate and the kinds its records are made of.
struct SolvedPoint {
  InputPointData& data;
  const Candidate& final;
  const std::optional<Candidate>& direction;
  std::vector<InferenceType>& kinds;
  const std::optional<Candidate>& face;
};

// The final candidate and the kinds of the records it is shown with.
struct Combination {
  std::optional<Candidate> final;
  std::vector<InferenceType> kinds;
};

// Combines the main choice with the direction choice: a snap on or crossing the direction line, else a point or line
// snap alone (the direction is then dropped), else the direction with what lies exactly at its point. Without a
// direction, the main choice or else the work-plane point.
[[nodiscard]] Combination CombineChoices(const SolveSetting& setting, std::optional<Candidate> main,
                                         std::optional<Candidate>& direction,
                                         const std::optional<Candidate>& work_plane);

// The snap strength of the combined kinds, refined by whether the direction runs along the final geometry.
[[nodiscard]] int32_t CombinedSnapStrength(const SolveSetting& setting, const SolvedPoint& solved);
// Moves a point held on a line or a face onto the nearest plugin plane target within 8 pixels.
void SnapOntoPluginPlanes(const SolveSetting& setting, SolvedPoint& solved);

}  // namespace viewport::detail
