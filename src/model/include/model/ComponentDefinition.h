// The handle of a component definition, which owns one drawing context of its own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/Entity.h"

namespace model {

class ComponentDefinition : public Entity {
 public:
  ComponentDefinition(std::weak_ptr<detail::ModelState> state, EntityId id)
      : Entity(std::move(state), id, EntityType::kComponentDefinition) {}

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
