// The layer, material, plugin data and hidden flag that records carry, found by record kind.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/detail/CompactVariant.h"
#include "core/detail/EntityRecord.h"

namespace model::detail {

// The kinds that carry a layer, a material and plugin data. Edges and faces keep theirs behind one pointer
// (`attributes`), the other kinds as plain members. Every reader and writer below names its kinds explicitly, and
// the checks after the lists fail to compile when a kind holds such a field that its list does not name (or the
// other way round), so a field that moves or appears can never be skipped in silence: a skip would drop a user's
// layer or material on save, copy or undo.
template <typename Payload>
inline constexpr bool kCarriesLayer = OneOf<Payload, GuideRecord, TextRecord, DimensionRecord, SectionPlaneRecord,
                                            EdgeRecord, FaceRecord, ContainerRecord>;
template <typename Payload>
inline constexpr bool kCarriesMaterial = OneOf<Payload, EdgeRecord, FaceRecord, ContainerRecord>;
// Edges and faces share theirs immutably (SharedPluginData); the others hold a map of their own.
template <typename Payload>
inline constexpr bool kCarriesSharedPluginData = OneOf<Payload, EdgeRecord, FaceRecord>;
template <typename Payload>
inline constexpr bool kCarriesPluginDataMap =
    OneOf<Payload, ComponentDefinitionRecord, ContainerRecord, MaterialRecord>;

template <typename Payload>
inline constexpr bool kKeepsAttributesApart = requires(const Payload& payload) {
  payload.attributes;
};

namespace attribute_checks {

template <typename Payload>
constexpr bool ListedRight() {
  constexpr bool kLayerField = requires(const Payload& p) {
    p.layer;
  }
  || requires(const Payload& p) {
    p.attributes->layer;
  };
  constexpr bool kMaterialField = requires(const Payload& p) {
    p.material;
  }
  || requires(const Payload& p) {
    p.attributes->material;
  };
  constexpr bool kPluginField = requires(const Payload& p) {
    p.plugin_data;
  }
  || requires(const Payload& p) {
    p.attributes->plugin_data;
  };
  return kLayerField == kCarriesLayer<Payload> && kMaterialField == kCarriesMaterial<Payload> &&
         kPluginField ==
             (kCarriesSharedPluginData<Payload> || kCarriesPluginDataMap<Payload>)&&kKeepsAttributesApart<Payload> ==
             kCarriesSharedPluginData<Payload>;
}

template <size_t... kKind>
constexpr bool EveryKindListedRight(std::index_sequence<kKind...>) {
  return (ListedRight<EntityPayload::Alternative<kKind>>() && ...);
}

static_assert(EveryKindListedRight(std::make_index_sequence<kEmptyPayloadKind + 1>{}),
              "a record kind holds a layer, material or plugin data field its list above does not name");

}  // namespace attribute_checks

// The payload's layer, or null for a kind without one.
template <typename Payload>
const OptionalId* PayloadLayer(const Payload& payload) {
  if constexpr (kKeepsAttributesApart<Payload>) {
    return &payload.attributes->layer;
  } else if constexpr (kCarriesLayer<Payload>) {
    return &payload.layer;
  } else {
    return nullptr;
  }
}

// The payload's material, or null for a kind without one.
template <typename Payload>
const OptionalId* PayloadMaterial(const Payload& payload) {
  if constexpr (kKeepsAttributesApart<Payload>) {
    return &payload.attributes->material;
  } else if constexpr (kCarriesMaterial<Payload>) {
    return &payload.material;
  } else {
    return nullptr;
  }
}

// Sets a kind's layer; false for a kind without one.
template <typename Payload>
bool SetPayloadLayer(Payload& payload, OptionalId layer) {
  if constexpr (kKeepsAttributesApart<Payload>) {
    payload.attributes.Set(&std::remove_cvref_t<decltype(*payload.attributes)>::layer, layer);
    return true;
  } else if constexpr (kCarriesLayer<Payload>) {
    payload.layer = layer;
    return true;
  } else {
    return false;
  }
}

// Sets a kind's material; false for a kind without one.
template <typename Payload>
bool SetPayloadMaterial(Payload& payload, OptionalId material) {
  if constexpr (kKeepsAttributesApart<Payload>) {
    payload.attributes.Set(&std::remove_cvref_t<decltype(*payload.attributes)>::material, material);
    return true;
  } else if constexpr (kCarriesMaterial<Payload>) {
    payload.material = material;
    return true;
  } else {
    return false;
  }
}

// The same for a payload of any kind, and for a whole record.
inline const OptionalId* LayerSlot(const EntityPayload& payload) {
  return payload.Visit([](const auto& held) { return PayloadLayer(held); });
}
inline const OptionalId* MaterialSlot(const EntityPayload& payload) {
  return payload.Visit([](const auto& held) { return PayloadMaterial(held); });
}
inline bool SetLayer(EntityPayload& payload, OptionalId layer) {
  return payload.Visit([&](auto& held) { return SetPayloadLayer(held, layer); });
}
inline bool SetMaterial(EntityPayload& payload, OptionalId material) {
  return payload.Visit([&](auto& held) { return SetPayloadMaterial(held, material); });
}
inline const OptionalId* LayerSlot(const EntityRecord& record) {
  return LayerSlot(record.payload);
}
inline const OptionalId* MaterialSlot(const EntityRecord& record) {
  return MaterialSlot(record.payload);
}
inline bool SetLayer(EntityRecord& record, OptionalId layer) {
  return SetLayer(record.payload, layer);
}
inline bool SetMaterial(EntityRecord& record, OptionalId material) {
  return SetMaterial(record.payload, material);
}

// The hidden flag of the same kinds that carry a layer; null for every other kind.
template <typename Record>
auto* HiddenSlot(Record& record) {
  using Slot = std::conditional_t<std::is_const_v<Record>, const bool, bool>;
  return record.payload.Visit([](auto& payload) -> Slot* {
    if constexpr (kCarriesLayer<std::remove_const_t<std::remove_reference_t<decltype(payload)>>>) {
      return &payload.hidden;
    } else {
      return nullptr;
    }
  });
}

}  // namespace model::detail
