// The handle of an entity that can be hidden, put on a layer and painted.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "foundation/cgmath/Affine3.h"
#include "model/Color.h"
#include "model/Entity.h"
#include "model/ModelError.h"

namespace model {

class Layer;
class Material;
class ModelOperation;

// Edges, faces, component instances, groups, guides, texts, dimensions and section planes; definitions are
// accepted too and are never hidden nor on a layer.
class DrawingElement : public Entity {
 public:
  using Entity::Entity;

  // Expects a live record of the handle's type.
  bool IsHidden() const;
  // Expects a live record of the handle's type; absent on the default layer.
  std::optional<Layer> GetLayer() const;
  // True on the default layer; otherwise whether the element's layer is visible.
  bool IsLayerVisible() const;
  // Not hidden and on a visible layer; hidden ancestors are not considered.
  bool IsVisible() const;

  // The edits below run inside the element's model's active operation (code 4 outside it) and change nothing
  // when the element already has the value.

  // Code 0 for an erased element or a definition.
  [[nodiscard]] std::expected<void, ModelError> SetHidden(const ModelOperation& operation, bool hidden) const;
  // No layer puts the element on the default layer; the layer must be a live layer of the element's model.
  [[nodiscard]] std::expected<void, ModelError> SetLayer(const ModelOperation& operation,
                                                         const std::optional<Layer>& layer) const;
  // An edge, face, group or component instance gets the material (a live one of its model), or none.
  [[nodiscard]] std::expected<void, ModelError> SetMaterial(const ModelOperation& operation,
                                                            const std::optional<Material>& material) const;
  // A face, group or component instance gets the material of lowest id with exactly this colour, or a new one
  // named "Paint"; no colour removes its material.
  [[nodiscard]] std::expected<void, ModelError> Paint(const ModelOperation& operation,
                                                      const std::optional<Color>& color) const;

  // On a group or component instance; code 0 when it is erased or its context is not live.
  [[nodiscard]] std::expected<void, ModelError> SetName(const ModelOperation& operation, std::string name) const;
  // Replaces a group's or component instance's placement; code 2 unless it is finite and invertible.
  [[nodiscard]] std::expected<void, ModelError> SetTransformation(const ModelOperation& operation,
                                                                  const cgmath::Affine3<double>& transformation) const;
  // Applies `transformation` after a group's or component instance's placement, within its owner context (code 0
  // for an erased element or one that is no container).
  [[nodiscard]] std::expected<void, ModelError> Transform(const ModelOperation& operation,
                                                          const cgmath::Affine3<double>& transformation) const;
};

}  // namespace model
