// Hashing of typed ids for standard hash containers; kept apart so the widely included Id.h stays light.
#pragma once

#include <functional>

#include "model/Id.h"

template <typename Tag>
struct std::hash<model::Id<Tag>> {
  size_t operator()(const model::Id<Tag>& id) const noexcept { return std::hash<uint64_t>{}(id.GetValue()); }
};
