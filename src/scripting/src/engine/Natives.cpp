#include "engine/Natives.h"

#include <jsfriendapi.h>

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "detail/AllocatedBytes.h"
#include "engine/EngineState.h"
#include "engine/EntityNatives.h"
#include "engine/NativeCall.h"
#include "engine/OperationNatives.h"
#include "engine/Values.h"

namespace scripting::detail {
namespace {

constexpr size_t kOutputCap = 1 << 20;
constexpr std::string_view kCutNotice = "… further output was dropped\n";

bool Initialize(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  engine.model_error = std::make_unique<JS::PersistentRootedValue>(context, arguments.get(0));
  engine.formatter = std::make_unique<JS::PersistentRootedValue>(context, arguments.get(1));
  arguments.rval().setUndefined();
  return true;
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

bool Print(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  Lease& lease = CheckLease(engine);
  if (lease.output.ends_with(kCutNotice)) {
    arguments.rval().setUndefined();
    return true;
  }
  if (!arguments.get(0).isString()) throw ScriptException(ScriptException::kTypeError, "Expected a string");
  JS::RootedString text(context, arguments.get(0).toString());
  AppendLine(lease.output, ToUtf8(context, text));
  arguments.rval().setUndefined();
  return true;
}

struct NativeEntry {
  const char* name;
  NativeFunction function;
};

constexpr std::array<NativeEntry, 19> kNatives = {{
    {"initialize", Initialize},
    {"print", Print},
    {"startOperation", StartOperation},
    {"endOperation", EndOperation},
    {"abortOperation", AbortOperation},
    {"undo", Undo},
    {"redo", Redo},
    {"kind", Kind},
    {"adoptEntity", AdoptEntity},
    {"adoptContext", AdoptContext},
    {"releaseEntity", ReleaseEntity},
    {"releaseContext", ReleaseContext},
    {"entityId", EntityId},
    {"valid", Valid},
    {"deleted", Deleted},
    {"hidden", Hidden},
    {"setHidden", SetHidden},
    {"rootContext", RootContext},
    {"contextElements", ContextElements},
}};

// The body of every native function: the function's reserved slot holds its index in the table.
bool Dispatch(JSContext* context, unsigned count, JS::Value* values) {
  JS::CallArgs arguments = JS::CallArgsFromVp(count, values);
  EngineState* engine = CurrentEngine(context);
  const JS::Value& index = js::GetFunctionNativeReserved(&arguments.callee(), 0);
  if (engine == nullptr || !index.isInt32() || index.toInt32() < 0 ||
      static_cast<size_t>(index.toInt32()) >= kNatives.size()) {
    JS_ReportErrorASCII(context, "A native was called outside its engine");
    return false;
  }
  // What natives allocate is the document's memory, not the script's: the memory budget leaves it out.
  const uint64_t before = AllocatedBytes();
  bool succeeded = false;
  // No C++ exception may cross the engine's frames: each becomes the script's error here.
  try {
    succeeded = kNatives[static_cast<size_t>(index.toInt32())].function(context, *engine, arguments);
  } catch (const std::exception& failure) {
    ThrowNativeFailure(context, *engine, failure);
  } catch (...) {
    ThrowError(context, JSProto_InternalError, "A native failed");
  }
  engine->native_malloc_bytes += static_cast<int64_t>(AllocatedBytes()) - static_cast<int64_t>(before);
  return succeeded;
}

}  // namespace

JSObject* MakeNativeObject(JSContext* context) {
  JS::RootedObject natives(context, JS_NewObjectWithGivenProto(context, nullptr, nullptr));
  if (natives == nullptr) return nullptr;
  for (size_t index = 0; index < kNatives.size(); ++index) {
    JSFunction* made = js::NewFunctionWithReserved(context, Dispatch, 0, 0, kNatives[index].name);
    if (made == nullptr) return nullptr;
    JS::RootedObject function(context, JS_GetFunctionObject(made));
    js::SetFunctionNativeReserved(function, 0, JS::Int32Value(static_cast<int32_t>(index)));
    if (!JS_DefineProperty(context, natives, kNatives[index].name, function, JSPROP_ENUMERATE)) return nullptr;
  }
  return natives;
}

}  // namespace scripting::detail
