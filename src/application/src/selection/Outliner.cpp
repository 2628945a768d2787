// Outliner labels and the selection an outliner click makes.
#include "application/selection/Outliner.h"

#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Model.h"

namespace application {

// Names the Outliner's containers, tells whether one is selected, and computes the selection a
// click on a row gives. Selected means two things together: the container's parent path is the
// selection's context, and the container itself is among the selected elements. A click therefore
// moves the context to the target's parent before it changes the elements.
std::string GetContainerLabel(const model::Entity& element) {
  if (!element.IsValid()) return "";
  switch (element.GetType()) {
    case model::EntityType::kGroup: {
      const std::string name = model::Group(element.GetState(), element.GetId()).GetName();
      return name.empty() ? "Group" : name;
    }
    case model::EntityType::kComponentInstance: {
      const model::ComponentInstance instance(element.GetState(), element.GetId());
      std::string name = instance.GetName();
      if (name.empty()) name = instance.GetDefinition().GetName();
      return name.empty() ? "Component" : name;
    }
    default:
      return "";
  }
}

bool IsContainerSelected(const tools::Selection& selection, const model::InstancePath& path) {
  // The root has no parent to be selected in, so a path without steps is never selected; neither
  // is one that ends in a leaf.
  if (!path.IsValid() || path.HasLeaf() || path.GetSteps().empty()) return false;
  const std::optional<model::InstancePath> parent = path.GetParent();
  return parent && *parent == selection.GetContext() && selection.Contains(path.GetSteps().back());
}

std::expected<tools::Selection, model::ModelError> SelectOutlinerTarget(const model::Model& model,
                                                                        const tools::Selection& selection,
                                                                        const model::InstancePath& target,
                                                                        OutlinerSelectionMode mode) {
  auto rebuilt = model::InstancePath::Root(model);
  if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
  // Changes go to a copy, so the caller's selection stays as it was when a later step fails.
  tools::Selection result = selection;
  if (!target.IsValid() || target.HasLeaf() || target.GetSteps().empty()) {
    return std::unexpected(
        model::ModelError(model::ModelError::kInvalidEntity, "Outliner target is not a valid container occurrence"));
  }
  // The panel's path may be older than the model: every step must still resolve from the root.
  model::InstancePath parent = *rebuilt;
  for (const model::DrawingElement& step : target.GetSteps()) {
    // The parent trails the rebuilt path by one step: for steps A, B, C it ends at A, B while the
    // rebuilt path reaches C.
    parent = *rebuilt;
    rebuilt = rebuilt->Append(step);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
  }
  const model::DrawingElement item = target.GetSteps().back();
  // Must be compared before SetContext, which replaces the old context.
  const bool same_context = parent == result.GetContext();
  if (auto moved = result.SetContext(parent); !moved) return std::unexpected(std::move(moved.error()));
  // Adding, toggling or removing makes sense only among siblings. With another context the click
  // selects just the item, even in remove mode.
  const OutlinerSelectionMode effective = same_context ? mode : OutlinerSelectionMode::kReplace;
  std::expected<void, model::ModelError> applied;
  switch (effective) {
    case OutlinerSelectionMode::kReplace:
      applied = result.SelectOnly(item);
      break;
    case OutlinerSelectionMode::kAdd:
      if (auto added = result.Add(item); !added) applied = std::unexpected(std::move(added.error()));
      break;
    case OutlinerSelectionMode::kToggle:
      if (auto toggled = result.Toggle(item); !toggled) applied = std::unexpected(std::move(toggled.error()));
      break;
    case OutlinerSelectionMode::kRemove:
      result.Remove(item);
      break;
  }
  if (!applied) return std::unexpected(std::move(applied.error()));
  return result;
}

}  // namespace application
