// The handle of a group: a placed, unshared definition.
#pragma once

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

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
