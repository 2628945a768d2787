// The natives that erase, transform and copy a context's elements.
#include "engine/EraseCopyNatives.h"

#include <expected>
#include <vector>

#include "engine/KernelResult.h"
#include "scripting/ReadDrawingElements.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Rebuilds each untyped handle as an Edge from its state and id once its type has been checked.
// The first entity of another type throws, and since both callers read the whole list before they
// call the kernel, nothing has been erased by then. An empty list gives an empty vector.
std::vector<model::Edge> ReadEdges(const Call& call, size_t index) {
  std::vector<model::Edge> edges;
  for (const model::Entity& entity : call.GetEntityList(index)) {
    if (entity.GetType() != model::EntityType::kEdge) {
      throw ScriptException(ScriptException::kTypeError, "eraseEdges requires Edge values");
    }
    edges.emplace_back(entity.GetState(), entity.GetId());
  }
  return edges;
}

}  // namespace

Value Erase(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const model::Entity entity = call.GetEntityHandle(1);
    // The handle is tested before the kernel sees it, so an entity that is already gone gives the
    // script a ReferenceError.
    if (!entity.IsValid()) throw ScriptException(ScriptException::kReferenceError, "Entity has been deleted");
    Unwrap(context.EraseEntity(operation, entity));
    return Value();
  });
}

Value EraseEdges(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<model::Edge> edges = ReadEdges(call, 1);
    Unwrap(call.GetContext(0).EraseEdges(operation, edges));
    return Value();
  });
}

// The kernel undoes a refused erase inside its own writer scope, so the script's operation stays intact.
Value TryEraseEdges(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<model::Edge> edges = ReadEdges(call, 1);
    // Only the kernel's refusal becomes false. A wrong context or a list holding something other
    // than edges still throws, because the arguments are read before there is a result to test.
    return call.MakeBoolean(call.GetContext(0).EraseEdges(operation, edges).has_value());
  });
}

Value TransformEntities(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const cgmath::Affine3<double> transformation = call.GetTransformation(1);
    const std::vector<model::DrawingElement> elements = ReadDrawingElements(call, 2);
    // An empty list answers false without calling the kernel. The context and the transformation
    // have been read by now, so a bad one throws even when there is nothing to move.
    if (elements.empty()) return call.MakeBoolean(false);
    Unwrap(context.TransformEntities(operation, elements, transformation));
    return call.MakeBoolean(true);
  });
}

Value CopyEntities(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const cgmath::Affine3<double> transformation = call.GetTransformation(1);
    const std::vector<model::DrawingElement> elements = ReadDrawingElements(call, 2);
    // Unlike TransformEntities there is no early answer for an empty list: it goes to the kernel
    // too, and the script gets a list of whatever copies come back.
    const std::vector<model::DrawingElement> copies = Unwrap(context.CopyEntities(operation, elements, transformation));
    return call.MakeEntityList(std::span<const model::DrawingElement>(copies));
  });
}

}  // namespace scripting::detail
