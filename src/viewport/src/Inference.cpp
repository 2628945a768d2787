// The tables of inference kinds: labels, snapping, snap classes and payload types.
#include "detail/Inference.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace viewport::detail {

namespace {

// Index 0 is no kind.
constexpr std::array<std::string_view, 36> kInferenceLabels = {
    "",
    "Origin",
    "Component Origin Point",
    "Endpoint",
    "Intersection",
    "Midpoint",
    "Arc Midpoint",
    "On Edge",
    "On Face",
    "Center",
    "Guide Point",
    "On Line",
    "On Section",
    "Intersection with Hidden Section",
    "On Red Axis",
    "On Green Axis",
    "On Blue Axis",
    "From Point",
    "Through Point",
    "Parallel",
    "Extend Edge",
    "Perpendicular",
    "Perpendicular to Edge",
    "Perpendicular to Face",
    "Tangent at Vertex",
    "Square",
    "Golden Section",
    "Half Circle",
    "Quarter Circle",
    "Three-Quarter Circle",
    "Arc Side and Center",
    "Circle/Polygon Center",
    "",
    "Equal Corner Distance",
    "Tangent to Both Edges",
    "Snap",
};

// Bits 1, 3, 4, 5, 7, 8, 10, 12, 21 and 35.
constexpr uint64_t kSnapsToGeometryMask = 0x8002015BAull;

// Kind 1 first.
constexpr std::array<int32_t, 35> kSnapClasses = {
    0, 0, 0, 0, 0, 0, 1, 2, 0, 0,  // 1 to 10
    1, 1, 0, 1, 1, 1, 1, 1, 1, 1,  // 11 to 20
    0, 1, 1, 1, 1, 1, 1, 1, 1, 0,  // 21 to 30
    0, 2, 0, 1, 1,                 // 31 to 35
};

// One past the highest class in the table, so an unknown kind stays distinct from every listed
// one.
constexpr int32_t kNoInferenceClass = 3;

// Guards the table lookups below, which would read out of range for any other number.
bool IsKnownKind(InferenceType kind) {
  const auto number = static_cast<int32_t>(kind);
  return number >= 1 && number <= 35;
}

// The alternative of InferencePayload that a kind carries.
size_t PayloadIndexOf(InferenceType kind) {
  // The numbers are positions in the InferencePayload variant, so reordering its alternatives
  // means changing them here. A kind that is not listed carries the first alternative, index 0.
  switch (kind) {
    case InferenceType::Origin:
    case InferenceType::Free:
      return 1;
    case InferenceType::Endpoint:
      return 2;
    case InferenceType::Intersection:
    case InferenceType::Midpoint:
    case InferenceType::OnEdge:
      return 3;
    case InferenceType::OnFace:
      return 4;
    case InferenceType::OnLine:
    case InferenceType::OnSection:
    case InferenceType::OnRedAxis:
    case InferenceType::OnGreenAxis:
    case InferenceType::OnBlueAxis:
    case InferenceType::PerpendicularToEdge:
      return 5;
    case InferenceType::Perpendicular:
      return 6;
    case InferenceType::FromPoint:
      return 7;
    case InferenceType::Snap:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

// The table follows the order of the alternatives in FromPointSource, and the two must change
// together. The marker code pairs this kind with the same payload, so a mismatch would abort in
// the Inference constructor.
InferenceType SourceKind(const FromPointSource& source) {
  constexpr InferenceType kSourceKinds[] = {InferenceType::Origin, InferenceType::Endpoint, InferenceType::Midpoint,
                                            InferenceType::Intersection};
  return kSourceKinds[source.index()];
}

// Enforces that kind and payload belong together, which lets readers pick the payload type from
// the kind alone. A mismatch ends the program. The check reads the members, since the `payload`
// argument has already been moved from.
Inference::Inference(InferenceType kind, InferencePayload payload) : kind_(kind), payload_(std::move(payload)) {
  if (payload_.index() != PayloadIndexOf(kind_)) [[unlikely]] {
    std::fprintf(stderr, "inference of kind %d made with payload alternative %zu\n", static_cast<int>(kind_),
                 payload_.index());
    std::abort();
  }
}

// A number outside 1 to 35 yields an empty view. The table has an entry for 0, so the kind indexes
// it directly.
std::string_view InferenceLabel(InferenceType kind) {
  return IsKnownKind(kind) ? kInferenceLabels[static_cast<size_t>(kind)] : std::string_view{};
}

// Reads the bit numbered like the kind: 5 is set, 6 is not. The unsigned cast turns a negative
// number into a large one, and the bound keeps the shift below 64.
bool SnapsToGeometry(InferenceType kind) {
  const auto number = static_cast<uint32_t>(kind);
  return number < 36 && ((kSnapsToGeometryMask >> number) & 1) != 0;
}

// The table starts at kind 1, hence the minus one: kind 8 reads entry 7 and gets class 2, while 36
// gets kNoInferenceClass.
int32_t SnapClassOf(InferenceType kind) {
  return IsKnownKind(kind) ? kSnapClasses[static_cast<size_t>(kind) - 1] : kNoInferenceClass;
}

}  // namespace viewport::detail
