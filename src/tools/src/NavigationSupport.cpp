// The depths of the geometry under the pointer, for the navigation tools to pivot and pan about.
#include "detail/NavigationSupport.h"

#include <limits>
#include <memory>

#include "viewport/PickHelper.h"

namespace tools::detail {

std::vector<double> HitDistancesUnderPointer(ToolContext& context, cgmath::Point2<float> pointer) {
  std::vector<double> distances;
  if (!context.document) return distances;
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(context.document->path);
  const auto count = picker->Pick(pointer, kNavigationPickRadius);
  if (!count) return distances;
  for (uint64_t index = 0; index < *count; ++index) {
    distances.push_back(picker->HitDistanceAt(index).value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  return distances;
}

}  // namespace tools::detail
