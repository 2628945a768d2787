// The model builder's state and the mechanics its steps share: appending records, owner checks and the pending
// error.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "builder/detail/EarlyHull.h"
#include "core/detail/ModelState.h"
#include "model/ModelBuilder.h"

namespace model {

// Contexts of fewer vertices have their hulls made at the hand-over: a thread would cost more than it saves.
inline constexpr size_t kHullBesideValidationVertices = size_t{1} << 16;

struct ModelBuilder::Impl {
  std::shared_ptr<detail::ModelState> state;
  // The first entity or context of another model that a step met (or a texture no material may hold); it never
  // changes once set.
  std::optional<ModelError> pending;
  // Every context's vertex, edge, edge-use, loop and face lists were filled by bulk steps from references and
  // positions checked before (a project file's): Build's validator leaves those out.
  bool geometry_checked = false;
  // A mesh step vouches for the geometry records it made as a project file's checks do: its points were checked,
  // its faces planned and every edge measured, and it made every reference itself. Build's validator leaves those
  // lists out only while no other step made or changed geometry records, whose checks are the validator's: every
  // such step sets geometry_unvouched (AddMember does for each geometry record it lists), and in the test build
  // Build's full validation runs beside the trusting one to hold them to that.
  bool meshes_vouched = false;
  bool geometry_unvouched = false;
  // Hulls Build made beside its validation, for the hand-over's derived data.
  detail::ReadyHulls ready_hulls;
  // Hulls of large meshes started by their mesh steps, each for a context the mesh made every vertex of.
  std::vector<detail::EarlyHull> early_hulls;

  // Appends a live record and returns its id, the record count before it.
  EntityId AppendRecord(EntityType type, detail::EntityPayload payload);
  // The reference is to this builder's state.
  bool IsOwnState(const std::weak_ptr<detail::ModelState>& other) const;
  // The handle names a record of this builder's model.
  bool Belongs(const Entity& handle) const;
  // Records "<label> uses an entity from another model" as the pending error when the handle does not belong.
  void CheckBelongs(const Entity& handle, std::string_view label);
  // The handle's context index when it is this model's; otherwise records the pending error.
  std::optional<uint64_t> ResolveContext(const Entities& entities);
  // Keeps the first error only.
  void RecordError(ModelError error);
  // Appends the id to the list of its record's type, and an element's also to the elements list (model-wide lists
  // ignore the context); ids only grow, so appending keeps every list ascending.
  void AddMember(uint64_t context, EntityId id);
  // AddMember into the handle's context when it is this model's; otherwise records the pending error.
  void AddToContext(const Entities& context, EntityId id);
  // The shared body of the three plugin-data steps; `label` names the step in the pending error.
  std::expected<void, ModelError> SetPluginData(const Entity& entity, std::string plugin, std::string data,
                                                std::string_view label);
  // Appends a group or component instance record to the context's lists.
  EntityId AddContainer(EntityType type, const Entities& context, std::string name,
                        const ComponentDefinition& definition, const cgmath::Affine3<double>& transformation,
                        const std::optional<Material>& material, bool hidden);
  // Calls `link` with each listed id whose back-reference a step fills: those naming records of `type` in this
  // builder's model. Loops and faces come by the million, so no list of them is gathered.
  template <typename Handle, typename Link>
  void ForEachLinked(std::span<const Handle> handles, EntityType type, const Link& link) const {
    for (const Handle& handle : handles) {
      if (Belongs(handle) && state->entities[handle.GetId()].type == type) link(handle.GetId());
    }
  }
  // The back-reference of a new curve or arc curve on the edges it lists.
  void LinkCurve(std::span<const Edge> edges, EntityId curve);
  // The record of a handle that belongs, to change in place.
  detail::EntityRecord& Record(const Entity& handle) { return state->entities[handle.GetId()]; }
};

}  // namespace model
