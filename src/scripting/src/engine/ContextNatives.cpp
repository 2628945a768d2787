// The natives that give the context the user is editing and list a context's vertices.
#include "engine/ContextNatives.h"

#include <vector>

#include "application/document/DocumentTask.h"
#include "model/Model.h"

namespace scripting::detail {

// A path that ends in a leaf points into the context that holds the leaf; one an edit has broken (its group
// erased, say) leaves the root as the context the user works in.
Value ActiveContext(Call& call) {
  const document::DocumentTask& task = call.CheckLease().task;
  const model::InstancePath& path = task.context.path;
  if (!path.IsValid()) return call.MakeContext(task.model.GetRootEntities());
  return call.MakeContext(path.HasLeaf() ? path.GetParent()->GetEntities() : path.GetEntities());
}

Value ContextVertices(Call& call) {
  const std::vector<model::Vertex> vertices = call.GetContext(0).GetVertices();
  return call.MakeEntityList(std::span<const model::Vertex>(vertices));
}

}  // namespace scripting::detail
