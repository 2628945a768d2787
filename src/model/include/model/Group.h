// The handle of a group: a placed, unshared definition.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/DrawingElement.h"
#include "model/Material.h"
#include "model/ModelError.h"

namespace model {

class Group : public DrawingElement {
 public:
  Group(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kGroup) {}

  // Expect a live handle of this type (test IsValid first).
  std::string GetName() const;
  ComponentDefinition GetDefinition() const;
  // Maps the definition's coordinates into the context that holds this.
  cgmath::Affine3<double> GetTransformation() const;
  std::optional<Material> GetMaterial() const;

  // Inside the active operation (code 4 outside it or for an erased group): when other containers place the
  // group's definition too, the group gets its own copy of it under the same name.
  [[nodiscard]] std::expected<void, ModelError> MakeUnique(const ModelOperation& operation) const;

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
