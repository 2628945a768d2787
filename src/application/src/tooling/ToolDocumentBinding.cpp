// Whether the tools may work on the open document's editing context.
#include "application/tooling/ToolDocumentBinding.h"

#include <optional>

namespace application {

bool BindsToolDocument(const model::Model& model, const tools::Selection& selection, const model::InstancePath& path) {
  if (!path.IsValid() || path.HasLeaf() || path != selection.GetContext()) return false;
  const auto root = model::InstancePath::Root(model);
  if (!root) return false;
  std::optional<model::InstancePath> step = path;
  while (!step->IsRoot()) {
    step = step->GetParent();
    if (!step) return false;
  }
  return *step == *root;
}

}  // namespace application
