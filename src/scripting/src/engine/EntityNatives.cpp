#include "engine/EntityNatives.h"

#include <js/Array.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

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

// The slot the argument names (it may belong to another document), or null with the TypeError pending.
const ReferenceSlot<model::Entity>* ReadEntityRef(JSContext* context, EngineState& engine, const JS::Value& value) {
  const auto number = ReadSlotNumber(value, engine.entities.Size());
  if (!number) {
    ThrowError(context, JSProto_TypeError, "Expected a Quarvel entity");
    return nullptr;
  }
  return engine.entities.Find(*number);
}

// The handle of an entity of the leased model, deleted or not; null with the error pending otherwise.
std::optional<model::Entity> ReadEntityHandle(JSContext* context, EngineState& engine, const JS::Value& value) {
  const auto* slot = ReadEntityRef(context, engine, value);
  if (slot == nullptr) return std::nullopt;
  const Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return std::nullopt;
  if (slot->model_key != lease->task.model.GetSerial()) {
    ThrowError(context, JSProto_ReferenceError, "Entity belongs to a document that is no longer open");
    return std::nullopt;
  }
  return slot->handle;
}

// As ReadEntityHandle, and the entity must still exist.
std::optional<model::Entity> ReadEntity(JSContext* context, EngineState& engine, const JS::Value& value) {
  auto entity = ReadEntityHandle(context, engine, value);
  if (entity && !entity->IsValid()) {
    ThrowError(context, JSProto_ReferenceError, "Entity has been deleted");
    return std::nullopt;
  }
  return entity;
}

std::optional<model::DrawingElement> ReadDrawingElement(JSContext* context, EngineState& engine,
                                                        const JS::Value& value) {
  const auto entity = ReadEntity(context, engine, value);
  if (!entity) return std::nullopt;
  auto element = entity->AsDrawingElement();
  if (!element) ThrowError(context, JSProto_TypeError, "Expected a DrawingElement");
  return element;
}

// The drawing context the argument names, live and of the leased model; null with the error pending otherwise.
std::optional<model::Entities> ReadContext(JSContext* context, EngineState& engine, const JS::Value& value) {
  if (!value.isNumber()) {
    ThrowError(context, JSProto_TypeError, "Expected a number");
    return std::nullopt;
  }
  const auto number = ReadSlotNumber(value, engine.contexts.Size());
  if (!number) {
    ThrowError(context, JSProto_TypeError, "Unknown drawing context");
    return std::nullopt;
  }
  const Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return std::nullopt;
  const auto* slot = engine.contexts.Find(*number);
  if (slot->model_key != lease->task.model.GetSerial()) {
    ThrowError(context, JSProto_ReferenceError, "Drawing context belongs to a document that is no longer open");
    return std::nullopt;
  }
  if (!slot->handle.IsValid()) {
    ThrowError(context, JSProto_ReferenceError, "Drawing context has expired");
    return std::nullopt;
  }
  return slot->handle;
}

// A release or adoption number: a JavaScript number, else the TypeError pending; a negative, fractional or
// too large number is none, which the natives ignore.
std::optional<std::optional<size_t>> ReadTableNumber(JSContext* context, const JS::Value& value, size_t size) {
  if (!value.isNumber()) {
    ThrowError(context, JSProto_TypeError, "Expected a number");
    return std::nullopt;
  }
  const double number = value.toNumber();
  if (!(number >= 0) || number != std::trunc(number) || number >= static_cast<double>(size)) {
    return std::make_optional(std::optional<size_t>());
  }
  return std::make_optional(std::optional<size_t>(static_cast<size_t>(number)));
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
  const auto* slot = ReadEntityRef(context, engine, arguments.get(0));
  if (slot == nullptr) return false;
  JSString* name = NewString(context, kKindNames[static_cast<size_t>(slot->handle.GetType())]);
  if (name == nullptr) return false;
  arguments.rval().setString(name);
  return true;
}

bool AdoptEntity(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto* slot = ReadEntityRef(context, engine, arguments.get(0));
  if (slot == nullptr) return false;
  engine.entities.Adopt(static_cast<size_t>(std::trunc(arguments.get(0).toNumber())));
  return Kind(context, engine, arguments);
}

bool AdoptContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto number = ReadTableNumber(context, arguments.get(0), engine.contexts.Size());
  if (!number) return false;
  if (*number) engine.contexts.Adopt(**number);
  arguments.rval().setUndefined();
  return true;
}

bool ReleaseEntity(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto number = ReadTableNumber(context, arguments.get(0), engine.entities.Size());
  if (!number) return false;
  if (*number) engine.entities.Release(**number);
  arguments.rval().setUndefined();
  return true;
}

bool ReleaseContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto number = ReadTableNumber(context, arguments.get(0), engine.contexts.Size());
  if (!number) return false;
  if (*number) engine.contexts.Release(**number);
  arguments.rval().setUndefined();
  return true;
}

bool EntityId(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto* slot = ReadEntityRef(context, engine, arguments.get(0));
  if (slot == nullptr) return false;
  arguments.rval().setNumber(static_cast<double>(slot->handle.GetId().GetValue()));
  return true;
}

bool Valid(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto entity = ReadEntityHandle(context, engine, arguments.get(0));
  if (!entity) return false;
  arguments.rval().setBoolean(entity->IsValid());
  return true;
}

bool Deleted(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto entity = ReadEntityHandle(context, engine, arguments.get(0));
  if (!entity) return false;
  arguments.rval().setBoolean(entity->IsDeleted());
  return true;
}

bool Hidden(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto element = ReadDrawingElement(context, engine, arguments.get(0));
  if (!element) return false;
  arguments.rval().setBoolean(element->IsHidden());
  return true;
}

bool SetHidden(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const model::ModelOperation* operation = CheckOperation(context, engine);
  if (operation == nullptr) return false;
  // From here on every failure rolls the script's operation back.
  Lease& lease = *engine.lease;
  const auto element = ReadDrawingElement(context, engine, arguments.get(0));
  if (!element) {
    FailOperation(lease);
    return false;
  }
  if (!arguments.get(1).isBoolean()) {
    FailOperation(lease);
    ThrowError(context, JSProto_TypeError, "Expected a boolean");
    return false;
  }
  const auto changed = element->SetHidden(*operation, arguments.get(1).toBoolean());
  if (!changed) {
    FailOperation(lease);
    ThrowModelError(context, engine, changed.error().message);
    return false;
  }
  arguments.rval().setUndefined();
  return true;
}

bool RootContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return false;
  const model::Model& model = lease->task.model;
  const model::Entities root = model.GetRootEntities();
  arguments.rval().setNumber(static_cast<double>(engine.contexts.Make(model.GetSerial(), root.GetContext(), root)));
  return true;
}

bool ContextElements(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  const auto drawing_context = ReadContext(context, engine, arguments.get(0));
  if (!drawing_context) return false;
  std::vector<model::Entity> elements;
  AppendAll(elements, drawing_context->GetElements());
  AppendAll(elements, drawing_context->GetGuides());
  AppendAll(elements, drawing_context->GetTexts());
  AppendAll(elements, drawing_context->GetDimensions());
  AppendAll(elements, drawing_context->GetSectionPlanes());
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
