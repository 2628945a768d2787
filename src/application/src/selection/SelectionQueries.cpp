// Selection queries: Select Related, what clicks on faces and elements select, and dropping hidden elements.
#include "application/selection/SelectionQueries.h"

#include <algorithm>
#include <utility>

#include "detail/ElementKinds.h"
#include "model/DrawingElement.h"
#include "model/SectionPlaneOccurrence.h"
#include "model/SolidMeasurements.h"
#include "tools/SurfaceCollection.h"
#include "viewport/View.h"

namespace application {
namespace {

using detail::IsContainer;

// Answers what a click or a Select Related command picks, and the bounds of a selection. Most
// queries collect candidates by walking the model's connections and then drop hidden elements,
// except those on a keep list, which are the ones the user started from. The view's two display
// options decide which hidden elements still count as shown: one covers containers, the other the
// remaining geometry. Results are returned to the caller, and the selection itself is not changed
// here.
bool ShowsHidden(const model::Entity& element, HiddenDisplay options) {
  return IsContainer(element) ? options.hidden_objects : options.hidden_geometry;
}

// On a visible layer, and not hidden or hidden in a way the view shows. Handles that do not resolve stay: the
// collection walks skip them.
bool IsShown(const model::Entity& element, HiddenDisplay options) {
  const std::optional<model::DrawingElement> drawing = element.AsDrawingElement();
  if (!drawing) return true;
  // A hidden layer rules an element out whatever the options say. A hidden edge on a visible layer
  // is shown when hidden geometry is displayed, and a hidden group when hidden objects are.
  return drawing->IsLayerVisible() && (!drawing->IsHidden() || ShowsHidden(element, options));
}

std::vector<model::Entity> SelectedEntities(const tools::EditContext& context) {
  const std::vector<model::DrawingElement>& selected = context.selection.GetElements();
  return {selected.begin(), selected.end()};
}

// Starts from the whole selection and adds the neighbours of each selected face, so what was
// selected stays in. An edge shared by two selected faces can appear twice, as duplicates are not
// removed here.
std::vector<model::Entity> BoundingEdges(const std::vector<model::Entity>& selected) {
  std::vector<model::Entity> result = selected;
  for (const model::Entity& element : selected) {
    if (element.GetType() != model::EntityType::kFace) continue;
    std::vector<model::Entity> neighbours = tools::CollectNeighbours(element);
    result.insert(result.end(), neighbours.begin(), neighbours.end());
  }
  return result;
}

// Visibility is tested on the candidates before matching, while the selected elements pass
// unfiltered: a hidden one can still supply the material looked for. Only the elements of the
// active path are candidates.
std::vector<model::Entity> SameMaterial(const tools::EditContext& context, const std::vector<model::Entity>& selected,
                                        HiddenDisplay options) {
  std::vector<model::Entity> candidates;
  for (const model::DrawingElement& element : context.path.GetEntities().GetElements()) {
    if (IsShown(element, options)) candidates.push_back(element);
  }
  return tools::CollectSameMaterial(selected, candidates);
}

}  // namespace

HiddenDisplay HiddenDisplayOf(const viewport::ToolView& view) {
  return {.hidden_geometry = view.ShowsHiddenGeometry(), .hidden_objects = view.ShowsHiddenObjects()};
}

// Looks only at the types and paint of the selected elements and walks no connections, so a true
// answer does not promise that the query finds anything more.
bool CanSelectRelated(const tools::EditContext& context, RelatedKind kind) {
  const std::vector<model::DrawingElement>& selected = context.selection.GetElements();
  const auto has_type = [&](model::EntityType type) {
    return std::ranges::any_of(selected, [type](const model::Entity& element) { return element.GetType() == type; });
  };
  switch (kind) {
    case RelatedKind::kAllConnected:
    case RelatedKind::kConnectedEdges:
    case RelatedKind::kConnectedFaces:
      return has_type(model::EntityType::kEdge) || has_type(model::EntityType::kFace);
    case RelatedKind::kBoundingEdges:
      return has_type(model::EntityType::kFace);
    case RelatedKind::kSameMaterial:
      return std::ranges::any_of(
          selected, [](const model::Entity& element) { return tools::GetPaintedMaterial(element).has_value(); });
  }
  return false;
}

std::vector<model::Entity> SelectRelated(const tools::EditContext& context, RelatedKind kind, HiddenDisplay options) {
  const std::vector<model::Entity> selected = SelectedEntities(context);
  std::vector<model::Entity> result;
  switch (kind) {
    case RelatedKind::kAllConnected:
      result = tools::CollectConnectedAll(selected);
      break;
    case RelatedKind::kConnectedEdges:
      result = SelectConnectedOfType(selected, model::EntityType::kEdge);
      break;
    case RelatedKind::kConnectedFaces:
      result = SelectConnectedOfType(selected, model::EntityType::kFace);
      break;
    case RelatedKind::kBoundingEdges:
      // Without a selected face, BoundingEdges would hand back the selection unchanged, so this
      // case ends with an empty result instead.
      if (!CanSelectRelated(context, kind)) return {};
      result = BoundingEdges(selected);
      break;
    case RelatedKind::kSameMaterial:
      // Compared with no keep list: even a selected element on a hidden layer goes.
      return SameMaterial(context, selected, options);
    default:
      return {};
  }
  // The original selection is the keep list, so a selected element on a hidden layer survives
  // while newly found hidden ones go.
  DropHiddenElements(result, selected, options);
  return result;
}

// The walk passes through elements of every type and the type filter comes last, so two edges
// joined only through a face can both be found.
std::vector<model::Entity> SelectConnectedOfType(std::span<const model::Entity> elements, model::EntityType type) {
  std::vector<model::Entity> connected = tools::CollectConnectedAll(elements);
  std::erase_if(connected, [type](const model::Entity& element) { return element.GetType() != type; });
  return connected;
}

bool IsHiddenUnlessKept(const model::Entity& element, std::span<const model::Entity> keep, HiddenDisplay options) {
  // The keep list is searched only for elements that are not shown, which spares the linear search
  // for the rest.
  return !IsShown(element, options) && std::ranges::find(keep, element) == keep.end();
}

void DropHiddenElements(std::vector<model::Entity>& list, std::span<const model::Entity> keep, HiddenDisplay options) {
  std::erase_if(list, [&](const model::Entity& element) { return IsHiddenUnlessKept(element, keep, options); });
}

std::vector<model::Entity> SelectFaceWithEdges(const model::Face& face, bool whole_surface,
                                               const std::optional<model::Entities>& section_context,
                                               const tools::EditContext& context, HiddenDisplay options) {
  std::vector<model::Entity> picked = whole_surface ? tools::CollectSurface(face) : std::vector<model::Entity>{face};
  // The section filter comes before the neighbours are collected, so faces it removes contribute
  // no edges.
  if (section_context) picked = model::FilterSectionedElements(*section_context, context.path, std::move(picked));
  std::vector<model::Entity> result;
  for (const model::Entity& element : picked) {
    std::vector<model::Entity> neighbours = tools::CollectNeighbours(element);
    result.insert(result.end(), neighbours.begin(), neighbours.end());
  }
  // The one-element span below needs an Entity object that lives through the call. Only the
  // clicked face is kept when hidden; other hidden faces of the surface are dropped.
  const model::Entity clicked = face;
  DropHiddenElements(result, {&clicked, 1}, options);
  return result;
}

std::vector<model::Entity> SelectAllConnected(const model::Entity& element, HiddenDisplay options) {
  std::vector<model::Entity> connected = tools::CollectConnected(element);
  DropHiddenElements(connected, {&element, 1}, options);
  return connected;
}

std::optional<cgmath::BBox3<double>> SelectionBounds(const tools::Selection& selection) {
  const std::optional<cgmath::BBox3<double>> box = model::ElementsBounds(selection.GetElements());
  // A maximum below the minimum marks a box that holds nothing, and transforming it would give
  // meaningless bounds.
  if (!box || box->max.x < box->min.x) return std::nullopt;
  // The element bounds are in the context's own coordinates, so the context's transformation
  // carries them out of it.
  return selection.GetContext().GetTransformation().TransformBox(*box);
}

}  // namespace application
