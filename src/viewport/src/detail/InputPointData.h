// What an input point holds: its position, inferences, kept face, snap strength and label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "detail/Inference.h"
#include "foundation/cgmath/Point.h"

namespace viewport::detail {

// The snap strength of a point without inference.
inline constexpr int32_t kNoSnapStrength = 3;

struct InputPointData {
  bool valid = false;                 // holds a solved or given position
  bool held = false;                  // kept from another point by CopyFrom; then equals that point's `valid`
  cgmath::Point3<double> position;    // world
  std::vector<Inference> inferences;  // in the order the solver set them
  // The face under the pointer during the solve, kept even without an On Face inference.
  std::optional<InferredFace> keptFace;
  int32_t snapStrength = kNoSnapStrength;
  std::string label;
};

}  // namespace viewport::detail
