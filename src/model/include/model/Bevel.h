// Rounding, chamfering and beveling edges: the options a caller gives and the shared plan it keeps for preview.
#pragma once

#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model {

namespace detail {
struct BevelPlanData;
}  // namespace detail

// The cut that replaces each edge.
enum class BevelProfile : int32_t {
  // A circular arc of radius `distance` tangent to both faces, in `segments` straight pieces.
  kFillet = 0,
  // One flat face set back `distance` along both faces.
  kChamfer = 1,
  // One flat face set back `distance` along the edge's reference face and, along the other face, `second_distance`
  // or the setback that gives the cut `angle` to the reference face.
  kBevel = 2,
};

struct BevelOptions {
  BevelProfile profile = BevelProfile::kFillet;
  // Metres: the fillet radius, the chamfer setback, or the setback along the reference face. Above 1e-9.
  double distance = 0.0;
  // Fillet only: 1 to kMaxBevelSegments arc pieces.
  int32_t segments = 6;
  // Bevel only, without a second distance: radians between the cut and the reference face.
  double angle = std::numbers::pi / 4;
  // Bevel only: the setback along the other face; `angle` is then not used.
  std::optional<double> second_distance;

  friend bool operator==(const BevelOptions&, const BevelOptions&) = default;
};

inline constexpr int32_t kMaxBevelSegments = 64;

// An immutable plan shared between its holders; it fits the model only until the model's next edit.
using BevelPlan = std::shared_ptr<const detail::BevelPlanData>;

// A polygon of the preview: loops of points, the outer loop first.
using BevelPreviewPolygon = std::vector<std::vector<cgmath::Point3<double>>>;

// The new surfaces of the plan (strips, corner fillers and patches), in the measurement frame it was planned in.
[[nodiscard]] const std::vector<BevelPreviewPolygon>& GetBevelPreview(const detail::BevelPlanData& plan);

}  // namespace model
