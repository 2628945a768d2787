// The offering gate of the candidate lists.
#include "detail/CandidateList.h"

#include <cmath>
#include <utility>

#include "viewport/View.h"

namespace viewport::detail {

void OfferCandidate(const ToolView& view, cgmath::Point2<float> pointer, Candidate candidate, CandidateList& list,
                    float tolerance, bool needs_visibility_test, const CandidateFilter& filter) {
  if (list.classLimit && candidate.rankClass > *list.classLimit) return;
  const ProjectedPoint projected = view.ProjectWithDepth(candidate.position);
  if (!projected.valid) return;
  const cgmath::Point2<float> off = projected.screen - pointer;
  candidate.screenDistance = std::sqrt(off.x * off.x + off.y * off.y);
  candidate.viewDepth = projected.depth;
  // Written so that a NaN distance is refused.
  if (!(tolerance >= candidate.screenDistance) || !std::isfinite(projected.depth)) return;

  const cgmath::Point3<double> offered_position = candidate.position;
  if (filter) {
    std::optional<Candidate> kept = filter(std::move(candidate));
    if (!kept) return;
    candidate = std::move(*kept);
  }
  // A candidate moved onto a lock line is seen where it was found, not where it was moved to.
  const cgmath::Point3<double> check_point = candidate.derivedFrom ? offered_position : candidate.position;
  const bool test_with_own_path = !candidate.derivedFrom && candidate.path.has_value();
  if (!needs_visibility_test && (!list.classLimit || candidate.rankClass < *list.classLimit)) {
    list.classLimit = candidate.rankClass;
  }
  list.entries.push_back(CandidateEntry{std::move(candidate), check_point, needs_visibility_test, test_with_own_path});
}

}  // namespace viewport::detail
