// The derived entries the model state keeps per entity and per drawing context (bounds and staleness).
#pragma once

#include <optional>

#include "foundation/cgmath/BBox3.h"

namespace model::detail {

using BBox3 = cgmath::BBox3<double>;

// Per record id: the entity's bounds in the coordinates of its own context.
struct EntityDerived {
  std::optional<BBox3> bounds;
};

// Per drawing context: its bounds (absent when empty) and whether the next rebuild must redo it.
struct ContextDerived {
  std::optional<BBox3> bounds;
  bool stale = true;
  bool geometry_stale = true;  // the vertices changed, not only the contents
};

}  // namespace model::detail
