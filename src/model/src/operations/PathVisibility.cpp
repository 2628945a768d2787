// Whether the element at the end of an instance path is shown under the view's reveal options.
#include "core/detail/SameOwner.h"
#include "model/InstancePath.h"
#include "model/Model.h"

namespace model {

std::expected<bool, ModelError> Model::IsVisible(const InstancePath& path, const VisibilityOptions& options) const {
  if (state_ == nullptr || !detail::SameOwner(path.GetState(), state_) || !path.IsValid() || path.IsRoot()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid drawing element path"));
  }
  const std::optional<DrawingElement>& leaf = path.GetLeaf();
  if (leaf && (!leaf->AsDrawingElement() || leaf->GetType() == EntityType::kComponentDefinition)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "path must end in a drawing element"));
  }
  // A hidden layer hides everything under it whatever the options; a hidden container only without them.
  for (const DrawingElement& step : path.GetSteps()) {
    if (!step.IsLayerVisible()) return false;
    if (step.IsHidden() && !options.show_hidden_objects) return false;
  }
  if (!leaf) return true;
  return leaf->IsLayerVisible() && (!leaf->IsHidden() || options.show_hidden_geometry);
}

}  // namespace model
