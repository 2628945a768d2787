// The model builder: the builder object, its shared mechanics, the model-wide steps and Build.
#include "model/ModelBuilder.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/Check.h"
#include "core/detail/ConvexHull.h"
#include "core/detail/DerivedData.h"
#include "core/detail/PluginData.h"
#include "core/detail/PointOrder.h"
#include "core/detail/RunWhole.h"
#include "core/detail/SameOwner.h"
#include "core/detail/SceneValidation.h"
#include "core/detail/StageScope.h"
#include "core/detail/SunText.h"
#include "core/detail/TrustChecks.h"
#include "core/detail/WorldReach.h"
#include "core/validation/detail/PropertyValues.h"
#include "core/validation/detail/ValidateModel.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"
#include "topology/detail/NormalizeBuiltFaces.h"

namespace model {
namespace {

ModelError Refused(int32_t code, std::string message) {
  return ModelError(code, std::move(message));
}

// The mesh steps' hulls when they stand for every context large enough for a hull beside the validation: nothing
// added vertices to their contexts since. None otherwise, and the hulls are made beside the validation as before.
// The count tells because the builder's steps only append vertices and none moves one; NormalizeFaces, which may
// drop some, drops the hulls. The test build makes each hull again from the context's vertices to hold it to that.
std::vector<detail::EarlyHull> StandingEarlyHulls(const detail::ModelState& state,
                                                  std::vector<detail::EarlyHull> early) {
  std::erase_if(early, [&](const detail::EarlyHull& hull) {
    return state.contexts[hull.Context()].vertices.size() != hull.VertexCount();
  });
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    if (state.contexts[context].vertices.size() < kHullBesideValidationVertices) continue;
    if (std::ranges::none_of(early, [&](const detail::EarlyHull& hull) { return hull.Context() == context; })) {
      return {};
    }
  }
  return early;
}

// An early hull against the hull of the vertices its context holds now, as the hand-over would make it.
void CheckEarlyHull(const detail::ModelState& state, uint64_t context, std::vector<cgmath::Point3<double>> early) {
  if (StopRequested()) return;
  const detail::RunWhole whole;
  std::vector<cgmath::Point3<double>> positions;
  for (const EntityId id : state.contexts[context].vertices) {
    const detail::EntityRecord& record = state.entities[id];
    if (!record.deleted) positions.push_back(record.payload.Get<detail::VertexRecord>().position);
  }
  std::vector<cgmath::Point3<double>> now = detail::ConvexHullPoints(positions);
  std::ranges::sort(now, detail::LexicographicLess);
  std::ranges::sort(early, detail::LexicographicLess);
  QUARVEL_CHECK(now == early, "src/model/src/ModelBuilder",
                "the hull started with the mesh of context {} is not the hull of the vertices it holds", context);
}

// The hulls once made, as many as the run's stop lets it wait for; the hand-over makes any missing.
detail::ReadyHulls TakeEarlyHulls(const detail::ModelState& state, const std::vector<detail::EarlyHull>& early) {
  detail::ReadyHulls hulls;
  for (const detail::EarlyHull& hull : early) {
    std::optional<std::vector<cgmath::Point3<double>>> made = hull.Take([] { return !StopRequested(); });
    if (!made) continue;
    if constexpr (detail::kCheckTrust) CheckEarlyHull(state, hull.Context(), *made);
    hulls.emplace_back(hull.Context(), std::move(*made));
  }
  return hulls;
}

}  // namespace

EntityId ModelBuilder::Impl::AppendRecord(EntityType type, detail::EntityPayload payload) {
  return state->entities.Append({type, false, std::move(payload)});
}

// Compares owners without locking: the builder keeps its own state alive.
bool ModelBuilder::Impl::IsOwnState(const std::weak_ptr<detail::ModelState>& other) const {
  return detail::SameOwner(other, state) && !other.expired();
}

bool ModelBuilder::Impl::Belongs(const Entity& handle) const {
  return IsOwnState(handle.GetState()) && !handle.GetId().IsNone() &&
         handle.GetId().GetValue() < state->entities.Count();
}

void ModelBuilder::Impl::CheckBelongs(const Entity& handle, std::string_view label) {
  if (Belongs(handle)) return;
  RecordError(ModelError(ModelError::kInvalidEntity, std::string(label) + " uses an entity from another model",
                         {handle.GetId().GetValue()}));
}

