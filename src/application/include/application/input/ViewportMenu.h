// The viewport context menu's support: the selection a right click makes for the menu, and the menu's part of each
// frame's presentation (what it may enter or close, hide or show, and the section-plane entries).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "application/document/DocumentError.h"
#include "application/edits/HideRecord.h"
#include "application/presentation/PresentationState.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "tools/EditContext.h"

namespace model {
class Entities;
class Model;
}  // namespace model
namespace viewport {
class View;
}  // namespace viewport

namespace application {

// The session's open context-menu request; a new one has the next serial, starting at 1.
struct ContextMenuRequest {
  uint64_t serial = 0;
  // Logical pixels of the view, where the menu opens.
  cgmath::Point2<float> position;
};

struct ViewportMenuPick {
  tools::Selection selection;
  // The first element under the pointer, as a path from the root.
  std::optional<model::InstancePath> picked;
};

// Picks within 6 pixels of the position and makes the selection the menu acts on. A failed pick is code 4 and a
// refused element code 5; the selection is then left to the caller unchanged.
std::expected<ViewportMenuPick, document::DocumentError> PrepareViewportMenu(const tools::EditContext& context,
                                                                             const model::Model& model,
                                                                             viewport::View& view,
                                                                             cgmath::Point2<float> position);

// Right-clicking a selected element keeps the selection; any other element becomes the selection alone (a face
// with its smooth surface when `expand_surfaces`, an edge with its curve); empty space empties it. The element is
// what the active context holds along the picked path. `sections`, when given, drops what the active section
// planes cut away from a surface.
std::expected<tools::Selection, document::DocumentError> SelectionForMenu(
    const tools::EditContext& context, const std::optional<model::InstancePath>& picked, bool expand_surfaces,
    const std::optional<model::Entities>& sections);

// The request with its entries' facts: enter and close labels, hide and unhide, the selected section plane.
ContextMenuPresentation BuildContextMenuPresentation(const ContextMenuRequest& request, const model::Model& model,
                                                     const tools::EditContext& context,
                                                     std::span<const HideRecord> hide_records,
                                                     const viewport::View& view);

}  // namespace application
