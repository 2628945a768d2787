// The kinds a context holds as drawing elements: what can be selected, copied, pasted and erased as such.
#pragma once

#include "model/EntityType.h"

namespace model::detail {

constexpr bool IsDrawingElementKind(EntityType type) {
  switch (type) {
    case EntityType::kEdge:
    case EntityType::kFace:
    case EntityType::kComponentInstance:
    case EntityType::kGroup:
    case EntityType::kGuide:
    case EntityType::kText:
    case EntityType::kLinearDimension:
    case EntityType::kSectionPlane:
      return true;
    default:
      return false;
  }
}

}  // namespace model::detail
