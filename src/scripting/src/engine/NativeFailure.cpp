// Turning a native's exception into the script's ModelError, permission error or other error.
#include "engine/NativeFailure.h"

#include <js/CallAndConstruct.h>

#include <string_view>

#include "engine/Values.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Leaves an error of the prelude's ModelError class pending; an InternalError while none is registered. When the
// class's constructor throws, its exception is what the script receives.
void ThrowModelError(JSContext* context, EngineState& engine, std::string_view message) {
  JS::RootedValue constructor(context, engine.model_error ? engine.model_error->get() : JS::UndefinedValue());
  if (!constructor.isObject() || !JS::IsConstructor(&constructor.toObject())) {
    ThrowError(context, JSProto_InternalError, message);
    return;
  }
  JSString* made = NewString(context, message);
  if (made == nullptr) return;
  JS::RootedValue text(context, JS::StringValue(made));
  JS::RootedObject error(context);
  if (!JS::Construct(context, constructor, JS::HandleValueArray(text), &error)) return;
  JS::RootedValue error_value(context, JS::ObjectValue(*error));
  JS_SetPendingException(context, error_value);
}

void ThrowPermissionError(JSContext* context, std::string_view message) {
  ThrowError(context, JSProto_Error, message);
  JS::RootedValue error(context);
  if (!JS_GetPendingException(context, &error) || !error.isObject()) return;
  JS_ClearPendingException(context);
  JS::RootedObject error_object(context, &error.toObject());
  JSString* name = NewString(context, "PermissionError");
  if (name == nullptr) return;
  JS::RootedValue name_value(context, JS::StringValue(name));
  // Writable and configurable, not enumerable, as the engine's own error names are.
  if (!JS_DefineProperty(context, error_object, "name", name_value, 0)) return;
  JS_SetPendingException(context, error);
}

}  // namespace

void ThrowNativeFailure(JSContext* context, EngineState& engine, const std::exception& failure) {
  const auto* script_failure = dynamic_cast<const ScriptException*>(&failure);
  if (script_failure == nullptr) {
    ThrowError(context, JSProto_InternalError, failure.what());
    return;
  }
  const std::string& message = script_failure->GetMessage();
  switch (script_failure->GetKind()) {
    case ScriptException::kTypeError:
      ThrowError(context, JSProto_TypeError, message);
      return;
    case ScriptException::kRangeError:
      ThrowError(context, JSProto_RangeError, message);
      return;
    case ScriptException::kReferenceError:
      ThrowError(context, JSProto_ReferenceError, message);
      return;
    case ScriptException::kError:
      ThrowError(context, JSProto_Error, message);
      return;
    case ScriptException::kPermissionError:
      ThrowPermissionError(context, message);
      return;
    default:
      ThrowModelError(context, engine, message);
      return;
  }
}

}  // namespace scripting::detail
