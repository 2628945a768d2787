// What importing a file into a new model gives, whichever reader made it: the model with the warnings of what was
// left out, and the camera the file's first usable scene had; or the error that stopped it. Every message is complete.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Model.h"

namespace interchange {

struct ImportWarning {
  // 0 merged holes, 1 scenes without a camera, 2 faces too small to keep, 3 texts and dimensions without a position,
  // 4 unreadable items, 5 textures too large to keep, 6 contents moved by a whole offset into the coordinate range.
  int32_t kind = 0;
  std::string message;
  friend bool operator==(const ImportWarning&, const ImportWarning&) = default;
};

struct ImportError {
  // 0 reading failed, 1 parsing or converting failed, 2 a reference that doesn't resolve, 3 invalid geometry, 4 an
  // invalid argument, 5 a definition cycle.
  int32_t kind = 0;
  std::string message;
  // Where the parser stopped (its stage, record and offset), for the log only; empty when it says no more.
  std::string details;
  friend bool operator==(const ImportError&, const ImportError&) = default;
};

// A saved view of the file, in metres; only the SKP reader finds one.
struct SkpCamera {
  std::array<double, 3> eye{};
  std::array<double, 3> target{};
  std::array<double, 3> up{};  // as stored: neither normalised nor scaled
  bool perspective = true;
  double fieldOfView = 35.0;        // degrees
  double orthographicHeight = 0.0;  // 0 for a perspective camera
  friend bool operator==(const SkpCamera&, const SkpCamera&) = default;
};

struct ImportedModel {
  model::Model model;
  std::vector<ImportWarning> warnings;
  std::optional<SkpCamera> camera;
};

}  // namespace interchange
