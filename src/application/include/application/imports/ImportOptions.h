// The options chosen for an import, handed to the file reader unchanged.
#pragma once

#include <cstdint>
#include <numbers>

namespace application {

struct ImportOptions {
  // 0 millimetres, 1 centimetres, 2 metres, 3 inches, 4 feet.
  int32_t units = 2;
  // 0 Y up, 1 Z up.
  int32_t up_axis = 1;
  bool merge_coplanar_faces = false;
  // Radians; edges between faces meeting at less than this are softened.
  double soften_angle = 25.0 * std::numbers::pi / 180.0;
  friend bool operator==(const ImportOptions&, const ImportOptions&) = default;
};

}  // namespace application
