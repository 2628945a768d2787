// Containers of a drawing context by position in the context's container order.
#pragma once

#include <cstdint>
#include <optional>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"

namespace application::detail {

// The container `position` places after the first in the context `path` points into.
std::optional<model::DrawingElement> ContainerAt(const model::InstancePath& path, uint64_t position);

// How many containers precede `container` in the context `path` points into; none when it is not there.
std::optional<uint64_t> PositionOfContainer(const model::InstancePath& path, const model::DrawingElement& container);

}  // namespace application::detail
