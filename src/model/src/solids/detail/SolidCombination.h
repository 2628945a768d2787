// The steps the solid booleans share: locking the operation, combining solids into a new group, and
// uniting any number of solids.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"
#include "model/SolidBooleans.h"

namespace model::detail {

class ModelState;

// The locked state of a solid operation on `context`: code 4 without the active operation, code 0 "drawing context
// is invalid" for a context that is not live. The caller opens one scope on it and finishes it only on success.
[[nodiscard]] std::expected<std::shared_ptr<ModelState>, ModelError> BeginSolidOperation(
    const Entities& context, const ModelOperation& operation);

// Evaluates one or two solids of `context`, or any number of distinct ones for a union, into a new group with the
// mode; no group when the result is empty (the group then leaves no trace). Expects BeginSolidOperation's state.
[[nodiscard]] std::expected<std::optional<Group>, ModelError> CombineSolids(const Entities& context,
                                                                            const std::shared_ptr<ModelState>& state,
                                                                            const ModelOperation& operation,
                                                                            std::span<const DrawingElement> solids,
                                                                            SolidBooleanMode mode);

// Erases the previous result of a union once the next one has replaced it.
using EraseReplacedResult = std::function<std::expected<void, ModelError>(const Group& replaced)>;

// Unites the solids into a new group, largest bounding box first, and leaves the inputs in place: all in one
// evaluation, or when that fails (unless stopped), one at a time. There an attempt to add one more solid stands only
// when both its union and the erasure of the previous result (by `erase`, the context's EraseElements when empty)
// succeed; when no remaining solid can be added, the last attempt's error is returned.
[[nodiscard]] std::expected<Group, ModelError> UniteSolids(const Entities& context,
                                                           const std::shared_ptr<ModelState>& state,
                                                           const ModelOperation& operation,
                                                           std::span<const DrawingElement> solids,
                                                           const EraseReplacedResult& erase = {});

}  // namespace model::detail
