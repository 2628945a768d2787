// A paste of an entity snapshot whose caller may take over the record checks of what it writes.
#pragma once

#include <expected>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model::detail {

enum class PasteChecks {
  kTouchedContexts,  // every context the paste wrote is checked whole before it returns, as Entities::PasteEntities
  // The destination's records are left unchecked: the caller checks the destination whole before its own scope
  // finishes, so that pasting many snapshots into one context does not check the growing context each time.
  kByCaller,
};

// Entities::PasteEntities into `destination` with the given checks; definitions it copies in are checked either way.
[[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> PasteSnapshot(
    const Entities& destination, const ModelOperation& operation, const EntitySnapshot& snapshot,
    const cgmath::Affine3<double>& transformation, PasteChecks checks, PasteUse use = PasteUse::kRepeatable);

}  // namespace model::detail
