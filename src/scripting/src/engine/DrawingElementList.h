// An argument that lists drawing elements: an Array of live drawing elements of the leased model, in its order.
#pragma once

#include <cstddef>
#include <vector>

#include "scripting/Call.h"

namespace scripting::detail {

std::vector<model::DrawingElement> ReadDrawingElements(const Call& call, size_t index);

}  // namespace scripting::detail
