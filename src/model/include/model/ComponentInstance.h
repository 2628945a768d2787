// The handle of a component instance: a placement of a shared definition.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class ComponentInstance : public DrawingElement {
 public:
  ComponentInstance(std::weak_ptr<detail::ModelState> state, EntityId id,
                    EntityType type = EntityType::kComponentInstance)
      : DrawingElement(std::move(state), id, type) {}

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