std::optional<uint64_t> ModelBuilder::Impl::ResolveContext(const Entities& entities) {
  if (IsOwnState(entities.GetState()) && entities.GetContext() < state->contexts.size()) return entities.GetContext();
  RecordError(ModelError(ModelError::kInvalidEntity, "drawing context does not belong to this model builder", {},
                         {entities.GetContext()}));
  return std::nullopt;
}

void ModelBuilder::Impl::RecordError(ModelError error) {
  if (!pending) pending = std::move(error);
}

void ModelBuilder::Impl::AddToContext(const Entities& context, EntityId id) {
  if (const std::optional<uint64_t> c = ResolveContext(context)) AddMember(*c, id);
}

void ModelBuilder::Impl::AddMember(uint64_t context, EntityId id) {
  const EntityType type = state->entities[id].type;
  if (type == EntityType::kVertex || type == EntityType::kEdge || type == EntityType::kEdgeUse ||
      type == EntityType::kLoop || type == EntityType::kFace) {
    geometry_unvouched = true;
  }
  state->MemberList(context, detail::MemberListOfType(type)).Insert(id);
  if (detail::IsElementType(type)) state->MemberList(context, detail::ListNumber::kElements).Insert(id);
}

ModelBuilder::ModelBuilder(uint32_t unit, uint64_t definitions, uint64_t materials, uint64_t extra,
                           const ContextCapacity& root)
    : impl_(std::make_unique<Impl>()) {
  impl_->state = detail::MakeModelState(unit, definitions, materials, extra, root);
}

ModelBuilder::ModelBuilder(ModelBuilder&&) noexcept = default;
ModelBuilder& ModelBuilder::operator=(ModelBuilder&&) noexcept = default;
ModelBuilder::~ModelBuilder() = default;

ModelBuilder::Impl& ModelBuilder::Building() const {
  QUARVEL_CHECK(impl_ != nullptr && impl_->state != nullptr, "src/model/src/ModelBuilder",
                "model builder has handed its model over");
  return *impl_;
}

