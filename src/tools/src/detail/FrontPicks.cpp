// Walking the picks under the pointer front to back while they lie in the active context.
#include "detail/FrontPicks.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "detail/DrawingSupport.h"
#include "viewport/PickHelper.h"

namespace tools::detail {

std::expected<std::vector<model::DrawingElement>, ToolError> FrontPicksInActiveContext(ToolContext& context,
                                                                                       cgmath::Point2<float> position,
                                                                                       float aperture) {
  const model::InstancePath& path = ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, aperture);
  // A failed pick is an error, whereas an empty list means that nothing usable was hit.
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  std::vector<model::DrawingElement> elements;
  for (uint64_t index = 0; index < *picked; ++index) {
    const std::optional<model::DrawingElement> element = picker->ResultAt(index);
    const std::optional<model::InstancePath> hit = picker->ResultPathAt(index);
    // A hit without an element or path is skipped and does not end the walk.
    if (!element || !hit) continue;
    // Hits A and B in the active context, C inside a group, then D in the active context again
    // yield A and B.
    if (!std::ranges::equal(hit->GetSteps(), path.GetSteps())) break;
    // Tested after the context, so a stale hit in another context still ends the walk.
    if (element->IsValid()) elements.push_back(*element);
  }
  return elements;
}

}  // namespace tools::detail
