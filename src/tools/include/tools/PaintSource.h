// The current paint as the Paint tool reads it: a colour or a material, and how a texture lay on the face the
// material was picked from.
#pragma once

#include <optional>

#include "model/Color.h"
#include "model/Material.h"
#include "model/TextureTransforms.h"

namespace tools {

class PaintSource {
 public:
  virtual ~PaintSource() = default;
  // The paint material's colour while it is live; otherwise the plain paint colour, none meaning "no paint".
  virtual std::optional<model::Color> GetColor() const = 0;
  // The paint material while it is live.
  virtual std::optional<model::Material> GetMaterial() const = 0;
  // The placement picked together with the live paint material.
  virtual std::optional<model::TextureSample> GetSampledPlacement() const = 0;
};

}  // namespace tools
