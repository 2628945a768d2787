// Whether an input point snapped to a point or an edge, for tools that treat those apart from face snaps.
#include "tools/InferenceTests.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "viewport/InferenceType.h"

namespace tools {

namespace {

using viewport::InferenceType;

// Classifies what an input point snapped to, with a range test over its reported types for points
// or edges and a fixed list for points alone. The ranges rest on the numeric order of
// InferenceType, so renumbering or inserting values there changes the answers here.
constexpr bool IsPointOrEdge(int32_t type) {
  return (type >= static_cast<int32_t>(InferenceType::Origin) && type <= static_cast<int32_t>(InferenceType::OnEdge)) ||
         (type >= static_cast<int32_t>(InferenceType::Center) && type <= static_cast<int32_t>(InferenceType::OnLine)) ||
         type == static_cast<int32_t>(InferenceType::Snap);
}

constexpr std::array kPointTypes = {
    InferenceType::Endpoint, InferenceType::Midpoint,   InferenceType::ArcMidpoint, InferenceType::Intersection,
    InferenceType::Center,   InferenceType::GuidePoint, InferenceType::Origin,      InferenceType::ComponentOrigin,
};

}  // namespace

bool HasPointOrEdgeInference(const viewport::InputPoint& point) {
  return std::ranges::any_of(point.InferenceTypes(), IsPointOrEdge);
}

// Asks the point about the listed types in turn, so an edge snap alone gives false.
bool HasPointInference(const viewport::InputPoint& point) {
  return std::ranges::any_of(kPointTypes,
                             [&](InferenceType type) { return point.HasInferenceType(static_cast<int32_t>(type)); });
}

}  // namespace tools
