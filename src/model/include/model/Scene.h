// A saved view of the model: its name, camera, and optionally the layers and section display it restores.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Id.h"

namespace model {

struct SceneCamera {
  cgmath::Point3<double> eye;
  cgmath::Point3<double> target;
  cgmath::Vector3<double> up;
  bool perspective = false;
  double field_of_view = 0.0;  // vertical, degrees
  friend bool operator==(const SceneCamera&, const SceneCamera&) = default;
};

// The section display a scene saves: the active planes of every context, ascending, and three display flags.
struct SceneSections {
  std::vector<EntityId> active_planes;
  bool show_section_planes = true;
  bool show_section_cuts = true;
  bool show_section_fill = true;
  friend bool operator==(const SceneSections&, const SceneSections&) = default;
};

struct Scene {
  std::string name;  // never empty in a valid scene
  SceneCamera camera;
  // Present when the scene saves layers: the layers it hides; showing the scene shows all others.
  std::optional<std::vector<EntityId>> hidden_layers;
  std::optional<SceneSections> sections;
  // Doubles compare with ==, so a scene holding a NaN never equals anything.
  friend bool operator==(const Scene&, const Scene&) = default;
};

}  // namespace model
