// The handle of an entity that can be hidden and put on a layer.
#pragma once

#include <optional>

#include "model/Entity.h"

namespace model {

class Layer;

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
};

}  // namespace model
