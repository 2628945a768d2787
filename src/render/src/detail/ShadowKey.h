// What the shadow map was last rendered for: while a frame's key equals it, the map is current.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/camera/Camera.h"

namespace render::detail {

// Doubles compare with ==, so a NaN anywhere makes two keys unequal.
struct ShadowKey {
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  std::array<double, 3> sun_direction{};
  bool include_hidden_geometry = false;
  bool include_hidden_instances = false;
  bool section_cuts = false;
  bool physically_based = false;
  // Only when the uploaded scene has camera-facing instances, which turn with the camera.
  std::optional<camera::Camera> camera;
  std::vector<uint64_t> active_path;  // filled only with the camera
  friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

}  // namespace render::detail
