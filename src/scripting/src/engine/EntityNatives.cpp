#include "engine/EntityNatives.h"

#include <js/Array.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Values.h"
#include "model/DrawingElement.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/Text.h"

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

// A slot number in [0, size): a fraction is dropped; NaN and anything outside give nullopt.
std::optional<size_t> ReadSlotNumber(const JS::Value& value, size_t size) {
  if (!value.isNumber()) return std::nullopt;
  const double number = std::trunc(value.toNumber());
  if (!(number >= 0) || number >= static_cast<double>(size)) return std::nullopt;
  return static_cast<size_t>(number);
}

[[noreturn]] void ThrowScript(int kind, std::string message) {
  throw ScriptException(kind, std::move(message));
}

// The slot the argument names; it may be free or belong to another document.
const ReferenceSlot<model::Entity>& ReadEntityRef(EngineState& engine, const JS::Value& value) {
  const auto number = ReadSlotNumber(value, engine.entities.Size());
  if (!number) ThrowScript(ScriptException::kTypeError, "Expected a Quarvel entity");
  return *engine.entities.Find(*number);
}

// The handle of an entity of the leased model, deleted or not.
model::Entity ReadEntityHandle(EngineState& engine, const JS::Value& value) {
  const auto& slot = ReadEntityRef(engine, value);
  const Lease& lease = CheckLease(engine);
  if (slot.model_key != lease.task.model.GetSerial()) {
    ThrowScript(ScriptException::kReferenceError, "Entity belongs to a document that is no longer open");
  }
  return slot.handle;
}

// As ReadEntityHandle, and the entity must still exist.
model::Entity ReadEntity(EngineState& engine, const JS::Value& value) {
  model::Entity entity = ReadEntityHandle(engine, value);
  if (!entity.IsValid()) ThrowScript(ScriptException::kReferenceError, "Entity has been deleted");
  return entity;
}

model::DrawingElement ReadDrawingElement(EngineState& engine, const JS::Value& value) {
  auto element = ReadEntity(engine, value).AsDrawingElement();
  if (!element) ThrowScript(ScriptException::kTypeError, "Expected a DrawingElement");
  return *element;
}

// The drawing context the argument names, live and of the leased model.
model::Entities ReadContext(EngineState& engine, const JS::Value& value) {
  if (!value.isNumber()) ThrowScript(ScriptException::kTypeError, "Expected a number");
  const auto number = ReadSlotNumber(value, engine.contexts.Size());
  if (!number) ThrowScript(ScriptException::kTypeError, "Unknown drawing context");
  const Lease& lease = CheckLease(engine);
  const auto& slot = *engine.contexts.Find(*number);
  if (slot.model_key != lease.task.model.GetSerial()) {
    ThrowScript(ScriptException::kReferenceError, "Drawing context belongs to a document that is no longer open");
  }
  if (!slot.handle.IsValid()) ThrowScript(ScriptException::kReferenceError, "Drawing context has expired");
  return slot.handle;
}

// A release or adoption number: a JavaScript number, else the TypeError; a negative, fractional or too large number
// is none, which the natives ignore.
std::optional<size_t> ReadTableNumber(const JS::Value& value, size_t size) {
  if (!value.isNumber()) ThrowScript(ScriptException::kTypeError, "Expected a number");
  const double number = value.toNumber();
  if (!(number >= 0) || number != std::trunc(number) || number >= static_cast<double>(size)) return std::nullopt;
  return static_cast<size_t>(number);
}

JS::Value MakeEntity(const Lease& lease, EngineState& engine, const model::Entity& entity) {
  const uint64_t serial = lease.task.model.GetSerial();
  return JS::NumberValue(static_cast<double>(engine.entities.Make(serial, entity.GetId().GetValue(), entity)));
}

template <typename Handle>
void AppendAll(std::vector<model::Entity>& into, const std::vector<Handle>& handles) {
  into.insert(into.end(), handles.begin(), handles.end());
}

}  // namespace

bool Kind(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto& slot = ReadEntityRef(engine, arguments.get(0));
  JSString* name = NewString(context, kKindNames[static_cast<size_t>(slot.handle.GetType())]);
  if (name == nullptr) return false;
  arguments.rval().setString(name);
  return true;
}

bool AdoptEntity(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  ReadEntityRef(engine, arguments.get(0));
  engine.entities.Adopt(static_cast<size_t>(std::trunc(arguments.get(0).toNumber())));
  return Kind(context, engine, arguments);
}

bool AdoptContext(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  if (const auto number = ReadTableNumber(arguments.get(0), engine.contexts.Size())) engine.contexts.Adopt(*number);
  arguments.rval().setUndefined();
  return true;
}

bool ReleaseEntity(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  if (const auto number = ReadTableNumber(arguments.get(0), engine.entities.Size())) engine.entities.Release(*number);
  arguments.rval().setUndefined();
  return true;
}

bool ReleaseContext(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  if (const auto number = ReadTableNumber(arguments.get(0), engine.contexts.Size())) engine.contexts.Release(*number);
  arguments.rval().setUndefined();
  return true;
}

bool EntityId(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  arguments.rval().setNumber(static_cast<double>(ReadEntityRef(engine, arguments.get(0)).handle.GetId().GetValue()));
  return true;
}

bool Valid(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  arguments.rval().setBoolean(ReadEntityHandle(engine, arguments.get(0)).IsValid());
  return true;
}

bool Deleted(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  arguments.rval().setBoolean(ReadEntityHandle(engine, arguments.get(0)).IsDeleted());
  return true;
}

bool Hidden(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  arguments.rval().setBoolean(ReadDrawingElement(engine, arguments.get(0)).IsHidden());
  return true;
}

bool SetHidden(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  return EditInOperation(engine, [&](const model::ModelOperation& operation) {
    const model::DrawingElement element = ReadDrawingElement(engine, arguments.get(0));
    if (!arguments.get(1).isBoolean()) ThrowScript(ScriptException::kTypeError, "Expected a boolean");
    const auto changed = element.SetHidden(operation, arguments.get(1).toBoolean());
    if (!changed) ThrowScript(ScriptException::kModelError, changed.error().message);
    arguments.rval().setUndefined();
    return true;
  });
}

bool RootContext(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  const model::Model& model = CheckLease(engine).task.model;
  const model::Entities root = model.GetRootEntities();
  arguments.rval().setNumber(static_cast<double>(engine.contexts.Make(model.GetSerial(), root.GetContext(), root)));
  return true;
}

bool ContextElements(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const model::Entities drawing_context = ReadContext(engine, arguments.get(0));
  std::vector<model::Entity> elements;
  AppendAll(elements, drawing_context.GetElements());
  AppendAll(elements, drawing_context.GetGuides());
  AppendAll(elements, drawing_context.GetTexts());
  AppendAll(elements, drawing_context.GetDimensions());
  AppendAll(elements, drawing_context.GetSectionPlanes());
  // Each list is ascending by id; the whole is too, so the snapshot reads in model order.
  std::ranges::sort(elements, {}, [](const model::Entity& entity) { return entity.GetId(); });
  JS::RootedObject list(context, JS::NewArrayObject(context, elements.size()));
  if (list == nullptr) return false;
  for (size_t index = 0; index < elements.size(); ++index) {
    JS::RootedValue reference(context, MakeEntity(*engine.lease, engine, elements[index]));
    if (!JS_DefineElement(context, list, static_cast<uint32_t>(index), reference, JSPROP_ENUMERATE)) return false;
  }
  arguments.rval().setObject(*list);
  return true;
}

}  // namespace scripting::detail
