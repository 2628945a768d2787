// The one core that moves stored geometry of a drawing context: transforming, copying and pasting entities and
// changing a definition's axes all go through it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "foundation/cgmath/Affine3.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/ModelError.h"

namespace model {
class ModelOperation;
}

namespace model::detail {

// A turn without scale or mirror: each column of unit length and each pair of columns perpendicular, both within
// 1e-10 on squared lengths and dot products, and a positive determinant. The translation is not looked at.
[[nodiscard]] bool IsRotation(const cgmath::Affine3<double>& transformation);

// What a transformation is given.
enum class TransformedElements : int32_t {
  kExisting = 0,   // elements of the model
  kCopy = 1,       // a fresh copy
  kWholeCopy = 2,  // a fresh copy listing every edge and face it made, which nothing outside it refers to
  kRebased = 3,    // elements of the model whose context's placements take the move back in the same edit, so that
                   // where they end up in the world stays as it was
};

// Moves `elements`, which must live directly in `context`, by `transformation` inside the active operation: the
// vertices of vertices, edges and faces (each once), the placements of groups and instances, guides, texts,
// dimensions and section planes. Faces a partial move bends are folded into planar faces; arcs stay arcs only
// when moved whole by a rotation; textured faces moved whole keep their texture on the same spots; a mirror turns
// every face it moves whole over, so that it keeps facing outward. A move (not a copy) takes the texts and
// dimensions pinned at a moved vertex along. A failure leaves the model as it was.
[[nodiscard]] std::expected<void, ModelError> TransformOrCopyEntities(const Entities& context,
                                                                      const ModelOperation& operation,
                                                                      std::span<const Entity> elements,
                                                                      const cgmath::Affine3<double>& transformation,
                                                                      TransformedElements kind);
// The same for elements held as drawing elements, read where they are.
[[nodiscard]] std::expected<void, ModelError> TransformOrCopyEntities(const Entities& context,
                                                                      const ModelOperation& operation,
                                                                      std::span<const DrawingElement> elements,
                                                                      const cgmath::Affine3<double>& transformation,
                                                                      TransformedElements kind);

}  // namespace model::detail
