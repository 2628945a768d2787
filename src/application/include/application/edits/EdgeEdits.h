// Making faces from the selected edges and dividing them. The bodies take the selected elements the handler copied
// and fail with code 5.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "application/document/DocumentError.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The live selected edges, each followed by the other edges of its curve, without repeats: one selected segment of
// an arc stands for the whole arc.
std::vector<model::Edge> CollectSelectedEdges(std::span<const model::DrawingElement> elements);

// One "Make Faces" operation over the collected edges, selecting the new faces. When no face can be made the
// message says why: the edges do not close, do not lie in one plane (or other edges cross them), or already have
// faces; nothing stays in the history.
std::expected<void, document::DocumentError> MakeFacesFromSelection(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements);

// One "Divide" operation splitting each selected edge (not the rest of its curve) into `segments` equal pieces and
// selecting every piece, edge after edge; all or nothing.
std::expected<void, document::DocumentError> DivideSelectedEdges(model::Model& model, tools::EditContext& context,
                                                                 std::span<const model::DrawingElement> elements,
                                                                 uint32_t segments);

}  // namespace application
