// Ranking the candidates of one list and choosing the best one the viewer can see.
#pragma once

#include <optional>

#include "detail/Candidate.h"
#include "detail/CandidateList.h"
#include "detail/QueryScene.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Rank class first, a Snap after the other candidates of its class; then the screen distance, then the depth.
[[nodiscard]] bool CandidateBefore(const CandidateEntry& a, const CandidateEntry& b);

// Sorts the entries stably by CandidateBefore and moves out the candidate of the first entry that needs no
// visibility test or whose check point is visible; nothing when no entry qualifies.
[[nodiscard]] std::optional<Candidate> ChooseVisibleCandidate(CandidateList& list, const ToolView& view,
                                                              const QueryScene& scene);

}  // namespace viewport::detail
