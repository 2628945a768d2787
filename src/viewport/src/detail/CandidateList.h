// The candidates one solve collects, and the one gate every candidate passes to get into a list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "detail/Candidate.h"
#include "foundation/cgmath/Point.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

struct CandidateEntry {
  Candidate candidate;
  cgmath::Point3<double> checkPoint;  // whose visibility decides whether the entry may be chosen
  bool needsVisibilityTest = true;
  bool testWithOwnPath = false;  // the candidate has a path and was not moved onto a lock line
};

struct CandidateList {
  std::vector<CandidateEntry> entries;  // in offering order
  // While set, candidates of a higher rank class are refused at once; it only ever decreases.
  std::optional<int32_t> classLimit;
};

// The solve's filter: adjusts a candidate or refuses it (empty). May be unset.
using CandidateFilter = std::function<std::optional<Candidate>(Candidate)>;

// Appends the candidate when its class is within the list's limit, it projects within `tolerance` pixels of the
// pointer at a finite depth, and the filter keeps it. Writes the candidate's screen distance and view depth.
// A candidate offered without visibility test lowers the list's class limit to its own class.
void OfferCandidate(const ToolView& view, cgmath::Point2<float> pointer, Candidate candidate, CandidateList& list,
                    float tolerance, bool needs_visibility_test, const CandidateFilter& filter);

}  // namespace viewport::detail
