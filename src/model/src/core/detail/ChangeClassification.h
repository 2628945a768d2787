// What kind of change a record underwent and where: the categories a finished writer scope notes.
#pragma once

#include <cstdint>
#include <optional>

#include "core/detail/ContextContents.h"
#include "core/detail/EntityRecord.h"
#include "model/ChangeCategory.h"

namespace model::detail {

class ModelState;

struct ChangeClassification {
  ChangeCategory categories = ChangeCategory::kNone;
  std::optional<uint64_t> context;
};

// The categories and context of a changed record; `before` is absent for a record created in the scope.
ChangeClassification ClassifyChange(const ModelState& state, EntityId id, const std::optional<EntityRecord>& before,
                                    const EntityRecord& current);

// Field-by-field equality of two payloads holding the same alternative. Doubles compare with ==, so a NaN equals
// nothing; shared plugin data compare by content, an empty map equal to none.
bool PayloadsEqual(const EntityPayload& a, const EntityPayload& b);

// The categories a membership change in `list` notes; list 0 goes by the entity's type.
ChangeCategory MembershipCategories(ListNumber list, EntityType type);

}  // namespace model::detail
