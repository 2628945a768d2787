// The viewport context menu: the selection a right click makes and the menu's entries in each frame.
#include "application/input/ViewportMenu.h"

#include <algorithm>
#include <utility>

#include "application/edits/Visibility.h"
#include "application/sections/SectionPlanes.h"
#include "application/selection/SelectionChecks.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/SectionPlaneOccurrence.h"
#include "tools/SurfaceCollection.h"
#include "viewport/View.h"

namespace application {
namespace {

// Works out what a right click selects and which entries the context menu then offers.
// PrepareViewportMenu picks at the pointer and passes the hit to SelectionForMenu, which keeps the
// current selection or builds a new one and returns it without storing it.
// BuildContextMenuPresentation reads the selection from the edit context it is given, so the new
// selection has to be in place there before the menu is built.
constexpr float kMenuPickAperture = 6.0f;

// What the active context holds along the picked path: the group or instance that contains a deeper hit, else
// the hit itself.
std::optional<model::DrawingElement> ElementUnderPointer(const model::InstancePath& active,
                                                         const std::optional<model::InstancePath>& picked) {
  if (!picked) return std::nullopt;
  const auto depth = active.GetSteps().size();
  // With one step in the active path and three in the picked one, step 1 is returned: the
  // outermost object inside the active context. This relies on the picked path starting with the
  // active one, as only the lengths are compared.
  if (picked->GetSteps().size() > depth) return picked->GetSteps()[depth];
  return picked->GetLeaf();
}

std::vector<model::Entity> MenuElementsFor(const model::DrawingElement& element, const tools::EditContext& context,
                                           bool expand_surfaces, const std::optional<model::Entities>& sections) {
  // Only a face grows to its surface, and only when asked to; all other elements, and faces
  // without expansion, go through CollectCurve.
  if (!expand_surfaces || element.GetType() != model::EntityType::kFace) return tools::CollectCurve(element);
  std::vector<model::Entity> surface = tools::CollectSurface(element);
  // Without sections the surface is taken whole; with them it passes through the section filter
  // for the active path.
  if (sections) surface = model::FilterSectionedElements(*sections, context.path, std::move(surface));
  return surface;
}

}  // namespace

std::expected<ViewportMenuPick, document::DocumentError> PrepareViewportMenu(const tools::EditContext& context,
                                                                             const model::Model& model,
                                                                             viewport::View& view,
                                                                             cgmath::Point2<float> position) {
  const std::unique_ptr<viewport::PickHelper> picker = view.CreatePickHelper(context.path);
  // Only a failed pick is an error. A pick that hits nothing goes on with an empty first result,
  // which clears the selection.
  if (auto picked = picker->Pick(position, kMenuPickAperture); !picked) {
    return std::unexpected(document::DocumentError{document::DocumentError::kRejected, picked.error().message});
  }
  std::optional<model::Entities> sections;
  // Left empty while section cuts are not shown, which turns off the filtering in MenuElementsFor.
  if (view.ShowsSectionCuts()) sections = model.GetRootEntities();
  std::optional<model::InstancePath> first = picker->FirstResult();
  // Surfaces are expanded only while hidden geometry is not shown; otherwise a click on a face
  // does not widen to its surface.
  auto selection = SelectionForMenu(context, first, !view.ShowsHiddenGeometry(), sections);
  if (!selection) return std::unexpected(std::move(selection.error()));
  return ViewportMenuPick{.selection = std::move(*selection), .picked = std::move(first)};
}

std::expected<tools::Selection, document::DocumentError> SelectionForMenu(
    const tools::EditContext& context, const std::optional<model::InstancePath>& picked, bool expand_surfaces,
    const std::optional<model::Entities>& sections) {
  tools::Selection selection = context.selection;
  const std::optional<model::DrawingElement> element = ElementUnderPointer(context.path, picked);
  // A right click on something already selected keeps the whole selection, so the menu acts on all
  // of it. A click elsewhere replaces it, and a click on nothing empties it.
  if (element && selection.Contains(*element)) return selection;
  selection.Clear();
  if (!element) return selection;
  for (const model::Entity& entity : MenuElementsFor(*element, context, expand_surfaces, sections)) {
    const std::optional<model::DrawingElement> drawing = entity.AsDrawingElement();
    if (!drawing) continue;
    // One element that cannot be added fails the whole call, so a partly built selection is never
    // returned.
    if (auto added = selection.Add(*drawing); !added) {
      return std::unexpected(document::DocumentError{document::DocumentError::kFailed, added.error().message});
    }
  }
  return selection;
}

ContextMenuPresentation BuildContextMenuPresentation(const ContextMenuRequest& request, const model::Model& model,
                                                     const tools::EditContext& context,
                                                     std::span<const HideRecord> hide_records,
                                                     const viewport::View& view) {
  ContextMenuPresentation menu{.serial = request.serial, .position = request.position};
  const std::vector<model::DrawingElement>& selected = context.selection.GetElements();
  const bool valid = IsSelectionInActiveContext(context);
  const auto hidden = [](const model::DrawingElement& element) { return element.IsHidden(); };
  // An empty selection offers neither entry, since all_of is true and any_of false for no
  // elements. With one hidden and one visible element both are offered.
  menu.can_hide = valid && !std::ranges::all_of(selected, hidden);
  menu.can_unhide = valid && std::ranges::any_of(selected, hidden);
  menu.can_unhide_last = !FindUnhideElements(model, context, hide_records, UnhideKind::kLast).empty();
  // Unlike the entry for the last hide, which needs only a nonempty list, this one needs an
  // element that is still hidden.
  menu.can_unhide_all = std::ranges::any_of(FindUnhideElements(model, context, hide_records, UnhideKind::kAll), hidden);
  if (selected.size() == 1) {
    const model::EntityType type = selected.front().GetType();
    if (type == model::EntityType::kGroup || type == model::EntityType::kComponentInstance) {
      // The path and label are set together, and only if the path can be extended and is visible
      // in the view; otherwise the menu has no entry to go inside.
      if (auto inner = context.path.Append(selected.front()); inner && view.IsPathVisible(*inner)) {
        menu.enter_path = std::move(*inner);
        menu.enter_label = type == model::EntityType::kGroup ? "Edit Group" : "Edit Component";
      }
    }
  }
  if (const std::optional<model::SectionPlane> plane = SelectedSectionPlane(context.selection); plane && valid) {
    menu.section_plane_selected = true;
    menu.section_plane_active = plane->IsActive();
  }
  // At the top level there is nothing to close and the label stays unset. Otherwise the last step,
  // the innermost open object, decides the wording.
  if (!context.path.GetSteps().empty()) {
    const bool group = context.path.GetSteps().back().GetType() == model::EntityType::kGroup;
    menu.close_label = group ? "Close Group" : "Close Component";
  }
  return menu;
}

}  // namespace application
