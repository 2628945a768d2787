// Committing a tool's operation as a new undo step or folded into its previous one.
#include "tools/ToolCommit.h"

#include <utility>

namespace tools {

std::expected<model::ModelChangeSet, model::ModelError> CommitToolOperation(model::ModelOperation& operation,
                                                                            bool amend, uint64_t revision) {
  return amend ? operation.CommitAmending(revision) : operation.Commit();
}

ToolResult CommitIfChanged(model::ModelOperation& operation) {
  if (!operation.HasChanges()) {
    operation.Abort();
    return Consumed();
  }
  auto committed = operation.Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  return ToolEffect(true, std::move(*committed));
}

}  // namespace tools
