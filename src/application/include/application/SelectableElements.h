// The element lists that Select All, Invert Selection and Select Related put into the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "application/EditContext.h"
#include "application/EditHost.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Entity.h"

namespace application {

enum class RelatedKind : uint32_t {
  kAllConnected = 0,
  kConnectedEdges = 1,
  kConnectedFaces = 2,
  kBoundingEdges = 3,
  kSameMaterial = 4,
};

// The visible drawing elements of a context in creation order, then its visible texts, dimensions and section
// planes, then, when guides are shown, its visible guides.
std::vector<model::DrawingElement> CollectSelectable(const model::Entities& context, bool guides_shown);

// The elements related to the selection in the given way, in the order reached; an element may appear twice.
// Hidden ones stay only where the display reveals them, and never on a hidden layer unless already selected
// (Same Material keeps no selected exception). Any other kind gives nothing.
std::vector<model::Entity> CollectRelatedElements(const document::EditContext& context, RelatedKind kind,
                                                  HiddenDisplay display);

}  // namespace application
