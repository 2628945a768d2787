// The test build's check at each commit that the changed contexts stay within the coordinate range.
#include "core/detail/CommittedRangeCheck.h"

#ifdef QUARVEL_CHECK_COMMITTED_RANGE
#include <optional>
#include <vector>

#include "core/detail/AnnotationReach.h"
#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/WorldReach.h"
#endif

namespace model::detail {
namespace {

// Counts the live waivers per thread; with QUARVEL_CHECK_COMMITTED_RANGE defined, the check joins
// each changed context's content hull with its annotation hull and aborts at the first that is not
// finite or out of range. Without the macro the check is empty.
thread_local int waivers = 0;

}  // namespace

CommittedRangeWaiver::CommittedRangeWaiver() {
  ++waivers;
}

CommittedRangeWaiver::~CommittedRangeWaiver() {
  // Counting lets waivers nest: when the inner of two ends, 2 drops to 1 and the check stays off.
  --waivers;
}

#ifdef QUARVEL_CHECK_COMMITTED_RANGE
void CheckCommittedContextsInRange(ModelState& state, std::span<const uint64_t> contexts) {
  constexpr std::string_view kSource = "src\\model\\src\\CommittedRangeCheck";
  if (waivers > 0) return;
  WorldReach reach(state);
  AnnotationReach annotation_reach(state);
  for (const uint64_t context : contexts) {
    // Skips ids past the end of the context table before either reach is asked about them.
    if (context >= state.contexts.size()) continue;
    const std::optional<std::vector<Point3>>& hull = reach.ContentHull(context);
    QUARVEL_CHECK(hull.has_value(), kSource, "a commit left context {} with geometry that is not finite", context);
    // Copied because the hull is a const reference and the annotation points are appended to it.
    std::vector<Point3> points = *hull;
    const std::vector<Point3>& annotations = annotation_reach.Hull(context);
    points.insert(points.end(), annotations.begin(), annotations.end());
    QUARVEL_CHECK(reach.StaysInRange(context, std::move(points)), kSource,
                  "a commit left context {} beyond the coordinate range where the model places it", context);
  }
}
#else
void CheckCommittedContextsInRange(ModelState&, std::span<const uint64_t>) {}
#endif

}  // namespace model::detail
