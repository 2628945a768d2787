// The solid operations run straight on the selection of the active editing context, as the menu offers them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "application/document/DocumentError.h"
#include "application/edits/EditChecks.h"
#include "model/DrawingElement.h"
#include "model/Model.h"
#include "model/ModelError.h"
#include "tools/EditContext.h"
#include "tools/ToolKind.h"

namespace application {

// Subtract to Outer Shell stay; anything else becomes Union.
uint32_t NormalizeSolidOperation(uint32_t operation);
// The interactive tool of an operation 0..5; kNone for any other value.
tools::ToolKind ToolKindForSolidOperation(uint32_t operation);

// The first selected element, in selection order, that cannot serve as a solid, told as a sentence; nothing when
// all can. The answer is kept for the same model serial, revision and selected ids, since the presentation asks
// every frame and the check walks the solids' faces. Application thread only.
std::optional<std::string> FirstNonSolidReason(const model::Model& model, const tools::EditContext& context);

// Code 5: "Could not " + the operation's name + ": " + the model's message.
document::DocumentError CombineSolidsError(SolidOperation operation, const model::ModelError& error);

// One model operation named after `operation` over `elements` (in selection order); on success the edit context's
// selection holds the result. A failure leaves the model and the selection as they were.
std::expected<void, document::DocumentError> CombineSolids(model::Model& model, tools::EditContext& context,
                                                           std::span<const model::DrawingElement> elements,
                                                           SolidOperation operation);

}  // namespace application
