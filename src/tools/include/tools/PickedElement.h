// Which element of the editing context a pick result stands for.
#pragma once

#include <optional>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"

namespace tools {

// A hit inside a group or component instance of the context stands for that container (the step of `hit` at the
// depth of `context`); a hit directly in the context for its leaf; anything else for no element.
std::optional<model::DrawingElement> PickedElement(const model::InstancePath& hit, const model::InstancePath& context);

}  // namespace tools
