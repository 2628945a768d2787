#include "tools/ToolCommit.h"

namespace tools {

std::expected<model::ModelChangeSet, model::ModelError> CommitToolOperation(model::ModelOperation& operation,
                                                                            bool amend, uint64_t revision) {
  return amend ? operation.CommitAmending(revision) : operation.Commit();
}

}  // namespace tools
