// The engine's own natives, initialize, print and makeSection, and the native object that dispatches to every native
// by number.
#include "engine/Natives.h"

#include <js/GlobalObject.h>
#include <js/Object.h>
#include <js/String.h>
#include <jsfriendapi.h>

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/CallFrame.h"
#include "engine/EntityWrappers.h"
#include "engine/Limits.h"
#include "engine/NativeFailure.h"
#include "engine/Setup.h"
#include "engine/Values.h"
#include "model/ValueChecks.h"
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
  engine.typed_array_members = std::make_unique<JS::PersistentRootedValue>(frame.Context(), frame.Get(call.Arg(2)));
  const std::array range{call.MakeNumber(model::kMaxCoordinate), call.MakeString(model::CoordinateRangeText())};
  return call.MakeArray(range);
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

// A part of a prelude made on its first use: the section's name, then up to three arguments for its function.
Value MakeSectionNamed(Call& call) {
  CallFrame& frame = call.GetFrame();
  JSContext* context = frame.Context();
  const std::string name = call.GetString(0);
  JS::RootedValueArray<3> arguments(context);
  for (size_t index = 0; index < arguments.length(); ++index) arguments[index].set(frame.Get(call.Arg(index + 1)));
  JS::RootedValue made(context);
  RequireEngine(MakeSection(context, frame.Engine(), name, arguments, &made));
  return frame.Keep(made);
}

constexpr std::array<NativeEntry, 3> kEngineNatives = {
    {{"initialize", Initialize}, {"print", Print}, {"makeSection", MakeSectionNamed}}};

// The native with the given number: the engine's own, then the model natives, the math natives, the extension's,
// and last the wrapper natives, which only the prelude receives.
const NativeEntry* FindNative(const EngineState& engine, size_t number) {
  const std::span<const NativeEntry> extension = engine.extension != nullptr
                                                     ? std::span<const NativeEntry>(engine.extension->natives)
                                                     : std::span<const NativeEntry>();
  for (const std::span<const NativeEntry> table : {std::span<const NativeEntry>(kEngineNatives), GetModelNatives(),
                                                   GetMathNatives(), extension, GetWrapperNatives()}) {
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
  // What natives keep is mostly the document's memory: the model-growth budget counts it, and the JavaScript limit
  // leaves it out. The outermost native measures for those it calls back into.
  const bool measured = native->memory == NativeMemory::kMayKeep && !engine->native_start_bytes;
  if (measured) engine->native_start_bytes = BudgetedBytes();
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
  if (measured) {
    engine->native_malloc_bytes +=
        static_cast<int64_t>(BudgetedBytes()) - static_cast<int64_t>(*engine->native_start_bytes);
    engine->native_start_bytes.reset();
  }
  NoteKernelStop(*engine);
  if (engine->Stopped()) {
    // Whatever the native failed with, the run ends with its own message, which no script can catch.
    JS_ClearPendingException(context);
    return false;
  }
  return succeeded;
}

// The natives object makes each function as code first names it: a plugin's preludes reach a few dozen of the
// several hundred natives while it starts. Reserved slots 0 and 1 hold the first number and the number past the last.
bool DefineNative(JSContext* context, JS::HandleObject natives, size_t number, const NativeEntry& native) {
  const std::string name(native.name);
  JSFunction* made = js::NewFunctionWithReserved(context, Dispatch, 0, 0, name.c_str());
  if (made == nullptr) return false;
  JS::RootedObject function(context, JS_GetFunctionObject(made));
  js::SetFunctionNativeReserved(function, 0, JS::Int32Value(static_cast<int32_t>(number)));
  return JS_DefineProperty(context, natives, name.c_str(), function, JSPROP_ENUMERATE);
}

struct NativeRange {
  const EngineState* engine;
  size_t first;
  size_t last;
};

NativeRange RangeOf(JSObject* natives) {
  return {EngineOfGlobal(JS::GetNonCCWObjectGlobal(natives)),
          static_cast<size_t>(JS::GetReservedSlot(natives, 0).toInt32()),
          static_cast<size_t>(JS::GetReservedSlot(natives, 1).toInt32())};
}

bool ResolveNative(JSContext* context, JS::HandleObject natives, JS::HandleId id, bool* resolved) {
  *resolved = false;
  const NativeRange range = RangeOf(natives);
  if (!id.isAtom() || range.engine == nullptr) return true;
  // An extension's native takes the place of an engine native of the same name: the later number wins.
  for (size_t number = range.last; number-- > range.first;) {
    const NativeEntry& native = *FindNative(*range.engine, number);
    if (!JS_LinearStringEqualsAscii(id.toLinearString(), native.name.data(), native.name.size())) continue;
    *resolved = true;
    return DefineNative(context, natives, number, native);
  }
  return true;
}

// Every name in the order of the numbers, made or not; the engine leaves out those it already listed.
bool EnumerateNatives(JSContext* context, JS::HandleObject natives, JS::MutableHandleIdVector properties,
                      bool /*enumerable_only*/) {
  const NativeRange range = RangeOf(natives);
  if (range.engine == nullptr) return true;
  for (size_t number = range.first; number < range.last; ++number) {
    const std::string name(FindNative(*range.engine, number)->name);
    JSString* atom = JS_AtomizeAndPinString(context, name.c_str());
    if (atom == nullptr || !properties.append(JS::PropertyKey::NonIntAtom(atom))) return false;
  }
  return true;
}

constexpr JSClassOps kNativesOps = {.newEnumerate = EnumerateNatives, .resolve = ResolveNative};
constexpr JSClass kNativesClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(2), &kNativesOps};

// An object with a null prototype holding the natives numbered from `first` to before `last`.
JSObject* MakeNatives(JSContext* context, size_t first, size_t last) {
  JSObject* natives = JS_NewObjectWithGivenProto(context, &kNativesClass, nullptr);
  if (natives == nullptr) return nullptr;
  JS::SetReservedSlot(natives, 0, JS::Int32Value(static_cast<int32_t>(first)));
  JS::SetReservedSlot(natives, 1, JS::Int32Value(static_cast<int32_t>(last)));
  return natives;
}

size_t WrapperNativesStart(const EngineState& engine) {
  size_t number = 0;
  while (FindNative(engine, number) != nullptr) ++number;
  return number - GetWrapperNatives().size();
}

}  // namespace

JSObject* MakeNativeObject(JSContext* context, const EngineState& engine) {
  return MakeNatives(context, 0, WrapperNativesStart(engine));
}

JSObject* MakeWrapperNativeObject(JSContext* context, const EngineState& engine) {
  const size_t start = WrapperNativesStart(engine);
  return MakeNatives(context, start, start + GetWrapperNatives().size());
}

}  // namespace scripting::detail
