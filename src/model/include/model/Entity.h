// The handle of one entity: a weak model reference, an id and a type, resolved anew on every call.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/cgmath/BBox3.h"
#include "model/EntityType.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model {

namespace detail {
class ModelState;
}

class DrawingElement;
class ModelOperation;

// A plain value, copied freely; it never keeps its model alive. Stale or foreign handles report themselves
// invalid; the typed accessors of derived handles end the process through a CHECK when called on one, so code
// that may hold a stale handle tests IsValid first.
class Entity {
 public:
  Entity() = default;
  Entity(std::weak_ptr<detail::ModelState> state, EntityId id, EntityType type);

  EntityId GetId() const { return id_; }
  EntityType GetType() const { return type_; }
  const std::weak_ptr<detail::ModelState>& GetState() const { return state_; }

  // The id resolves to a record that is not deleted; the record's type is not compared.
  bool IsValid() const;
  // The record exists and is deleted; false when it does not resolve at all.
  bool IsDeleted() const;
  // The bounds the last derived-data rebuild left, in the entity's own context; for a component definition,
  // the bounds of its contents. Absent for a stale handle.
  std::optional<cgmath::BBox3<double>> GetBounds() const;
  // A drawing-element handle for edges, faces, definitions, instances, groups, guides, texts, dimensions and
  // section planes that resolve; absent otherwise.
  std::optional<DrawingElement> AsDrawingElement() const;

  // Sets (value present) or removes one plugin's data on a group, component instance, definition or material,
  // inside the model's active operation; code 4 for a stale handle or no active operation.
  [[nodiscard]] std::expected<void, ModelError> SetPluginData(const ModelOperation& operation, std::string_view plugin,
                                                              const std::optional<std::string>& value) const;
  // The same on a face or an edge.
  [[nodiscard]] std::expected<void, ModelError> SetGeometryPluginData(const ModelOperation& operation,
                                                                      std::string_view plugin,
                                                                      const std::optional<std::string>& value) const;

  // Same model state (or both empty) and same id; the type is not compared.
  friend bool operator==(const Entity& a, const Entity& b);

 private:
  std::weak_ptr<detail::ModelState> state_;
  EntityId id_;
  EntityType type_ = EntityType::kVertex;
};

}  // namespace model
