// Capturing, comparing and restoring the section display state of scenes.
#include "application/sections/SectionState.h"

#include <algorithm>
#include <vector>

#include "model/Model.h"
#include "model/SectionPlane.h"
#include "viewport/View.h"

namespace application {
namespace {

// The root context first, then every definition's context in the model's order.
std::vector<model::Entities> AllDrawingContexts(const model::Model& model) {
  std::vector<model::Entities> contexts{model.GetRootEntities()};
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) {
    contexts.push_back(definition.GetEntities());
  }
  return contexts;
}

// Collects planes from the root and from every definition, whether or not the context is being
// edited.
std::vector<model::SectionPlane> AllSectionPlanes(const model::Model& model) {
  std::vector<model::SectionPlane> planes;
  for (const model::Entities& context : AllDrawingContexts(model)) {
    std::ranges::copy(context.GetSectionPlanes(), std::back_inserter(planes));
  }
  return planes;
}

bool ListsPlane(const model::SceneSections& sections, const model::SectionPlane& plane) {
  return std::ranges::find(sections.active_planes, plane.GetId()) != sections.active_planes.end();
}

}  // namespace

// Takes at most one active plane from each context, then the three display switches from the view.
SectionState CaptureSectionState(const model::Model& model, const viewport::ToolView& view) {
  SectionState state;
  for (const model::Entities& context : AllDrawingContexts(model)) {
    if (const auto active = context.GetActiveSectionPlane()) state.active_planes.push_back(active->GetId());
  }
  // Sorting makes the list independent of the order of definitions, so the same active planes give
  // the same list.
  std::ranges::sort(state.active_planes);
  state.show_section_planes = view.ShowsSectionPlanes();
  state.show_section_cuts = view.ShowsSectionCuts();
  state.show_section_fill = view.ShowsSectionFill();
  return state;
}

// Compares only which planes are active, the part kept in the model. The view's three switches are
// not looked at, and a listed id without a plane in the model counts for nothing.
bool SectionStateDiffers(const model::Model& model, const model::Scene& scene) {
  if (!scene.sections) return false;
  return std::ranges::any_of(AllSectionPlanes(model), [&](const model::SectionPlane& plane) {
    return plane.IsActive() != ListsPlane(*scene.sections, plane);
  });
}

// Changes planes inside the caller's operation and does not commit. After an error the earlier
// changes remain in that operation, so the caller must abandon it.
std::expected<void, model::ModelError> ApplySectionState(const model::ModelOperation& operation,
                                                         const model::Model& model, const model::Scene& scene) {
  if (!scene.sections) return {};
  const std::vector<model::SectionPlane> planes = AllSectionPlanes(model);
  // Deactivating first keeps an activation from being undone by a later deactivation in the same context.
  for (const bool activate : {false, true}) {
    for (const model::SectionPlane& plane : planes) {
      // Skips planes already in the wanted state and those meant for the other pass. If A is
      // active and the scene lists only B, the first pass switches A off and the second switches B
      // on.
      if (plane.IsActive() == activate || ListsPlane(*scene.sections, plane) != activate) continue;
      if (auto changed = plane.SetActive(operation, activate); !changed) return changed;
    }
  }
  return {};
}

// Applies the switches that live in the view. They need no model operation and are not covered by
// ApplySectionState.
void ApplySceneSectionDisplay(viewport::ToolView& view, const model::Scene& scene) {
  if (!scene.sections) return;
  view.SetShowSectionPlanes(scene.sections->show_section_planes);
  view.SetShowSectionCuts(scene.sections->show_section_cuts);
  view.SetShowSectionFill(scene.sections->show_section_fill);
}

}  // namespace application
