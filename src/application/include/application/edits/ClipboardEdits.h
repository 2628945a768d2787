// Copying the selection, putting a copy back where it came from, and erasing the selection.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "application/document/DocumentError.h"
#include "application/session/EditHost.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// A snapshot of the selection with the active context's placement in the world; none for an empty selection.
std::expected<std::optional<ClipboardEntry>, document::DocumentError> CopySelection(const tools::EditContext& context);

// One "Paste in Place" operation that puts the entry's copies into the active context at the world place they were
// copied from, then selects them. A context that cannot be inverted takes no copies.
std::expected<void, document::DocumentError> PasteInPlace(model::Model& model, tools::EditContext& context,
                                                          const ClipboardEntry& entry);

// Erases `elements` from the active context in one operation named `name`, then clears the selection.
std::expected<void, document::DocumentError> EraseSelection(model::Model& model, tools::EditContext& context,
                                                            const std::vector<model::DrawingElement>& elements,
                                                            std::string name);

document::DocumentError DeleteSelectionError(const model::ModelError& error);

}  // namespace application
