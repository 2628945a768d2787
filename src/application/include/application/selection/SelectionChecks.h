// Whether the selection may be edited where the user works: every selection edit begins with one of these.
#pragma once

#include <expected>

#include "application/document/DocumentError.h"
#include "tools/EditContext.h"

namespace application {

// The active path is valid and has no leaf, the selection lives in it, is not empty, and every selected element
// lies directly in the active path's drawing context.
bool IsSelectionInActiveContext(const tools::EditContext& context);

// False for an empty selection, true for one IsSelectionInActiveContext accepts; otherwise code 5.
std::expected<bool, document::DocumentError> CheckSelectionInContext(const tools::EditContext& context);

}  // namespace application
