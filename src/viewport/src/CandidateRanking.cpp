// The ranking order of candidate entries and the visible choice.
#include "detail/CandidateRanking.h"

#include <map>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "detail/MergeSort.h"
#include "detail/PointVisibility.h"
#include "detail/ViewFilter.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

int32_t RankKey(const Candidate& candidate) {
  return 2 * candidate.rankClass + (candidate.kind == InferenceType::Snap ? 1 : 0);
}

using ExactPosition = std::tuple<double, double, double>;

// Candidates are heavy to move, so the merge passes shuffle their positions and each entry moves once at the end.
void SortByRank(std::vector<CandidateEntry>& entries) {
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  StableMergeSort(order, [&entries](size_t a, size_t b) { return CandidateBefore(entries[a], entries[b]); });
  std::vector<CandidateEntry> sorted;
  sorted.reserve(entries.size());
  for (const size_t index : order) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
}

}  // namespace

bool CandidateBefore(const CandidateEntry& a, const CandidateEntry& b) {
  const Candidate& x = a.candidate;
  const Candidate& y = b.candidate;
  const int32_t x_key = RankKey(x);
  const int32_t y_key = RankKey(y);
  if (x_key != y_key) return x_key < y_key;
  if (x.screenDistance != y.screenDistance) return x.screenDistance < y.screenDistance;
  return x.viewDepth < y.viewDepth;
}

std::optional<Candidate> ChooseVisibleCandidate(CandidateList& list, const ToolView& view, const QueryScene& scene) {
  SortByRank(list.entries);
  const ViewFilter filter = view.Filter();
  PointVisibilityTester tester(filter, scene);
  // Several candidates often share a point (an endpoint and the intersection there): test it once.
  std::map<ExactPosition, bool> visible_at;
  for (CandidateEntry& entry : list.entries) {
    bool chosen = !entry.needsVisibilityTest;
    if (!chosen && entry.testWithOwnPath && scene.section_cuts_shown) {
      chosen = tester.IsVisible(entry.checkPoint, entry.candidate.path);
    } else if (!chosen) {
      const ExactPosition key{entry.checkPoint.x, entry.checkPoint.y, entry.checkPoint.z};
      auto found = visible_at.find(key);
      if (found == visible_at.end()) {
        found = visible_at.emplace(key, tester.IsVisible(entry.checkPoint, std::nullopt)).first;
      }
      chosen = found->second;
    }
    if (chosen) return std::move(entry.candidate);
  }
  return std::nullopt;
}

}  // namespace viewport::detail
