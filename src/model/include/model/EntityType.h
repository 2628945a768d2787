// The sixteen kinds of entity a model holds; the numbers are stored in files and journals.
#pragma once

#include <cstdint>

namespace model {

enum class EntityType : uint32_t {
  kVertex = 0,
  kEdge = 1,
  kCurve = 2,
  kArcCurve = 3,
  kLoop = 4,
  kEdgeUse = 5,
  kFace = 6,
  kComponentDefinition = 7,
  kComponentInstance = 8,
  kGroup = 9,
  kMaterial = 10,
  kGuide = 11,
  kText = 12,
  kLinearDimension = 13,
  kLayer = 14,
  kSectionPlane = 15,
};

inline constexpr uint32_t kEntityTypeCount = 16;

}  // namespace model
