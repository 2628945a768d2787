// How a tool ends its model operation: as a new undo step, or folded into its own previous step.
#pragma once

#include <cstdint>
#include <expected>

#include "model/ModelChangeSet.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"
#include "tools/ToolResult.h"

namespace tools {

// With `amend`, the edit joins the newest history entry, which must still be the one the model had at `revision`
// (the tool's stamp revision right after its previous commit); one undo then reverts both.
[[nodiscard]] std::expected<model::ModelChangeSet, model::ModelError> CommitToolOperation(
    model::ModelOperation& operation, bool amend, uint64_t revision);

// Consumed with the committed change, or aborted without history when nothing changed.
ToolResult CommitIfChanged(model::ModelOperation& operation);

}  // namespace tools
