#include "engine/Natives.h"

#include <jsfriendapi.h>

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "detail/AllocatedBytes.h"
#include "engine/CallFrame.h"
#include "engine/NativeFailure.h"
#include "engine/Values.h"
#include "scripting/Call.h"

namespace scripting::detail {
namespace {

constexpr size_t kOutputCap = 1 << 20;
constexpr std::string_view kCutNotice = "… further output was dropped\n";

Value Initialize(Call& call) {
  CallFrame& frame = call.GetFrame();
  EngineState& engine = frame.Engine();
  engine.model_error = std::make_unique<JS::PersistentRootedValue>(frame.Context(), frame.Get(call.Arg(0)));
  engine.formatter = std::make_unique<JS::PersistentRootedValue>(frame.Context(), frame.Get(call.Arg(1)));
  return {};
}

// Appends one line within the output cap; once the cap cut a line, the run prints nothing more.
void AppendLine(std::string& output, std::string_view text) {
  if (output.ends_with(kCutNotice)) return;
  const size_t room = output.size() >= kOutputCap ? 0 : kOutputCap - output.size();
  if (text.size() + 1 <= room) {
    output.append(text);
    output.push_back('\n');
    return;
  }
  output.append(text.substr(0, room));
  output.append(kCutNotice);
}

Value Print(Call& call) {
  Lease& lease = call.CheckLease();
  if (!lease.output.ends_with(kCutNotice)) AppendLine(lease.output, call.GetString(0));
  return {};
}

constexpr std::array<NativeEntry, 2> kEngineNatives = {{{"initialize", Initialize}, {"print", Print}}};

// The native with the given number: the engine's own, then the model natives, the math natives and the
// extension's.
const NativeEntry* FindNative(const EngineState& engine, size_t number) {
  const std::span<const NativeEntry> extension = engine.extension != nullptr
                                                     ? std::span<const NativeEntry>(engine.extension->natives)
                                                     : std::span<const NativeEntry>();
  for (const std::span<const NativeEntry> table :
       {std::span<const NativeEntry>(kEngineNatives), GetModelNatives(), GetMathNatives(), extension}) {
    if (number < table.size()) return &table[number];
    number -= table.size();
  }
  return nullptr;
}

// The body of every native function: the function's reserved slot holds its number.
bool Dispatch(JSContext* context, unsigned count, JS::Value* values) {
  const JS::CallArgs arguments = JS::CallArgsFromVp(count, values);
  EngineState* engine = CurrentEngine(context);
  const JS::Value& number = js::GetFunctionNativeReserved(&arguments.callee(), 0);
  const NativeEntry* native = engine == nullptr || !number.isInt32() || number.toInt32() < 0
                                  ? nullptr
                                  : FindNative(*engine, static_cast<size_t>(number.toInt32()));
  if (native == nullptr) {
    JS_ReportErrorASCII(context, "A native was called outside its engine");
    return false;
  }
  // What natives keep is the document's memory, not the script's: the memory budget leaves it out.
  const bool measured = native->memory == NativeMemory::kMayKeep;
  const uint64_t before = measured ? AllocatedBytes() : 0;
  bool succeeded = false;
  {
    CallFrame frame(context, *engine, arguments);
    Call call(frame, engine->binding);
    // No C++ exception may cross the engine's frames: each becomes the script's error here.
    try {
      const Value result = native->function(call);
      arguments.rval().set(frame.Get(result));
      succeeded = true;
    } catch (const EngineFailure&) {
      // The engine's own exception is pending, or none for an uncatchable failure.
    } catch (const std::exception& failure) {
      ThrowNativeFailure(context, *engine, failure);
    } catch (...) {
      ThrowError(context, JSProto_InternalError, "A native failed");
    }
  }
  if (measured) engine->native_malloc_bytes += static_cast<int64_t>(AllocatedBytes()) - static_cast<int64_t>(before);
  return succeeded;
}

}  // namespace

JSObject* MakeNativeObject(JSContext* context, const EngineState& engine) {
  JS::RootedObject natives(context, JS_NewObjectWithGivenProto(context, nullptr, nullptr));
  if (natives == nullptr) return nullptr;
  for (size_t number = 0; const NativeEntry* native = FindNative(engine, number); ++number) {
    const std::string name(native->name);
    JSFunction* made = js::NewFunctionWithReserved(context, Dispatch, 0, 0, name.c_str());
    if (made == nullptr) return nullptr;
    JS::RootedObject function(context, JS_GetFunctionObject(made));
    js::SetFunctionNativeReserved(function, 0, JS::Int32Value(static_cast<int32_t>(number)));
    if (!JS_DefineProperty(context, natives, name.c_str(), function, JSPROP_ENUMERATE)) return nullptr;
  }
  return natives;
}

}  // namespace scripting::detail
