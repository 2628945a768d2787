// The natives that adopt and release entity references and read kinds, ids, state, hiding, layers and contents.
#include "engine/EntityNatives.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/CallFrame.h"
#include "engine/KernelResult.h"
#include "model/DrawingElement.h"
#include "model/ForEachElement.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// In the order of model::EntityType; they name the prelude's entity classes.
constexpr std::array<std::string_view, model::kEntityTypeCount> kKindNames = {"Vertex",
                                                                              "Edge",
                                                                              "Curve",
                                                                              "ArcCurve",
                                                                              "Loop",
                                                                              "EdgeUse",
                                                                              "Face",
                                                                              "ComponentDefinition",
                                                                              "ComponentInstance",
                                                                              "Group",
                                                                              "Material",
                                                                              "Guide",
                                                                              "Text",
                                                                              "LinearDimension",
                                                                              "Layer",
                                                                              "SectionPlane"};

// A release or adoption number: a JavaScript number, else the TypeError; a negative, fractional or too large number
// is none, which the natives ignore.
std::optional<size_t> GetTableNumber(const Call& call, size_t size) {
  const double number = call.GetNumber(0);
  if (!(number >= 0) || number != std::trunc(number) || number >= static_cast<double>(size)) return std::nullopt;
  return static_cast<size_t>(number);
}

template <typename Handle>
void AppendNumbers(Call& call, std::vector<double>& into, const std::vector<Handle>& handles) {
  into.reserve(into.size() + handles.size());
  call.GetState().entities.Reserve(handles.size());
  for (const model::Entity& handle : handles) into.push_back(static_cast<double>(call.EntityNumber(handle)));
}

}  // namespace

std::string_view KindName(model::EntityType type) {
  return kKindNames[static_cast<size_t>(type)];
}

Value Kind(Call& call) {
  const EntitySlot& slot = call.GetEntityRef(0);
  return call.MakeString(KindName(slot.handle.GetType()));
}

Value AdoptEntity(Call& call) {
  call.GetEntityRef(0);
  call.GetState().entities.Adopt(static_cast<size_t>(std::trunc(call.GetNumber(0))));
  return Kind(call);
}

Value AdoptContext(Call& call) {
  BindingState& state = call.GetState();
  if (const auto number = GetTableNumber(call, state.contexts.Size())) state.contexts.Adopt(*number);
  return {};
}

Value ReleaseEntity(Call& call) {
  BindingState& state = call.GetState();
  if (const auto number = GetTableNumber(call, state.entities.Size())) state.ReleaseEntitySlot(*number);
  return {};
}

Value ReleaseContext(Call& call) {
  BindingState& state = call.GetState();
  if (const auto number = GetTableNumber(call, state.contexts.Size())) state.ReleaseContextSlot(*number);
  return {};
}

Value EntityId(Call& call) {
  return call.MakeNumber(static_cast<double>(call.GetEntityRef(0).handle.GetId().GetValue()));
}

Value Valid(Call& call) {
  return call.MakeBoolean(call.GetEntityHandle(0).IsValid());
}

Value Deleted(Call& call) {
  return call.MakeBoolean(call.GetEntityHandle(0).IsDeleted());
}

Value Hidden(Call& call) {
  return call.MakeBoolean(call.GetDrawingElement().IsHidden());
}

Value SetHidden(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::DrawingElement element = call.GetDrawingElement();
    Unwrap(element.SetHidden(operation, call.GetBoolean(1)));
    return Value();
  });
}

Value Layer(Call& call) {
  return call.MakeOptionalEntity(call.GetDrawingElement().GetLayer());
}

Value SetLayer(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::DrawingElement element = call.GetDrawingElement();
    const std::optional<model::Layer> layer =
        call.IsNull(1) ? std::nullopt : std::optional<model::Layer>(call.GetLayer(1));
    Unwrap(element.SetLayer(operation, layer));
    return Value();
  });
}

Value RootContext(Call& call) {
  return call.MakeContext(call.CheckLease().task.model.GetRootEntities());
}

Value ContextElements(Call& call) {
  const model::Entities drawing_context = call.GetContext(0);
  const model::Model& model = call.CheckLease().task.model;
  ElementListCache& cache = call.GetFrame().Engine().element_list;
  const ElementListSource source{.model_serial = model.GetSerial(),
                                 .context = drawing_context.GetContext(),
                                 .edit_stamp = model.GetEditStamp(),
                                 .slot_releases = call.GetState().slot_releases};
  if (cache.list != nullptr && cache.source == source) return call.GetFrame().Keep(*cache.list);
  // Each list goes straight to its numbers, and the elements, the long list, are visited without a copy: gathering
  // every handle into one list first would touch as much fresh memory again as a large context's elements take.
  std::vector<double> numbers;
  const size_t elements = model::CountElementsAtMost(drawing_context);
  numbers.reserve(elements);
  call.GetState().entities.Reserve(elements);
  model::ForEachElement(drawing_context, [&](const model::DrawingElement& element) {
    numbers.push_back(static_cast<double>(call.EntityNumber(element)));
  });
  AppendNumbers(call, numbers, drawing_context.GetGuides());
  AppendNumbers(call, numbers, drawing_context.GetTexts());
  AppendNumbers(call, numbers, drawing_context.GetDimensions());
  AppendNumbers(call, numbers, drawing_context.GetSectionPlanes());
  const Value list = call.MakeNumbers(numbers);
  // The same array answers every call until the model changes, and a script can reach it through a method it
  // replaced on Array.prototype: frozen, nothing it does can change what the next call reads.
  JS::RootedObject array(call.GetFrame().Context(), &call.GetFrame().Get(list).toObject());
  RequireEngine(JS_FreezeObject(call.GetFrame().Context(), array));
  cache.source = source;
  cache.list = std::make_unique<JS::PersistentRootedValue>(call.GetFrame().Context(), call.GetFrame().Get(list));
  return list;
}

}  // namespace scripting::detail
