// The handle of a component definition, which owns one drawing context of its own.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// A drawing element only so that paths and selections can hold it: it is never hidden nor on a layer.
class ComponentDefinition : public DrawingElement {
 public:
  ComponentDefinition(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kComponentDefinition) {}

  // Expect a live handle of this type (test IsValid first).
  std::string GetName() const;
  // Whether the instances turn to face the camera.
  bool IsFacingCamera() const;
  // The drawing context that holds the definition's contents.
  Entities GetEntities() const;

  // Edits inside the model's active operation; code 4 outside it, code 0 for an erased definition. Storing the
  // value already held changes nothing. Names may be empty and need not be unique.
  [[nodiscard]] std::expected<void, ModelError> SetName(const ModelOperation& operation, std::string name) const;
  [[nodiscard]] std::expected<void, ModelError> SetFacingCamera(const ModelOperation& operation, bool facing) const;
  // Moves the frame the contents are stored in to `axes` (in current coordinates: the translation is the new origin,
  // the columns the new axes) while every placed instance stays where it is: the contents move by the inverse and
  // each placement takes `axes` first. Code 2 unless `axes` is a finite right-handed rigid frame; all or nothing.
  [[nodiscard]] std::expected<void, ModelError> ChangeAxes(const ModelOperation& operation,
                                                           const cgmath::Affine3<double>& axes) const;

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
