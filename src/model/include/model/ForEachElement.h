// A drawing context's elements handed over one at a time, for readers of large contexts that would otherwise copy
// the whole list of handles before reading the first.
#pragma once

#include <cstddef>
#include <functional>

#include "model/DrawingElement.h"
#include "model/Entities.h"

namespace model {

// Calls `visit` with each element Entities::GetElements lists, in the same order; nothing for a context that is not
// live. `visit` must not edit the model.
void ForEachElement(const Entities& context, const std::function<void(const DrawingElement&)>& visit);
// At least as many as ForEachElement visits, counted without resolving them: a hint for reserving room.
size_t CountElementsAtMost(const Entities& context);

}  // namespace model
