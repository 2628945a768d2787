// The layer field of a record's payload, for the kinds that have one.
#pragma once

#include <type_traits>

#include "core/detail/EntityRecord.h"

namespace model::detail {

// A pointer to the payload's layer (const when the payload is), or null for a kind without a layer.
template <typename Payload>
requires std::is_same_v<std::remove_const_t<Payload>, EntityPayload>
auto* LayerField(Payload& payload, EntityType type) {
  using Field = std::conditional_t<std::is_const_v<Payload>, const OptionalId, OptionalId>;
  switch (type) {
    case EntityType::kGuide:
      return static_cast<Field*>(&payload.template Get<GuideRecord>().layer);
    case EntityType::kText:
      return static_cast<Field*>(&payload.template Get<TextRecord>().layer);
    case EntityType::kLinearDimension:
      return static_cast<Field*>(&payload.template Get<DimensionRecord>().layer);
    case EntityType::kSectionPlane:
      return static_cast<Field*>(&payload.template Get<SectionPlaneRecord>().layer);
    case EntityType::kEdge:
      return static_cast<Field*>(&payload.template Get<EdgeRecord>().layer);
    case EntityType::kFace:
      return static_cast<Field*>(&payload.template Get<FaceRecord>().layer);
    case EntityType::kGroup:
    case EntityType::kComponentInstance:
      return static_cast<Field*>(&payload.template Get<ContainerRecord>().layer);
    default:
      return static_cast<Field*>(nullptr);
  }
}

}  // namespace model::detail
