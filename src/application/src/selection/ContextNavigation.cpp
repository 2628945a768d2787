// Setting, checking and falling back the active editing context, and its boundary box.
#include "application/selection/ContextNavigation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "application/selection/Outliner.h"
#include "detail/ContainerPosition.h"
#include "model/ComponentInstance.h"
#include "model/ContextOccurrence.h"
#include "model/Group.h"
#include "model/Model.h"
#include "viewport/View.h"

namespace application {
namespace {

// Holds the rules for which group or component is open for editing. Navigation is first prepared,
// which checks the target and builds an address, and then carried out with a resolved path. Every
// change of context goes through SetContext, which updates the path, view, selection, boundary and
// recorded definition ids together. Revalidation later compares those ids with the model and falls
// back to the deepest container that still exists and is visible.
document::DocumentError NavigationError(std::string message) {
  return {document::DocumentError::kFailed, std::move(message)};
}

bool IsGroupOrInstance(const model::Entity& element) {
  return element.GetType() == model::EntityType::kGroup || element.GetType() == model::EntityType::kComponentInstance;
}

}  // namespace

// Rebuilds the typed handle from state and id to reach the definition. Invalid entities and other
// types give a definition with the none id, so callers can compare ids without checking validity
// first.
model::ComponentDefinition DefinitionOfContainer(const model::Entity& container) {
  if (container.IsValid()) {
    if (container.GetType() == model::EntityType::kGroup) {
      return model::Group(container.GetState(), container.GetId()).GetDefinition();
    }
    if (container.GetType() == model::EntityType::kComponentInstance) {
      return model::ComponentInstance(container.GetState(), container.GetId()).GetDefinition();
    }
  }
  return {{}, model::EntityId::None()};
}

void ContextNavigation::SetContext(tools::EditContext& context, viewport::View& view, model::InstancePath path) {
  context.path = std::move(path);
  view.SetActivePath(context.path);
  // The new selection is tied to the new path and starts empty; a caller that wants something
  // selected must set it afterwards.
  context.selection = tools::Selection(context.path);
  definition_ids_.clear();
  RefreshBoundary(context, view);
  for (const model::DrawingElement& step : context.path.GetSteps()) {
    // One id for each step, in path order, which is how SurvivingPrefix pairs them.
    definition_ids_.push_back(DefinitionOfContainer(step).GetId());
  }
}

// Recomputes everything from the current path and camera, so it can be called at any time to
// replace the old boundary.
void ContextNavigation::RefreshBoundary(const tools::EditContext& context, viewport::View& view) {
  boundary_ = {};
  follows_camera_ = false;
  camera_ = view.GetCamera();
  const model::InstancePath& path = context.path;
  // The root context has no boundary, so the cleared one stands.
  if (path.GetSteps().empty() && !path.HasLeaf()) return;
  const cgmath::Affine3<double> to_world = path.GetTransformation();
  // Bounds are taken in the context's own axes and placed by the transform, so the box turns with
  // its container instead of growing to fit the world axes.
  boundary_ = {view.ActiveContextBounds(path, to_world.Inverse()), to_world};
  const uint64_t depth = path.GetSteps().size();
  // Only a camera-facing instance inside the context turns with the camera; one on the path itself does not.
  const auto visited = model::VisitContextOccurrences(path, [&](const model::ContextOccurrence& occurrence) {
    // With a path of 2 steps, a facing container at step 2 is the open one itself, while one at
    // step 3 lies inside it.
    if (occurrence.facing_camera && occurrence.facing_camera->step_count > depth) follows_camera_ = true;
  });
  // A context that cannot be walked simply has no camera-facing contents.
  static_cast<void>(visited);
}

void ContextNavigation::RefreshBoundaryIfCameraMoved(const tools::EditContext& context, viewport::View& view) {
  // Camera equality compares doubles, so a NaN always counts as a move.
  if (follows_camera_ && !(view.GetCamera() == camera_)) RefreshBoundary(context, view);
}

// Walks down from the root and stops at the first step that no longer holds. If the middle
// container of three is erased, only the first remains. Without a root path there is no result.
std::optional<model::InstancePath> ContextNavigation::SurvivingPrefix(const tools::EditContext& context,
                                                                      const model::Model& model) const {
  auto root = model::InstancePath::Root(model);
  if (!root) return std::nullopt;
  model::InstancePath prefix = std::move(*root);
  const auto steps = context.path.GetSteps();
  for (size_t k = 0; k < steps.size() && k < definition_ids_.size(); ++k) {
    // Catches an erased step, whose id becomes none, and also a step that now uses another
    // definition than the one opened.
    if (DefinitionOfContainer(steps[k]).GetId() != definition_ids_[k]) break;
    auto longer = prefix.Append(steps[k]);
    if (!longer) break;
    prefix = std::move(*longer);
  }
  return prefix;
}

// Returns true only when the context itself was replaced. False also covers a missing root path
// and the case where only the selection was trimmed.
bool ContextNavigation::Revalidate(tools::EditContext& context, const model::Model& model, viewport::View& view) {
  std::optional<model::InstancePath> path = SurvivingPrefix(context, model);
  if (!path) return false;
  // Climbs until the open container can be seen; the root ends the climb whatever its visibility.
  while (!path->IsRoot() && !view.IsPathVisible(*path)) {
    std::optional<model::InstancePath> parent = path->GetParent();
    if (!parent) break;
    path = std::move(parent);
  }
  // A replaced context starts with an empty selection, so the trimming below applies only to an
  // unchanged path.
  if (*path != context.path) {
    SetContext(context, view, std::move(*path));
    return true;
  }
  context.selection.Prune();
  // A copy, because the loop removes elements from the selection while walking them.
  const std::vector<model::DrawingElement> selected = context.selection.GetElements();
  // The path itself is shown, so a selected leaf stays shown while it lies in the path's context and is visible:
  // no path per leaf, which for a large selection cost more than the edit that led here.
  const model::Entities contents = path->GetEntities();
  for (const model::DrawingElement& element : selected) {
    bool shown = false;
    if (IsGroupOrInstance(element)) {
      // A group or instance is a container, so its visibility is judged along its own full path.
      const auto shown_at = path->Append(element);
      shown = shown_at && view.IsPathVisible(*shown_at);
    } else {
      shown = contents.Contains(element) && view.IsElementVisible(element);
    }
    if (!shown) context.selection.Remove(element);
  }
  return false;
}

// Checks a target and changes nothing. The returned address also says whether going there would
// leave things as they are.
std::expected<NavigationAddress, document::DocumentError> ContextNavigation::PrepareNavigation(
    const model::Model& model, const tools::EditContext& context, const viewport::View& view,
    const model::InstancePath& target, NavigationMode mode, OutlinerSelectionMode selection_mode) {
  std::optional<NavigationAddress> address = MakeNavigationAddress(model, target, mode);
  if (!address) return std::unexpected(NavigationError("Invalid navigation target"));
  if (mode == NavigationMode::kOutliner) {
    const std::optional<model::InstancePath> parent = target.GetParent();
    // In this mode the target is selected inside its parent, so the parent has to be visible and
    // the target itself may be hidden.
    if (!parent || !view.IsPathVisible(*parent)) return std::unexpected(NavigationError("Navigation parent is hidden"));
    const auto selection = SelectOutlinerTarget(model, context.selection, target, selection_mode);
    if (!selection) return std::unexpected(NavigationError(selection.error().message));
    // Tries the selection out and compares it with the present one, context first and then the
    // elements in order.
    address->unchanged = selection->GetContext() == context.selection.GetContext() &&
                         std::ranges::equal(selection->GetElements(), context.selection.GetElements());
  } else {
    if (!view.IsPathVisible(target)) return std::unexpected(NavigationError("Navigation target is hidden"));
    address->unchanged = target == context.path;
  }
  return *address;
}

document::TaskResult ContextNavigation::Navigate(tools::EditContext& context, const model::Model& model,
                                                 viewport::View& view, model::InstancePath resolved,
                                                 const NavigationAddress& address,
                                                 OutlinerSelectionMode selection_mode) {
  const tools::Selection kept = context.selection;
  // Everything that can fail is worked out before SetContext, so an error leaves the context, view
  // and selection as they were.
  std::optional<tools::Selection> selected;
  if (address.mode == NavigationMode::kOutliner) {
    if (address.indices.empty()) return std::unexpected(NavigationError("Invalid navigation target"));
    // The resolved path is the parent here, and the last index is the target's position in it.
    const std::optional<model::DrawingElement> item = detail::ContainerAt(resolved, address.indices.back());
    if (!item) return std::unexpected(NavigationError("Invalid navigation target"));
    const auto target = resolved.Append(*item);
    if (!target) return std::unexpected(NavigationError(target.error().message));
    auto selection = SelectOutlinerTarget(model, kept, *target, selection_mode);
    if (!selection) return std::unexpected(NavigationError(selection.error().message));
    selected = std::move(*selection);
  }
  SetContext(context, view, std::move(resolved));
  // Must follow SetContext, which has just replaced the selection with an empty one.
  if (selected) context.selection = std::move(*selected);
  return {};
}

}  // namespace application
