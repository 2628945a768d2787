// Selecting what a committed edit made. The edit is in the model by then, so a selection that refuses part of it
// costs only the selection: the rest is selected and the refusal logged, never reported as a failed edit.
#pragma once

#include <span>
#include <string_view>

#include "model/DrawingElement.h"
#include "tools/Selection.h"

namespace tools::detail {

void SelectCommitted(Selection& selection, std::span<const model::DrawingElement> elements, std::string_view operation);

}  // namespace tools::detail
