// Typed handles from the plain element handles that selections and picks hold.
#pragma once

#include <optional>

#include "model/ComponentInstance.h"
#include "model/Entity.h"

namespace tools {

// The instance a live component-instance handle names; empty for any other element or a stale handle.
std::optional<model::ComponentInstance> AsComponentInstance(const model::Entity& element);

}  // namespace tools
