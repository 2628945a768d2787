// The natives that read and change the document's selection, and list definitions, materials and layers.
#include "engine/SelectionNatives.h"

#include <vector>

#include "engine/KernelResult.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Argument 0 as a live drawing element that lies directly in the context being edited: only those can be selected.
model::DrawingElement GetSelectableElement(const Call& call) {
  const model::DrawingElement element = call.GetDrawingElement();
  const Lease& lease = call.CheckLease();
  if (!lease.task.context.path.GetEntities().Contains(element)) {
    throw ScriptException(ScriptException::kRangeError, "Entity is outside the active editing context");
  }
  return element;
}

}  // namespace

Value SelectionElements(Call& call) {
  Lease& lease = call.CheckLease();
  tools::Selection& selection = lease.task.selection;
  if (!call.IsReadOnly()) {
    selection.Prune();
    return call.MakeEntityList(std::span<const model::DrawingElement>(selection.GetElements()));
  }
  // A run that may only read leaves the selection as it is and just leaves out what no longer exists.
  std::vector<model::DrawingElement> live;
  for (const model::DrawingElement& element : selection.GetElements()) {
    if (element.IsValid()) live.push_back(element);
  }
  return call.MakeEntityList(std::span<const model::DrawingElement>(live));
}

Value SelectionHas(Call& call) {
  call.CheckLease();
  const model::DrawingElement element = GetSelectableElement(call);
  return call.MakeBoolean(call.CheckLease().task.selection.Contains(element));
}

Value SelectionAdd(Call& call) {
  call.CheckWriteAccess();
  const model::DrawingElement element = GetSelectableElement(call);
  return call.MakeBoolean(Unwrap(call.CheckLease().task.selection.Add(element)));
}

Value SelectionRemove(Call& call) {
  call.CheckWriteAccess();
  const model::DrawingElement element = GetSelectableElement(call);
  return call.MakeBoolean(call.CheckLease().task.selection.Remove(element));
}

Value SelectionClear(Call& call) {
  call.CheckWriteAccess();
  call.CheckLease().task.selection.Clear();
  return {};
}

Value Definitions(Call& call) {
  const auto definitions = call.CheckLease().task.model.GetDefinitions();
  return call.MakeEntityList(std::span(definitions));
}

Value Materials(Call& call) {
  const auto materials = call.CheckLease().task.model.GetMaterials();
  return call.MakeEntityList(std::span(materials));
}

Value Layers(Call& call) {
  const auto layers = call.CheckLease().task.model.GetLayers();
  return call.MakeEntityList(std::span(layers));
}

}  // namespace scripting::detail
