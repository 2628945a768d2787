#include "detail/TransformSupport.h"

#include <memory>
#include <optional>

#include "detail/DrawingSupport.h"
#include "tools/Selection.h"
#include "viewport/PickHelper.h"

namespace tools::detail {

ToolVoidResult SelectUnderPointer(ToolContext& context, cgmath::Point2<float> position) {
  constexpr float kTargetPickAperture = 6;
  const model::InstancePath& path = ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kTargetPickAperture);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  std::optional<model::DrawingElement> element;
  if (const std::optional<model::InstancePath> hit = picker->FirstResult();
      hit && hit->GetSteps().size() > path.GetSteps().size()) {
    element = hit->GetSteps()[path.GetSteps().size()];
  } else if (*picked > 0) {
    element = picker->ResultAt(0);
  }
  if (!element) return {};
  if (auto selected = context.document->selection.SelectOnly(*element); !selected) {
    return std::unexpected(ToolErrorFromModelError(selected.error()));
  }
  return {};
}

}  // namespace tools::detail
