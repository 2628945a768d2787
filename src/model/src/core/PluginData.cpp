// Plugin data on records: the lookup in a face's or edge's shared map, and the kernel bodies of the setters.
#include "core/detail/PluginData.h"

#include <memory>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Entity.h"
#include "model/Group.h"
#include "model/Material.h"

namespace model::detail {

// Reads and writes text values keyed by plugin id in two storage forms: faces and edges point at a
// shared map that is replaced as a whole, while containers, definitions and materials own a map
// that is edited in place. A public setter locks the state for its operation; the kernel body then
// checks the plugin id and record kind, returns early when the value is already there, edits
// through a MutationWriter, and notes a metadata change after Finish. The getters resolve the
// record's payload and return copies.
std::optional<std::string> FindPluginData(const PluginDataMap& data, std::string_view plugin) {
  const auto found = data.find(plugin);
  if (found == data.end()) return std::nullopt;
  return found->second;
}

// A null map stands for no plugin data at all.
std::optional<std::string> FindPluginData(const SharedPluginData& data, std::string_view plugin) {
  if (data == nullptr) return std::nullopt;
  return FindPluginData(*data, plugin);
}

namespace {

ModelError Refused(std::string message) {
  return ModelError(ModelError::kInvalidState, std::move(message));
}

}  // namespace

// No value means removal, and removing an absent entry does nothing. An empty string is still a
// value and is stored.
void SetPluginEntry(PluginDataMap& map, std::string_view plugin, std::optional<std::string> value) {
  if (value) {
    map.insert_or_assign(std::string(plugin), std::move(*value));
  } else if (const auto found = map.find(plugin); found != map.end()) {
    map.erase(found);
  }
}

// Works on a copy, since other records may hold the same map. Removing the last entry yields null
// rather than an empty map, so a record without plugin data carries no allocation for it.
SharedPluginData WithPluginEntry(const SharedPluginData& data, std::string_view plugin,
                                 const std::optional<std::string>& value) {
  PluginDataMap map = data ? *data : PluginDataMap{};
  SetPluginEntry(map, plugin, value);
  return map.empty() ? nullptr : SharedPluginData::Make(std::move(map));
}

std::expected<void, ModelError> SetGeometryPluginData(ModelState& state, EntityId id, uint64_t token,
                                                      std::string_view plugin,
                                                      const std::optional<std::string>& value) {
  if (plugin.empty()) return std::unexpected(Refused("plugin data needs a plugin id"));
  const EntityRecord* record = state.entities.FindLive(id);
  const SharedPluginData* current = nullptr;
  // A missing record leaves current null and so gets the same refusal as a record of the wrong
  // kind.
  if (record != nullptr) {
    if (const auto* edge = record->payload.GetIf<EdgeRecord>()) current = &edge->attributes->plugin_data;
    if (const auto* face = record->payload.GetIf<FaceRecord>()) current = &face->attributes->plugin_data;
  }
  if (current == nullptr) return std::unexpected(Refused("only faces and edges hold this plugin data"));
  // Covers removing an absent entry too, as both sides are then nullopt. Returning here opens no
  // writer and notes no change.
  if (FindPluginData(*current, plugin) == value) return {};

  // Built before the record is opened for editing, while current still points at the attributes it
  // was read from.
  SharedPluginData replacement = WithPluginEntry(*current, plugin, value);
  MutationWriter writer(state);
  writer.Edit(id).payload.Visit([&](auto& payload) {
    using Payload = std::remove_cvref_t<decltype(payload)>;
    // Visit compiles this body for every payload kind, so the check must be made at compile time:
    // kinds without shared attributes would not compile otherwise.
    if constexpr (kCarriesSharedPluginData<Payload>) {
      payload.attributes.Set(&std::remove_cvref_t<decltype(*payload.attributes)>::plugin_data, std::move(replacement));
    }
  });
  writer.Finish();
  state.NoteOwnerChange(token, id, ChangeCategory::kMetadata);
  return {};
}

std::expected<void, ModelError> SetEntityPluginData(ModelState& state, EntityId id, uint64_t token,
                                                    std::string_view plugin, const std::optional<std::string>& value) {
  if (plugin.empty()) return std::unexpected(Refused("plugin data needs a plugin id"));
  const EntityRecord* record = state.entities.FindLive(id);
  if (record == nullptr) {
    return std::unexpected(Refused("only groups, components, definitions and materials hold plugin data"));
  }
  // Containers note the change on the context that holds them; definitions and materials on the root.
  uint64_t context = 0;
  const PluginDataMap* current = nullptr;
  if (const auto* container = record->payload.GetIf<ContainerRecord>()) {
    // The owner is looked up before any edit, so a container without a live one is refused with
    // the record untouched.
    const std::optional<uint64_t> owner = state.FindLiveOwnerContext(id);
    if (!owner) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "container has no parent context"));
    }
    context = *owner;
    current = &container->plugin_data;
  } else if (const auto* definition = record->payload.GetIf<ComponentDefinitionRecord>()) {
    current = &definition->plugin_data;
  } else if (const auto* material = record->payload.GetIf<MaterialRecord>()) {
    current = &material->plugin_data;
  } else {
    return std::unexpected(Refused("only groups, components, definitions and materials hold plugin data"));
  }
  // Compared before the writer opens, so setting the same value again leaves neither an edit nor a
  // change note.
  if (FindPluginData(*current, plugin) == value) return {};

  MutationWriter writer(state);
  writer.Edit(id).payload.Visit([&](auto& payload) {
    if constexpr (kCarriesPluginDataMap<std::remove_cvref_t<decltype(payload)>>) {
      // The record owns this map, so it is changed in place, without the copy that WithPluginEntry
      // makes for shared maps.
      SetPluginEntry(payload.plugin_data, plugin, value);
    }
  });
  writer.Finish();
  state.NoteContextChange(token, context, ChangeCategory::kMetadata);
  return {};
}

}  // namespace model::detail

