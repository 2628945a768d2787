// Selecting the element under the pointer when the rotate, flip and scale tools start with nothing selected.
#include "detail/TransformSupport.h"

#include <cmath>
#include <memory>
#include <optional>

#include "detail/DrawingSupport.h"
#include "tools/Selection.h"
#include "viewport/PickHelper.h"

namespace tools::detail {

// Picks within a 6-pixel aperture and makes the element found the sole selection, and separately
// carries face normals into world space. Pick and selection failures come back as tool errors,
// while an empty pick succeeds and leaves the selection as it was.
ToolVoidResult SelectUnderPointer(ToolContext& context, cgmath::Point2<float> position) {
  constexpr float kTargetPickAperture = 6;
  const model::InstancePath& path = ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kTargetPickAperture);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  std::optional<model::DrawingElement> element;
  if (const std::optional<model::InstancePath> hit = picker->FirstResult();
      hit && hit->GetSteps().size() > path.GetSteps().size()) {
    // The step just below the active path is the child of the active context that holds the hit:
    // with 1 active step and a hit of 3, that is index 1, not the leaf.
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

std::optional<cgmath::Vector3<double>> WorldNormal(const cgmath::Affine3<double>& transform,
                                                   const cgmath::Vector3<double>& normal) {
  const cgmath::Affine3<double> inverse = transform.Inverse();
  // Dotting with the inverse's axes applies its transpose, which keeps the normal perpendicular
  // under uneven scaling: doubling x turns (1, 1, 0) into (0.5, 1, 0) before normalizing.
  const cgmath::Vector3<double> world{cgmath::Dot(inverse.XAxis(), normal), cgmath::Dot(inverse.YAxis(), normal),
                                      cgmath::Dot(inverse.ZAxis(), normal)};
  const double length = cgmath::Length(world);
  // Written as a negation so that a NaN length is rejected too.
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return world / length;
}

}  // namespace tools::detail
