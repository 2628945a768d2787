// The handle of a component instance: a placement of a shared definition.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/DrawingElement.h"
#include "model/Material.h"
#include "model/ModelError.h"

namespace model {

class ComponentInstance : public DrawingElement {
 public:
  ComponentInstance(std::weak_ptr<detail::ModelState> state, EntityId id,
                    EntityType type = EntityType::kComponentInstance)
      : DrawingElement(std::move(state), id, type) {}

  // Expect a live handle of this type (test IsValid first).
  std::string GetName() const;
  ComponentDefinition GetDefinition() const;
  // Maps the definition's coordinates into the context that holds this.
  cgmath::Affine3<double> GetTransformation() const;
  std::optional<Material> GetMaterial() const;

  // MakeInstancesUnique of this instance alone.
  [[nodiscard]] std::expected<void, ModelError> MakeUnique(const ModelOperation& operation) const;

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

// Whether making the instances unique would change anything: all live instances of one model, and some definition
// of theirs is also placed by a container outside the list. False for an empty list.
bool CanMakeInstancesUnique(std::span<const ComponentInstance> instances);

// Inside the active operation (code 4 outside it, or when any instance is erased or of another model): every
// definition that some container outside the list also places gets one copy, named "name#n" with the first free
// n from 2, and its listed instances move onto that copy. Definitions are copied in ascending id order.
[[nodiscard]] std::expected<void, ModelError> MakeInstancesUnique(const ModelOperation& operation,
                                                                  std::span<const ComponentInstance> instances);

}  // namespace model
