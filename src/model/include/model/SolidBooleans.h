// Booleans of closed solids: groups and component instances of one drawing context whose definitions hold only
// faces and edges forming closed shells. Each runs inside the model's active operation and either completes or
// changes nothing; results are new groups at the identity in the same context.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model {

enum class SolidBooleanMode : int32_t {
  kUnion = 0,
  kSubtract = 1,  // the first operand minus the second
  kIntersect = 2,
};

// Unites the solids, starting from the one with the largest bounding box, into one new group and erases them.
[[nodiscard]] std::expected<Group, ModelError> UnionSolids(const Entities& context, const ModelOperation& operation,
                                                           std::span<const DrawingElement> solids);

// The first minus the second (kSubtract) or what both share (kIntersect) as a new group; both operands are
// erased. "the result would be empty" when nothing is left.
[[nodiscard]] std::expected<Group, ModelError> IntersectOrSubtractSolids(const Entities& context,
                                                                         const ModelOperation& operation,
                                                                         const DrawingElement& first,
                                                                         const DrawingElement& second,
                                                                         SolidBooleanMode mode);

// The target minus the cutter, which stays; the target is erased. No group when nothing of the target is left.
[[nodiscard]] std::expected<std::optional<Group>, ModelError> TrimSolids(const Entities& context,
                                                                         const ModelOperation& operation,
                                                                         const DrawingElement& target,
                                                                         const DrawingElement& cutter);

// What lies only in the first, in both, and only in the second, in that order, leaving out empty parts; both are
// erased. Refused when the solids share nothing.
[[nodiscard]] std::expected<std::vector<Group>, ModelError> SplitSolids(const Entities& context,
                                                                        const ModelOperation& operation,
                                                                        const DrawingElement& first,
                                                                        const DrawingElement& second);

// The union of the solids without its inner faces and hollows; the inputs are erased.
[[nodiscard]] std::expected<Group, ModelError> OuterShell(const Entities& context, const ModelOperation& operation,
                                                          std::span<const DrawingElement> solids);

// Changes the target's own definition by the modifier, which stays. A group target shared with copies is made
// unique first; a component instance target changes every instance of its definition.
[[nodiscard]] std::expected<void, ModelError> ModifySolid(const Entities& context, const ModelOperation& operation,
                                                          const DrawingElement& target, const DrawingElement& modifier,
                                                          SolidBooleanMode mode);

}  // namespace model
