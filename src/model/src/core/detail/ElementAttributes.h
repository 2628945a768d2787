// The layer, material and hidden flag that drawing-element records carry, found by record kind.
#pragma once

#include <type_traits>

#include "core/detail/EntityRecord.h"

namespace model::detail {

// The layer of a guide, text, linear dimension, section plane, edge, face, group or component instance; null for
// every other kind. `Record` is EntityRecord or const EntityRecord.
template <typename Record>
auto* LayerSlot(Record& record) {
  using Slot = std::conditional_t<std::is_const_v<Record>, const OptionalId, OptionalId>;
  return record.payload.Visit([](auto& payload) -> Slot* {
    if constexpr (requires { payload.layer; }) {
      return &payload.layer;
    } else {
      return nullptr;
    }
  });
}

// The material of an edge, face, group or component instance; null for every other kind.
template <typename Record>
auto* MaterialSlot(Record& record) {
  using Slot = std::conditional_t<std::is_const_v<Record>, const OptionalId, OptionalId>;
  return record.payload.Visit([](auto& payload) -> Slot* {
    if constexpr (requires { payload.material; }) {
      return &payload.material;
    } else {
      return nullptr;
    }
  });
}

// The hidden flag of the same kinds that carry a layer; null for every other kind.
template <typename Record>
auto* HiddenSlot(Record& record) {
  using Slot = std::conditional_t<std::is_const_v<Record>, const bool, bool>;
  return record.payload.Visit([](auto& payload) -> Slot* {
    if constexpr (requires { payload.hidden; }) {
      return &payload.hidden;
    } else {
      return nullptr;
    }
  });
}

}  // namespace model::detail
