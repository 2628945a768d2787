// The entity objects of scripts: made on first use, cached weakly by slot number and swept after each collection.
#include "engine/EntityWrappers.h"

#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/Object.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/CallFrame.h"
#include "engine/EntityNatives.h"
#include "model/EntityType.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Reserved slot 0 holds the slot number. The name is what every plain object reports.
constexpr JSClass kWrapperClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

// How many of the entity objects made last stay alive whatever the script keeps.
constexpr size_t kRecentWrappers = 1024;

void KeepRecent(JSContext* context, EngineState& engine, JSObject* wrapper) {
  if (engine.recent_wrappers == nullptr) {
    engine.recent_wrappers =
        std::make_unique<JS::PersistentRooted<JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>>>(context);
  }
  auto& recent = engine.recent_wrappers->get();
  if (recent.length() < kRecentWrappers) {
    RequireEngine(recent.append(wrapper));
    return;
  }
  recent[engine.next_recent] = wrapper;
  engine.next_recent = (engine.next_recent + 1) % kRecentWrappers;
}

bool IsWrapper(const JS::Value& value) {
  return value.isObject() && JS::GetClass(&value.toObject()) == &kWrapperClass;
}

// The object of each class the prelude names, by kind: keeps their prototypes in the order of model::EntityType.
Value SetEntityClasses(Call& call) {
  CallFrame& frame = call.GetFrame();
  JSContext* context = frame.Context();
  const JS::HandleValue classes_value = frame.Get(call.Arg(0));
  if (!classes_value.isObject()) throw ScriptException(ScriptException::kTypeError, "Expected the entity classes");
  JS::RootedObject classes(context, &classes_value.toObject());
  JS::RootedObject prototypes(context, JS::NewArrayObject(context, model::kEntityTypeCount));
  RequireEngine(prototypes != nullptr);
  JS::RootedValue made_class(context);
  JS::RootedValue prototype(context);
  for (size_t type = 0; type < model::kEntityTypeCount; ++type) {
    const std::string name(KindName(static_cast<model::EntityType>(type)));
    RequireEngine(JS_GetProperty(context, classes, name.c_str(), &made_class));
    if (!made_class.isObject()) throw ScriptException(ScriptException::kTypeError, "Missing entity class " + name);
    JS::RootedObject class_object(context, &made_class.toObject());
    RequireEngine(JS_GetProperty(context, class_object, "prototype", &prototype));
    RequireEngine(JS_SetElement(context, prototypes, static_cast<uint32_t>(type), prototype));
  }
  frame.Engine().entity_prototypes = std::make_unique<JS::PersistentRootedObject>(context, prototypes);
  return {};
}

// The live object of the slot, else a new one, which adopts the slot.
Value WrapEntity(Call& call) {
  CallFrame& frame = call.GetFrame();
  JSContext* context = frame.Context();
  EngineState& engine = frame.Engine();
  const EntitySlot& slot = call.GetEntityRef(0);
  const auto number = static_cast<size_t>(std::trunc(call.GetNumber(0)));
  if (engine.entity_wrappers.size() <= number) engine.entity_wrappers.resize(number + 1);
  JS::RootedObject wrapper(context, engine.entity_wrappers[number]);
  if (wrapper == nullptr) {
    if (engine.entity_prototypes == nullptr) throw ScriptException(ScriptException::kTypeError, "No entity classes");
    JS::RootedObject prototypes(context, *engine.entity_prototypes);
    JS::RootedValue prototype(context);
    RequireEngine(JS_GetElement(context, prototypes, static_cast<uint32_t>(slot.handle.GetType()), &prototype));
    JS::RootedObject prototype_object(context, prototype.isObject() ? &prototype.toObject() : nullptr);
    wrapper = JS_NewObjectWithGivenProto(context, &kWrapperClass, prototype_object);
    RequireEngine(wrapper != nullptr);
    JS::SetReservedSlot(wrapper, 0, JS::NumberValue(static_cast<double>(number)));
    engine.entity_wrappers[number] = wrapper;
    engine.binding.entities.Adopt(number);
    KeepRecent(context, engine, wrapper);
  }
  JS::RootedValue made(context, JS::ObjectValue(*wrapper));
  return frame.Keep(made);
}

Value EntityNumber(Call& call) {
  CallFrame& frame = call.GetFrame();
  const JS::HandleValue value = frame.Get(call.Arg(0));
  if (!IsWrapper(value)) return {};
  JS::RootedValue number(frame.Context(), EntityNumberOf(value));
  return frame.Keep(number);
}

constexpr auto kKeepsNothing = NativeMemory::kKeepsNothing;
constexpr std::array kWrapperNatives = {
    NativeEntry{"setEntityClasses", SetEntityClasses, kKeepsNothing},
    NativeEntry{"wrapEntity", WrapEntity, kKeepsNothing},
    NativeEntry{"entityNumber", EntityNumber, kKeepsNothing},
};

}  // namespace

JS::Value EntityNumberOf(const JS::Value& value) {
  return IsWrapper(value) ? JS::GetReservedSlot(&value.toObject(), 0) : value;
}

void SweepEntityWrappers(JSTracer* tracer, EngineState& engine) {
  for (size_t number = 0; number < engine.entity_wrappers.size(); ++number) {
    JS::Heap<JSObject*>& wrapper = engine.entity_wrappers[number];
    if (wrapper.unbarrieredGet() == nullptr) continue;
    if (!JS_UpdateWeakPointerAfterGC(tracer, &wrapper)) engine.binding.entities.Disown(number);
  }
}

std::span<const NativeEntry> GetWrapperNatives() {
  return kWrapperNatives;
}

}  // namespace scripting::detail
