// The entity objects of scripts: made on first use, cached weakly by slot number and swept after each collection.
#include "engine/EntityWrappers.h"

#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/Object.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "detail/StopPoint.h"
#include "engine/CallFrame.h"
#include "engine/EntityNatives.h"
#include "model/EntityType.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Any finalizer keeps the engine from making an object in the nursery. Wrappers start out tenured: the weak cache's
// barrier would otherwise log each new one for the next minor collection, which fills that log every few thousand
// wrappers, and the collection then tenures every wrapper logged, the dead ones of a long walk too.
void FinalizeNothing(JS::GCContext* /*context*/, JSObject* /*wrapper*/) {}
constexpr JSClassOps kWrapperOps = {.finalize = FinalizeNothing};

// Reserved slot 0 holds the slot number. The name is what every plain object reports.
constexpr JSClass kWrapperClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_BACKGROUND_FINALIZE, &kWrapperOps};

// How many of the entity objects made last stay alive whatever the script keeps.
constexpr size_t kRecentWrappers = 1024;

void KeepRecent(EngineState& engine, JSObject* wrapper) {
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
  auto prototypes = std::make_unique<PersistentObjects>(context);
  JS::RootedValue made_class(context);
  JS::RootedValue prototype(context);
  for (size_t type = 0; type < model::kEntityTypeCount; ++type) {
    const std::string name(KindName(static_cast<model::EntityType>(type)));
    RequireEngine(JS_GetProperty(context, classes, name.c_str(), &made_class));
    if (!made_class.isObject()) throw ScriptException(ScriptException::kTypeError, "Missing entity class " + name);
    JS::RootedObject class_object(context, &made_class.toObject());
    RequireEngine(JS_GetProperty(context, class_object, "prototype", &prototype));
    RequireEngine(prototypes->get().append(prototype.isObject() ? &prototype.toObject() : nullptr));
  }
  EngineState& engine = frame.Engine();
  engine.entity_prototypes = std::move(prototypes);
  if (engine.recent_wrappers == nullptr) engine.recent_wrappers = std::make_unique<PersistentObjects>(context);
  return {};
}

// The live object of the slot the value names, else a new one, which adopts the slot.
JSObject* Wrap(JSContext* context, EngineState& engine, const JS::Value& value) {
  const EntitySlot& slot = ReadEntityRef(engine.binding, value);
  const auto number = static_cast<size_t>(std::trunc(EntityNumberOf(value).toNumber()));
  if (engine.entity_wrappers.size() <= number) engine.entity_wrappers.resize(number + 1);
  if (JSObject* live = engine.entity_wrappers[number]) return live;
  if (engine.entity_prototypes == nullptr) throw ScriptException(ScriptException::kTypeError, "No entity classes");
  const JS::RootedObject prototype(context,
                                   engine.entity_prototypes->get()[static_cast<size_t>(slot.handle.GetType())]);
  JSObject* wrapper = JS_NewObjectWithGivenProto(context, &kWrapperClass, prototype);
  RequireEngine(wrapper != nullptr);
  JS::SetReservedSlot(wrapper, 0, JS::NumberValue(static_cast<double>(number)));
  engine.entity_wrappers[number] = wrapper;
  engine.binding.entities.Adopt(number);
  KeepRecent(engine, wrapper);
  return wrapper;
}

Value WrapEntity(Call& call) {
  CallFrame& frame = call.GetFrame();
  JS::RootedValue made(frame.Context(),
                       JS::ObjectValue(*Wrap(frame.Context(), frame.Engine(), frame.Get(call.Arg(0)))));
  return frame.Keep(made);
}

// The objects of a whole list in one call, null for null or undefined: a walk over a large drawing context costs one
// native call instead of one per entity.
Value WrapEntities(Call& call) {
  CallFrame& frame = call.GetFrame();
  JSContext* context = frame.Context();
  const JS::HandleValue list_value = frame.Get(call.Arg(0));
  bool is_array = false;
  RequireEngine(JS::IsArrayObject(context, list_value, &is_array));
  if (!is_array) throw ScriptException(ScriptException::kTypeError, "Expected an array of entities");
  const JS::RootedObject list(context, &list_value.toObject());
  uint32_t length = 0;
  RequireEngine(JS::GetArrayLength(context, list, &length));
  // Tenured wrappers set off no minor collection in this loop, which would trace the whole rooted list each time.
  JS::RootedValueVector wrappers(context);
  RequireEngine(wrappers.reserve(length));
  JS::RootedValue element(context);
  for (uint32_t index = 0; index < length; ++index) {
    StopPoint();
    RequireEngine(JS_GetElement(context, list, index, &element));
    wrappers.infallibleAppend(element.isNullOrUndefined() ? JS::NullValue()
                                                          : JS::ObjectValue(*Wrap(context, frame.Engine(), element)));
  }
  JS::RootedObject made_list(context, JS::NewArrayObject(context, wrappers));
  RequireEngine(made_list != nullptr);
  JS::RootedValue made(context, JS::ObjectValue(*made_list));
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
    NativeEntry{"wrapEntities", WrapEntities, kKeepsNothing},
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
