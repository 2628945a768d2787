// The render form of a model material's texture and physically based finish; its colour travels in the vertices.
#pragma once

#include <array>
#include <memory>

#include "model/ImageTexture.h"
#include "model/MaterialMap.h"
#include "model/TexturePlacement.h"

namespace model {
class Material;
}

namespace drawing {

// Immutable once made and shared by address: the renderer's caches key on the object.
struct SurfaceMaterial {
  std::shared_ptr<const model::ImageTexture> texture;
  // What one repeat of the texture covers in model units.
  model::TextureSize texture_size;
  float metallic = 0.0f;
  float roughness = 0.7f;
  // Indexed by model::MaterialMapKind.
  std::array<std::shared_ptr<const model::MaterialMap>, model::kMaterialMapKindCount> maps;
};

// Expects a live material.
[[nodiscard]] SurfaceMaterial MakeSurfaceMaterial(const model::Material& material);

}  // namespace drawing
