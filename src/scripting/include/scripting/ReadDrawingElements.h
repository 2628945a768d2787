// Reads a native's argument as a list of live drawing elements, in the list's order.
#pragma once

#include <cstddef>
#include <vector>

#include "model/DrawingElement.h"
#include "scripting/Call.h"

namespace scripting {

// The list's own errors are GetEntityList's; an element of another kind: TypeError "Expected drawing elements".
std::vector<model::DrawingElement> ReadDrawingElements(const Call& call, size_t index);

}  // namespace scripting
