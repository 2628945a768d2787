// The colour or material the Paint tool applies.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Color.h"
#include "model/Material.h"

namespace application {

struct PaintSettings {
  std::optional<model::Color> color = model::Color{0.25f, 0.55f, 0.85f, 1.0f};
  // Belongs to the open model; dropped when another document is installed.
  std::optional<model::Material> material;
  // Rises each time the settings are set, so the interface can tell a change.
  uint64_t revision = 0;
};

}  // namespace application