namespace model {

// The result of the lock stays in a local until return, so the kernel body runs entirely within
// its lifetime.
std::expected<void, ModelError> Entity::SetPluginData(const ModelOperation& operation, std::string_view plugin,
                                                      const std::optional<std::string>& value) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid plugin data operation", IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::SetEntityPluginData(**locked, GetId(), operation.GetToken(), plugin, value);
}

// Differs from SetPluginData in the records it accepts: only faces and edges, whose maps are
// shared.
std::expected<void, ModelError> Entity::SetGeometryPluginData(const ModelOperation& operation, std::string_view plugin,
                                                              const std::optional<std::string>& value) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid plugin data operation", IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::SetGeometryPluginData(**locked, GetId(), operation.GetToken(), plugin, value);
}

std::optional<std::string> ComponentInstance::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::ContainerRecord>(*this).plugin_data, plugin);
}
// Returned by value: changing the result does not reach the record, which takes edits through
// SetPluginData.
detail::PluginDataMap ComponentInstance::GetAllPluginData() const {
  return detail::ResolvePayload<detail::ContainerRecord>(*this).plugin_data;
}
// Groups and component instances read the same ContainerRecord field, so a change to that record
// affects both.
std::optional<std::string> Group::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::ContainerRecord>(*this).plugin_data, plugin);
}
detail::PluginDataMap Group::GetAllPluginData() const {
  return detail::ResolvePayload<detail::ContainerRecord>(*this).plugin_data;
}
// Reads the definition's own data; entries set on an instance live in that instance's container
// record and do not show here.
std::optional<std::string> ComponentDefinition::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::ComponentDefinitionRecord>(*this).plugin_data, plugin);
}
detail::PluginDataMap ComponentDefinition::GetAllPluginData() const {
  return detail::ResolvePayload<detail::ComponentDefinitionRecord>(*this).plugin_data;
}
std::optional<std::string> Material::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::MaterialRecord>(*this).plugin_data, plugin);
}
detail::PluginDataMap Material::GetAllPluginData() const {
  return detail::ResolvePayload<detail::MaterialRecord>(*this).plugin_data;
}

}  // namespace model
