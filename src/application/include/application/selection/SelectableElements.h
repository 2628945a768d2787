// The elements Select All and Invert Selection put into the selection.
#pragma once

#include <vector>

#include "model/DrawingElement.h"
#include "model/Entities.h"

namespace application {

// The visible drawing elements of a context in creation order, then its visible texts, dimensions and section
// planes, then, when guides are shown, its visible guides.
std::vector<model::DrawingElement> CollectSelectable(const model::Entities& context, bool guides_shown);

}  // namespace application
