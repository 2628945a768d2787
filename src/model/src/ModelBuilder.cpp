// The model builder: the builder object, its shared mechanics, the model-wide steps and Build.
#include "model/ModelBuilder.h"

#include <type_traits>

#include "detail/ModelBuilderImpl.h"
#include "detail/NormalizeBuiltFaces.h"
#include "detail/SceneValidation.h"
#include "detail/ValidateModel.h"

namespace model {
namespace {

// The bound is inclusive: an image of exactly this many bytes passes and one byte more is refused.
constexpr uint64_t kMaxMaterialMapBytes = 33554432;  // 32 MiB

// For failures returned straight to the caller. Unlike RecordError it leaves `pending` alone, so
// after such a refusal the builder can go on and still build.
ModelError Refused(int32_t code, std::string message) {
  return ModelError(code, std::move(message));
}

bool InUnitRange(double value) {
  return value >= 0.0 && value <= 1.0;
}  // NaN is outside

}  // namespace

// Ids index the entity table, which is why Belongs can bound them by Count. The new record is in
// no member list yet; the caller adds it with AddMember.
EntityId ModelBuilder::Impl::AppendRecord(EntityType type, detail::EntityPayload payload) {
  return state->entities.Append({type, false, std::move(payload)});
}

// Compares owners without locking: the builder keeps its own state alive.
bool ModelBuilder::Impl::Belongs(const Entity& handle) const {
  // Two pointers of which neither orders before the other share one control block, or are both
  // empty. The expired() test turns the empty pair away, so `state` is not dereferenced below when
  // it is null.
  const std::weak_ptr<detail::ModelState>& other = handle.GetState();
  const bool same_state = !other.owner_before(state) && !state.owner_before(other) && !other.expired();
  // With three records in the table, ids 0 to 2 pass. The record's type is not compared here.
  return same_state && !handle.GetId().IsNone() && handle.GetId().GetValue() < state->entities.Count();
}

// Only records the failure; it does not stop the caller. Callers therefore ask Belongs again
// before they touch the record, since a foreign id could be past the end of this table or name an
// unrelated entity.
void ModelBuilder::Impl::CheckBelongs(const Entity& handle, std::string_view label) {
  if (Belongs(handle)) return;
  RecordError(std::string(label) + " uses an entity from another model", {handle.GetId().GetValue()}, {});
}

// Gives the index into `contexts`, where 0 is the root. On nullopt the error is already recorded,
// so a caller needs only to drop its step.
std::optional<uint64_t> ModelBuilder::Impl::ResolveContext(const Entities& entities) {
  const std::weak_ptr<detail::ModelState>& other = entities.GetState();
  const bool same_state = !other.owner_before(state) && !state.owner_before(other) && !other.expired();
  if (same_state && entities.GetContext() < state->contexts.size()) return entities.GetContext();
  RecordError("drawing context does not belong to this model builder", {}, {entities.GetContext()});
  return std::nullopt;
}

// The first error wins and later ones are dropped, so Build reports the earliest misuse rather
// than one that followed from it.
void ModelBuilder::Impl::RecordError(std::string message, std::vector<uint64_t> ids, std::vector<uint64_t> contexts) {
  if (!pending) pending.emplace(ModelError::kInvalidEntity, std::move(message), std::move(ids), std::move(contexts));
}

// Appends in call order without looking for duplicates. Model-wide lists (materials, layers,
// definitions) are kept under context 0.
void ModelBuilder::Impl::AddMember(uint64_t context, detail::ListNumber list, EntityId id) {
  state->MemberList(context, list).push_back(id);
}

ModelBuilder::ModelBuilder(uint32_t unit, uint64_t definitions, uint64_t materials, uint64_t extra,
                           const ContextCapacity& root)
    : impl_(std::make_unique<Impl>()) {
  impl_->state = detail::MakeModelState(unit, definitions, materials, extra, root);
}

// Defaulted here, where Impl is a complete type, because unique_ptr must see the whole type to
// delete it. A moved-from builder has a null `impl_` and may only be destroyed or assigned to.
ModelBuilder::ModelBuilder(ModelBuilder&&) noexcept = default;
ModelBuilder& ModelBuilder::operator=(ModelBuilder&&) noexcept = default;
ModelBuilder::~ModelBuilder() = default;

std::expected<void, ModelError> ModelBuilder::SetUnitSettings(const UnitSettings& units) {
  if (!units.IsValid()) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid unit settings"));
  impl_->state->units = units;
  return {};
}

// The whole list is checked before anything is stored, so one bad scene leaves the earlier list in
// place. An empty list passes and clears the scenes.
std::expected<void, ModelError> ModelBuilder::SetScenes(std::vector<Scene> scenes) {
  for (const Scene& scene : scenes) {
    if (!detail::IsValidSceneCamera(scene)) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid scene"));
  }
  impl_->state->scenes = std::move(scenes);
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetSceneTransition(const SceneTransition& transition) {
  if (!detail::IsValidSceneTransition(transition)) {
    return std::unexpected(Refused(ModelError::kInvalidState, "Invalid scene transition"));
  }
  impl_->state->scene_transition = transition;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetSun(const SunSettings& sun) {
  if (!sun.IsValid()) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid sun"));
  impl_->state->sun = sun;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetPluginData(std::string plugin, std::string data) {
  if (plugin.empty()) return std::unexpected(Refused(ModelError::kInvalidState, "Plugin data needs a plugin id"));
  // A second call for the same plugin overwrites its entry, and empty data is stored as an entry
  // rather than removing one. Sizes are not counted here; Build does that.
  impl_->state->document_data[std::move(plugin)] = std::move(data);
  return {};
}

Material ModelBuilder::AddMaterial(std::string name, Color color, std::optional<ImageTexture> texture) {
  detail::MaterialRecord record;
  record.name = std::move(name);
  record.color = color;
  if (texture) record.texture = std::make_shared<const ImageTexture>(std::move(*texture));
  const EntityId id = impl_->AppendRecord(EntityType::kMaterial, std::move(record));
  impl_->AddMember(0, detail::ListNumber::kMaterials, id);
  return Material(impl_->state, id);
}

std::expected<void, ModelError> ModelBuilder::SetMaterialFinish(const Material& material, double metallic,
                                                                double roughness) {
  // A foreign material is both returned as an error and recorded, so Build fails even when the
  // caller ignores the result. A value out of range is only returned.
  impl_->CheckBelongs(material, "material finish");
  if (!impl_->Belongs(material)) {
    return std::unexpected(Refused(ModelError::kInvalidEntity, "material must belong to this builder"));
  }
  // Both values are tested before either is written: 0.5 with 1.2 changes neither.
  if (!InUnitRange(metallic) || !InUnitRange(roughness)) {
    return std::unexpected(Refused(ModelError::kInvalidState, "material metallic and roughness must be 0 to 1"));
  }
  auto& record = std::get<detail::MaterialRecord>(impl_->Record(material).payload);
  record.metallic = metallic;
  record.roughness = roughness;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetMaterialMap(const Material& material, uint32_t kind,
                                                             std::optional<std::vector<uint8_t>> image) {
  impl_->CheckBelongs(material, "material map");
  if (!impl_->Belongs(material)) {
    return std::unexpected(Refused(ModelError::kInvalidEntity, "material must belong to this builder"));
  }
  // `kind` indexes `maps` directly below, so it must be bounded first. An absent image is allowed,
  // while one that is present but empty is refused.
  if (kind >= kMaterialMapKindCount || (image && (image->empty() || image->size() > kMaxMaterialMapBytes))) {
    return std::unexpected(Refused(ModelError::kInvalidState, "invalid material map image"));
  }
  auto& record = std::get<detail::MaterialRecord>(impl_->Record(material).payload);
  // An absent image stores null, which removes the map of that kind.
  record.maps[kind] = image ? std::make_shared<const MaterialMap>(MaterialMap{std::move(*image)}) : nullptr;
  return {};
}

Layer ModelBuilder::AddLayer(std::string name, Color color, bool visible) {
  const EntityId id = impl_->AppendRecord(EntityType::kLayer, detail::LayerRecord{std::move(name), color, visible});
  impl_->AddMember(0, detail::ListNumber::kLayers, id);
  return Layer(impl_->state, id);
}

ComponentDefinition ModelBuilder::AddComponentDefinition(std::string name, const ContextCapacity& capacity) {
  detail::ModelState& state = *impl_->state;
  // Taken before the new context is appended, so it equals that context's index: with only the
  // root present, size is 1 and the definition gets context 1.
  const uint64_t context = state.contexts.size();
  state.contexts.emplace_back().Reserve(capacity);
  detail::ComponentDefinitionRecord record;
  record.name = std::move(name);
  record.context = context;
  const EntityId id = impl_->AppendRecord(EntityType::kComponentDefinition, std::move(record));
  impl_->AddMember(0, detail::ListNumber::kDefinitions, id);
  return ComponentDefinition(impl_->state, id);
}

void ModelBuilder::SetDefinitionFacingCamera(const ComponentDefinition& definition, bool facing) {
  impl_->CheckBelongs(definition, "camera facing definition");
  if (!impl_->Belongs(definition)) return;
  std::get<detail::ComponentDefinitionRecord>(impl_->Record(definition).payload).facing_camera = facing;
}

Entities ModelBuilder::RootEntities() const {
  return Entities(impl_->state, 0);
}

namespace {

// Faces and edges share an immutable map: a new one replaces it, so earlier holders keep theirs unchanged.
// Definitions, containers and materials hold their own map.
std::expected<void, ModelError> StorePluginData(detail::EntityRecord& record, std::string plugin, std::string data) {
  return std::visit(
      [&](auto& payload) -> std::expected<void, ModelError> {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, detail::EdgeRecord> || std::is_same_v<Payload, detail::FaceRecord>) {
          // Copies every entry already held, so each call costs time in proportion to the map. If
          // two faces share {a: 1} and one is given b, that face gets {a: 1, b: 2} and the other
          // still reads {a: 1}.
          auto map = payload.plugin_data ? std::make_shared<detail::PluginDataMap>(*payload.plugin_data)
                                         : std::make_shared<detail::PluginDataMap>();
          (*map)[std::move(plugin)] = std::move(data);
          payload.plugin_data = std::move(map);
          return {};
        } else if constexpr (std::is_same_v<Payload, detail::ComponentDefinitionRecord> ||
                             std::is_same_v<Payload, detail::ContainerRecord> ||
                             std::is_same_v<Payload, detail::MaterialRecord>) {
          payload.plugin_data[std::move(plugin)] = std::move(data);
          return {};
        } else {
          // A layer ends here, for example. The refusal is returned without becoming the pending
          // error.
          return std::unexpected(Refused(ModelError::kInvalidState,
                                         "Only faces, edges, groups, components, definitions and materials hold "
                                         "plugin data"));
        }
      },
      record.payload);
}

}  // namespace

// A foreign entity is left alone and reported through the pending error, not by this step.
std::expected<void, ModelError> ModelBuilder::Impl::SetPluginData(const Entity& entity, std::string plugin,
                                                                  std::string data, std::string_view label) {
  // Tested before ownership, so an empty plugin id is refused without recording an error, even for
  // a foreign entity.
  if (plugin.empty()) return std::unexpected(Refused(ModelError::kInvalidState, "Plugin data needs a plugin id"));
  CheckBelongs(entity, label);
  // The caller sees success for a foreign entity; NormalizeFaces and Build return the recorded
  // error later.
  if (!Belongs(entity)) return {};
  return StorePluginData(Record(entity), std::move(plugin), std::move(data));
}

std::expected<void, ModelError> ModelBuilder::SetContainerPluginData(const Entity& entity, std::string plugin,
                                                                     std::string data) {
  // The label only words the error for a foreign entity. Where the data goes depends on the
  // record's payload type, in this and the next two methods alike.
  return impl_->SetPluginData(entity, std::move(plugin), std::move(data), "plugin data container");
}

std::expected<void, ModelError> ModelBuilder::SetDefinitionPluginData(const Entity& entity, std::string plugin,
                                                                      std::string data) {
  return impl_->SetPluginData(entity, std::move(plugin), std::move(data), "plugin data definition");
}

std::expected<void, ModelError> ModelBuilder::SetMaterialPluginData(const Entity& entity, std::string plugin,
                                                                    std::string data) {
  return impl_->SetPluginData(entity, std::move(plugin), std::move(data), "plugin data material");
}

std::expected<void, ModelError> ModelBuilder::NormalizeFaces() {
  // Steps with foreign handles were dropped, so the state may be incomplete. The error is copied,
  // not moved, so Build will still return it.
  if (impl_->pending) return std::unexpected(*impl_->pending);
  return detail::NormalizeBuiltFaces(*impl_->state);
}

// Must be the last step, as success hands the state over to the model. When an error is pending or
// validation fails, the state stays with the builder.
std::expected<Model, ModelError> ModelBuilder::Build() {
  if (impl_->pending) return std::unexpected(*impl_->pending);
  detail::ModelState& state = *impl_->state;
  if (std::optional<ModelError> error = detail::ValidateModel(state, 1)) return std::unexpected(std::move(*error));
  // AddMember only fills the lists, so the table of owners is worked out from them here, once they
  // are final.
  state.RebuildOwnerTable();
  state.query_indices = detail::QueryIndices();
  // The setters keep no running tally, so it is counted from zero over what is finally stored.
  // Document data of 10 bytes overwritten by 4 bytes counts as 4.
  state.plugin_data_tally.clear();
  for (const auto& [plugin, data] : state.document_data) state.TallyPluginData(plugin, data.size(), true);
  // Ids run without gaps from 0 to Count - 1, so this loop visits each record once.
  for (uint64_t id = 0; id < state.entities.Count(); ++id) {
    state.TallyRecordPluginData(state.entities[EntityId(id)], true);
  }
  return Model::Adopt(std::move(impl_->state));
}

}  // namespace model
