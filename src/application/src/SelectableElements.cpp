/*
 * Works out which elements of a drawing context can be picked, and which ones a selection extends
 * to by connection, by bounding edges or by material. The related elements are gathered first and
 * then filtered by the hidden-element display, except for the material search, which filters its
 * candidates beforehand. Picking has a simpler filter of its own that takes no account of that
 * display.
 */
#include "application/SelectableElements.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>

#include "application/SurfaceCollection.h"
#include "model/EntityType.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"

namespace application {

namespace {

bool IsContainer(const model::Entity& element) {
  return element.GetType() == model::EntityType::kGroup || element.GetType() == model::EntityType::kComponentInstance;
}

// Shown under the display: on a visible layer, and not hidden unless hidden elements of its kind are revealed.
bool IsShown(const model::DrawingElement& element, HiddenDisplay display) {
  // The layer is tested first because revealing hidden elements does not bring back those on an
  // invisible layer.
  if (!element.IsLayerVisible()) return false;
  // Groups and component instances follow one switch and everything else the other: with only
  // hidden_geometry on, a hidden edge is shown but a hidden group is not.
  const bool revealed = IsContainer(element) ? display.hidden_objects : display.hidden_geometry;
  return revealed || !element.IsHidden();
}

void DropHidden(std::vector<model::Entity>& elements, std::span<const model::Entity> keep, HiddenDisplay display) {
  // Whatever is in `keep` survives even when hidden, so extending a selection does not lose what
  // was already selected. An entity that is no drawing element counts as not shown and stays only
  // by being in `keep`.
  std::erase_if(elements, [&](const model::Entity& entity) {
    const std::optional<model::DrawingElement> element = entity.AsDrawingElement();
    if (element && IsShown(*element, display)) return false;
    return std::ranges::find(keep, entity) == keep.end();
  });
}

std::vector<model::Entity> OfType(std::vector<model::Entity> elements, model::EntityType type) {
  std::erase_if(elements, [&](const model::Entity& element) { return element.GetType() != type; });
  return elements;
}

std::vector<model::Entity> Related(std::span<const model::Entity> selected, const model::Entities& active,
                                   RelatedKind kind, HiddenDisplay display) {
  switch (kind) {
    case RelatedKind::kAllConnected:
      return document::CollectConnectedAll(selected);
    case RelatedKind::kConnectedEdges:
      return OfType(document::CollectConnectedAll(selected), model::EntityType::kEdge);
    case RelatedKind::kConnectedFaces:
      return OfType(document::CollectConnectedAll(selected), model::EntityType::kFace);
    case RelatedKind::kBoundingEdges: {
      const auto is_face = [](const model::Entity& element) { return element.GetType() == model::EntityType::kFace; };
      // Without a face in the selection the result is empty, not the selection itself. With one,
      // the whole selection is kept, edges included, and the neighbours of each face follow; an
      // entity reported for two faces is listed twice.
      if (std::ranges::none_of(selected, is_face)) return {};
      std::vector<model::Entity> result(selected.begin(), selected.end());
      for (const model::Entity& face : selected | std::views::filter(is_face)) {
        std::ranges::copy(document::CollectNeighbours(face), std::back_inserter(result));
      }
      return result;
    }
    case RelatedKind::kSameMaterial: {
      // Only the shown elements of the active context are candidates, so this search does not
      // reach into nested groups by itself.
      std::vector<model::Entity> candidates;
      for (const model::DrawingElement& element : active.GetElements()) {
        if (IsShown(element, display)) candidates.push_back(element);
      }
      return document::CollectSameMaterial(selected, candidates);
    }
  }
  return {};
}

}  // namespace

std::vector<model::DrawingElement> CollectSelectable(const model::Entities& context, bool guides_shown) {
  std::vector<model::DrawingElement> elements = context.GetElements();
  const auto append = [&](const auto& handles) { elements.insert(elements.end(), handles.begin(), handles.end()); };
  append(context.GetTexts());
  append(context.GetDimensions());
  append(context.GetSectionPlanes());
  if (guides_shown) append(context.GetGuides());
  // Guides and annotations go through the same visibility test as geometry, so it has to come
  // after all the appends.
  std::erase_if(elements, [](const model::DrawingElement& element) { return !element.IsVisible(); });
  return elements;
}

std::vector<model::Entity> CollectRelatedElements(const document::EditContext& context, RelatedKind kind,
                                                  HiddenDisplay display) {
  // A copy of the selection, needed twice: as the start of the search and as the exceptions when
  // hidden elements are dropped.
  const std::vector<model::Entity> selected(context.selection.GetElements().begin(),
                                            context.selection.GetElements().end());
  std::vector<model::Entity> related = Related(selected, context.path.GetEntities(), kind, display);
  // Same Material already filtered its candidates, and keeps no exception for the selection.
  if (kind != RelatedKind::kSameMaterial) DropHidden(related, selected, display);
  return related;
}

}  // namespace application