std::expected<void, ModelError> ModelBuilder::SetUnitSettings(const units::UnitSettings& units) {
  if (!units.IsValid()) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid unit settings"));
  Building().state->units = units;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetScenes(std::vector<Scene> scenes) {
  for (const Scene& scene : scenes) {
    if (!IsValidSceneCamera(scene)) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid scene"));
  }
  Building().state->scenes = std::move(scenes);
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetSceneTransition(const SceneTransition& transition) {
  if (!detail::IsValidSceneTransition(transition)) {
    return std::unexpected(Refused(ModelError::kInvalidState, "Invalid scene transition"));
  }
  Building().state->scene_transition = transition;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetSun(const SunSettings& sun) {
  if (!sun.IsValid()) return std::unexpected(Refused(ModelError::kInvalidState, "Invalid sun"));
  Building().state->sun = detail::WithRepairedText(sun);
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetPluginData(std::string plugin, std::string data) {
  if (plugin.empty()) return std::unexpected(Refused(ModelError::kInvalidState, "Plugin data needs a plugin id"));
  Building().state->document_data[std::move(plugin)] = std::move(data);
  return {};
}

Material ModelBuilder::AddMaterial(std::string name, Color color, std::optional<ImageTexture> texture) {
  Impl& impl = Building();
  detail::MaterialRecord record;
  record.name = std::move(name);
  record.color = color;
  const bool usable = !texture || detail::IsUsableTexture(*texture);
  if (texture) record.texture = std::make_shared<const ImageTexture>(std::move(*texture));
  const EntityId id = impl.AppendRecord(EntityType::kMaterial, std::move(record));
  impl.AddMember(0, id);
  // The step cannot fail, so a texture no material may hold is reported by NormalizeFaces and Build.
  if (!usable) impl.RecordError(ModelError(ModelError::kInvalidState, "invalid material texture", {id.GetValue()}));
  return Material(impl.state, id);
}

std::expected<void, ModelError> ModelBuilder::SetMaterialFinish(const Material& material, double metallic,
                                                                double roughness) {
  Impl& impl = Building();
  impl.CheckBelongs(material, "material finish");
  if (!impl.Belongs(material)) {
    return std::unexpected(Refused(ModelError::kInvalidEntity, "material must belong to this builder"));
  }
  if (!detail::IsUnitInterval(metallic) || !detail::IsUnitInterval(roughness)) {
    return std::unexpected(Refused(ModelError::kInvalidState, "material metallic and roughness must be 0 to 1"));
  }
  auto& record = impl.Record(material).payload.Get<detail::MaterialRecord>();
  record.metallic = metallic;
  record.roughness = roughness;
  return {};
}

std::expected<void, ModelError> ModelBuilder::SetMaterialMap(const Material& material, uint32_t kind,
                                                             std::optional<std::vector<uint8_t>> image) {
  Impl& impl = Building();
  impl.CheckBelongs(material, "material map");
  if (!impl.Belongs(material)) {
    return std::unexpected(Refused(ModelError::kInvalidEntity, "material must belong to this builder"));
  }
  if (kind >= kMaterialMapKindCount || (image && !detail::IsUsableImageSize(*image))) {
    return std::unexpected(Refused(ModelError::kInvalidState, "invalid material map image"));
  }
  auto& record = impl.Record(material).payload.Get<detail::MaterialRecord>();
  record.maps[kind] = image ? std::make_shared<const MaterialMap>(MaterialMap{std::move(*image)}) : nullptr;
  return {};
}

Layer ModelBuilder::AddLayer(std::string name, Color color, bool visible) {
  Impl& impl = Building();
  const EntityId id = impl.AppendRecord(EntityType::kLayer, detail::LayerRecord{std::move(name), color, visible});
  impl.AddMember(0, id);
  return Layer(impl.state, id);
}

ComponentDefinition ModelBuilder::AddComponentDefinition(std::string name, const ContextCapacity& capacity) {
  Impl& impl = Building();
  detail::ModelState& state = *impl.state;
  const uint64_t context = state.contexts.size();
  state.contexts.emplace_back().Reserve(capacity);
  detail::ComponentDefinitionRecord record;
  record.name = std::move(name);
  record.context = context;
  const EntityId id = impl.AppendRecord(EntityType::kComponentDefinition, std::move(record));
  impl.AddMember(0, id);
  return ComponentDefinition(impl.state, id);
}

void ModelBuilder::SetDefinitionFacingCamera(const ComponentDefinition& definition, bool facing) {
  Impl& impl = Building();
  impl.CheckBelongs(definition, "camera facing definition");
  if (!impl.Belongs(definition)) return;
  impl.Record(definition).payload.Get<detail::ComponentDefinitionRecord>().facing_camera = facing;
}

Entities ModelBuilder::RootEntities() const {
  return Entities(Building().state, 0);
}

namespace {

// Faces and edges share an immutable map: a new one replaces it, so earlier holders keep theirs unchanged.
// Definitions, containers and materials hold their own map.
std::expected<void, ModelError> StorePluginData(detail::EntityRecord& record, std::string plugin, std::string data) {
  return record.payload.Visit([&](auto& payload) -> std::expected<void, ModelError> {
    using Payload = std::decay_t<decltype(payload)>;
    if constexpr (std::is_same_v<Payload, detail::EdgeRecord> || std::is_same_v<Payload, detail::FaceRecord>) {
      using Attributes = std::remove_cvref_t<decltype(*payload.attributes)>;
      payload.attributes.Set(&Attributes::plugin_data,
                             detail::WithPluginEntry(payload.attributes->plugin_data, plugin, std::move(data)));
      return {};
    } else if constexpr (std::is_same_v<Payload, detail::ComponentDefinitionRecord> ||
                         std::is_same_v<Payload, detail::ContainerRecord> ||
                         std::is_same_v<Payload, detail::MaterialRecord>) {
      payload.plugin_data[std::move(plugin)] = std::move(data);
      return {};
    } else {
      return std::unexpected(Refused(ModelError::kInvalidState,
                                     "Only faces, edges, groups, components, definitions and materials hold "
                                     "plugin data"));
    }
  });
}

}  // namespace

// A foreign entity is left alone and reported through the pending error, not by this step.
std::expected<void, ModelError> ModelBuilder::Impl::SetPluginData(const Entity& entity, std::string plugin,
                                                                  std::string data, std::string_view label) {
  if (plugin.empty()) return std::unexpected(Refused(ModelError::kInvalidState, "Plugin data needs a plugin id"));
  CheckBelongs(entity, label);
  if (!Belongs(entity)) return {};
  // Tallied as it is stored, so that building a model of millions of records needs no scan for the few that hold
  // plugin data.
  detail::EntityRecord& record = Record(entity);
  state->TallyRecordPluginData(record, false);
  auto stored = StorePluginData(record, std::move(plugin), std::move(data));
  state->TallyRecordPluginData(record, true);
  return stored;
}

std::expected<void, ModelError> ModelBuilder::SetContainerPluginData(const Entity& entity, std::string plugin,
                                                                     std::string data) {
  return Building().SetPluginData(entity, std::move(plugin), std::move(data), "plugin data container");
}

std::expected<void, ModelError> ModelBuilder::SetDefinitionPluginData(const Entity& entity, std::string plugin,
                                                                      std::string data) {
  return Building().SetPluginData(entity, std::move(plugin), std::move(data), "plugin data definition");
}

std::expected<void, ModelError> ModelBuilder::SetMaterialPluginData(const Entity& entity, std::string plugin,
                                                                    std::string data) {
  return Building().SetPluginData(entity, std::move(plugin), std::move(data), "plugin data material");
}

std::expected<uint64_t, ModelError> ModelBuilder::NormalizeFaces() {
  Impl& impl = Building();
  if (impl.pending) return std::unexpected(*impl.pending);
  // It rewrites faces, whose records Build then checks again, and may drop vertices a hull was started with.
  impl.geometry_unvouched = true;
  impl.early_hulls.clear();
  return detail::NormalizeBuiltFaces(*impl.state);
}

std::expected<Model, ModelError> ModelBuilder::Build() {
  Impl& impl = Building();
  if (impl.pending) return std::unexpected(*impl.pending);
  detail::ModelState& state = *impl.state;
  // The hull of a large context that places nothing depends on its vertices alone, and most of its making runs on
  // one thread: it is made beside the validation, which reads the same records, and kept once the model passed.
  // Both run as tasks of one pass, so the hull's memory comes from, and goes back to, a worker's own.
  const bool hulls_beside = std::ranges::any_of(state.contexts, [](const detail::ContextContents& contents) {
    return contents.vertices.size() >= kHullBesideValidationVertices;
  });
  const bool trusted = impl.geometry_checked || (impl.meshes_vouched && !impl.geometry_unvouched);
  const std::vector<detail::EarlyHull> early = StandingEarlyHulls(state, std::exchange(impl.early_hulls, {}));
  std::optional<std::expected<detail::OwnerTable, ModelError>> owners;
  if (hulls_beside) {
    parallel::WorkerPool::Shared().Run(2, [&](size_t task) {
      if (task == 0) {
        owners = detail::ValidateModelWithOwners(state, 1, trusted);
        return;
      }
      try {
        impl.ready_hulls = early.empty() ? detail::HullsOfLargeContexts(state, kHullBesideValidationVertices)
                                         : TakeEarlyHulls(state, early);
      } catch (...) {
        // The hand-over then makes them itself.
        impl.ready_hulls.clear();
      }
    });
  }
  // Without a large context the validation runs here alone.
  if (!owners) owners = detail::ValidateModelWithOwners(state, 1, trusted);
  if (!*owners) {
    impl.ready_hulls.clear();
    return std::unexpected(std::move(owners->error()));
  }
  detail::MarkStage("validate model");
  state.owner_contexts = std::move(**owners);
  return HandOver();
}

std::expected<NormalizedModel, ModelError> ModelBuilder::BuildWithNormalizedFaces() {
  Impl& impl = Building();
  if (impl.pending) return std::unexpected(*impl.pending);
  // The normalisation validates the model before it changes anything and again after a face changed; a face it
  // left alone passed the strict hole check. Its writer keeps the owner table.
  const std::expected<uint64_t, ModelError> changed = detail::NormalizeBuiltFaces(*impl.state);
  if (!changed) return std::unexpected(changed.error());
  detail::MarkStage("validate and normalize faces");
  std::expected<Model, ModelError> built = HandOver();
  if (!built) return std::unexpected(std::move(built.error()));
  return NormalizedModel{.model = std::move(*built), .faces_normalized = *changed};
}

std::expected<Model, ModelError> ModelBuilder::HandOver() {
  Impl& impl = Building();
  detail::ModelState& state = *impl.state;
  state.query_indices = detail::QueryIndices();
  // The derived data hold the placed contexts' hulls, which the reach check then reads instead of computing them
  // again: for a large import, the hull of a million points once rather than twice. Both ways here validated the
  // model last.
  state.RebuildDerivedData(detail::ListedElements::kValidated, std::move(impl.ready_hulls));
  if (!detail::WorldReach(state).ModelStaysInRange()) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("placed geometry")));
  }
  // The records' plugin data was tallied as it was set; the document's is tallied once, here.
  for (const auto& [plugin, data] : state.document_data) state.TallyPluginData(plugin, data.size(), true);
  detail::MarkStage("check reach");
  Model built = Model::Adopt(std::move(impl.state));
  detail::MarkStage("adopt");
  // A run stopped meanwhile hands over nothing: steps that ask the stop may have ended early.
  if (StopRequested()) return std::unexpected(StoppedError());
  return built;
}

}  // namespace model
