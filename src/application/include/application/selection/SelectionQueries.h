// Read-only queries over the selection that the session, the presentation and the action handlers share: what
// Select Related can start from and what it selects, what a click on a face or on any element selects, and the
// selection's box. They change nothing; the caller puts the lists into the selection, which keeps each element
// once, so a list may name an element twice.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "application/edits/HiddenDisplay.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/EntityType.h"
#include "model/Face.h"
#include "tools/EditContext.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace application {

// The Select Related menu entries; other values select nothing.
enum class RelatedKind : int32_t {
  kAllConnected = 0,
  kConnectedEdges = 1,
  kConnectedFaces = 2,
  kBoundingEdges = 3,
  kSameMaterial = 4,
};

HiddenDisplay HiddenDisplayOf(const viewport::ToolView& view);

bool CanSelectRelated(const tools::EditContext& context, RelatedKind kind);
std::vector<model::Entity> SelectRelated(const tools::EditContext& context, RelatedKind kind, HiddenDisplay options);
// The elements connected to `elements` that have `type`.
std::vector<model::Entity> SelectConnectedOfType(std::span<const model::Entity> elements, model::EntityType type);

// Whether the filter below removes `element`: it lies on a hidden layer, or it is hidden and the view does not show
// its kind of hidden element; an element of `keep` always stays.
bool IsHiddenUnlessKept(const model::Entity& element, std::span<const model::Entity> keep, HiddenDisplay options);
// Removes the elements IsHiddenUnlessKept names, keeping the order of the rest.
void DropHiddenElements(std::vector<model::Entity>& list, std::span<const model::Entity> keep, HiddenDisplay options);

// A click on `face`: the face, or its whole smooth surface, each face followed by the edges of its loops and each
// soft edge between them by the faces it bounds. With `section_context` (the model's root context, while section
// cuts are shown) what the active section planes cut away is left out. The clicked face always stays.
std::vector<model::Entity> SelectFaceWithEdges(const model::Face& face, bool whole_surface,
                                               const std::optional<model::Entities>& section_context,
                                               const tools::EditContext& context, HiddenDisplay options);
// Everything joined to `element` through vertices, edges and faces; the element itself always stays.
std::vector<model::Entity> SelectAllConnected(const model::Entity& element, HiddenDisplay options);

// The world box around the selected elements; absent when none has an extent.
std::optional<cgmath::BBox3<double>> SelectionBounds(const tools::Selection& selection);

}  // namespace application
