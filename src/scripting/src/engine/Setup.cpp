// Making an engine's global, compiling the builtin preludes and their sections once per thread, and running them.
#include "engine/Setup.h"

#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Realm.h>
#include <js/RealmOptions.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <js/experimental/JSStencil.h>
#include <mozilla/RefPtr.h>

#include <functional>
#include <map>
#include <string>

#include "detail/Resources.h"
#include "engine/ExceptionText.h"
#include "engine/Natives.h"

namespace scripting::detail {
namespace {

constexpr char kNamespaceName[] = "quarvel";

bool IsNamespaceName(jsid id) {
  return id.isAtom() && JS_LinearStringEqualsLiteral(id.toLinearString(), kNamespaceName);
}

bool IsTypedArrayClass(JSContext* context, JS::HandleId id) {
  const JSProtoKey key = JS_IdToProtoKey(context, id);
  return key >= JSProto_Int8Array && key <= JSProto_BigUint64Array;
}

// Besides the standard classes, the global makes `quarvel` as code first names it, and gives the typed arrays the
// prelude's additions as code first names one of their classes.
bool ResolveGlobal(JSContext* context, JS::HandleObject global, JS::HandleId id, bool* resolved) {
  if (!JS_ResolveStandardClass(context, global, id, resolved)) return false;
  EngineState* engine = EngineOfGlobal(global);
  if (*resolved) return engine == nullptr || !IsTypedArrayClass(context, id) || AddTypedArrayMembers(context, *engine);
  if (!IsNamespaceName(id)) return true;
  if (engine == nullptr || engine->namespace_begun || engine->prelude_internals == nullptr) return true;
  JS::RootedObject internals(context, *engine->prelude_internals);
  JS::RootedValue made(context);
  if (!JS_GetProperty(context, internals, kNamespaceName, &made)) return false;
  *resolved = true;
  return true;
}

bool MayResolveGlobal(const JSAtomState& names, jsid id, JSObject* global) {
  return JS_MayResolveStandardClass(names, id, global) || IsNamespaceName(id);
}

bool EnumerateGlobal(JSContext* context, JS::HandleObject global, JS::MutableHandleIdVector properties,
                     bool enumerable_only) {
  if (!JS_NewEnumerateStandardClasses(context, global, properties, enumerable_only)) return false;
  const EngineState* engine = EngineOfGlobal(global);
  if (enumerable_only || engine == nullptr || engine->namespace_begun) return true;
  JSString* name = JS_AtomizeAndPinString(context, kNamespaceName);
  return name != nullptr && properties.append(JS::PropertyKey::NonIntAtom(name));
}

constexpr JSClassOps kGlobalOps = {
    .newEnumerate = EnumerateGlobal,
    .resolve = ResolveGlobal,
    .mayResolve = MayResolveGlobal,
    .trace = JS_GlobalObjectTraceHook,
};
constexpr JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &kGlobalOps, nullptr, nullptr, nullptr};

struct CompiledBuiltin {
  std::string text;
  RefPtr<JS::Stencil> stencil;
};

// Which functions of a builtin are compiled with it; each of the others is parsed again by every engine that calls
// it. A section, made where it is about to be used, is compiled whole. A prelude runs in every engine, so only the
// functions it writes as parenthesized function expressions (which the parser takes as soon called) are: those of
// every engine's start and the commonly called ones.
enum class Compiled { kWhole, kMarkedFunctions };

// Each builtin is compiled once per thread; every later engine of the thread only instantiates it. A name given
// another text (two extensions' preludes of one name) is compiled again.
bool EvaluateBuiltin(JSContext* context, const std::string& name, std::string_view text, Compiled compiled,
                     JS::MutableHandleValue result) {
  thread_local std::map<std::string, CompiledBuiltin, std::less<>> builtins;
  JS::CompileOptions options(context);
  options.setFileAndLine(name.c_str(), 1).setForceStrictMode();
  if (compiled == Compiled::kWhole) options.setForceFullParse();
  CompiledBuiltin& builtin = builtins[name];
  if (!builtin.stencil || builtin.text != text) {
    JS::SourceText<mozilla::Utf8Unit> source;
    if (!source.init(context, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return false;
    builtin.stencil = JS::CompileGlobalScriptToStencil(context, options, source);
    if (!builtin.stencil) return false;
    builtin.text = text;
  }
  RefPtr<JS::Stencil>& stencil = builtin.stencil;
  const JS::InstantiateOptions instantiate(options);
  JS::RootedScript script(context, JS::InstantiateGlobalStencil(context, instantiate, stencil.get()));
  return script != nullptr && JS_ExecuteScript(context, script, result);
}

// The console's rewrite needs the engine's parser, which scripts are not given: it is taken off `Reflect` again.
bool MakeConsoleRewriter(JSContext* context, EngineState& engine, JS::HandleObject global) {
  JS::RootedValue reflect(context);
  JS::RootedValue parse(context);
  JS::RootedValue maker(context);
  JS::RootedValue rewriter(context);
  if (!JS_InitReflectParse(context, global) || !JS_GetProperty(context, global, "Reflect", &reflect) ||
      !reflect.isObject()) {
    return false;
  }
  JS::RootedObject reflect_object(context, &reflect.toObject());
  if (!JS_GetProperty(context, reflect_object, "parse", &parse) ||
      !JS_DeleteProperty(context, reflect_object, "parse") ||
      !EvaluateBuiltin(context, "quarvel:console-await", ConsoleAwaitSource(), Compiled::kWhole, &maker) ||
      !JS::Call(context, JS::UndefinedHandleValue, maker, JS::HandleValueArray(parse), &rewriter)) {
    return false;
  }
  engine.console_rewriter = std::make_unique<JS::PersistentRootedValue>(context, rewriter);
  return true;
}

constexpr std::string_view kNamespaceSection = "quarvel:namespace";

std::optional<std::string_view> SectionSource(const EngineState& engine, std::string_view name) {
  if (name == kNamespaceSection) return NamespaceSource();
  if (engine.extension == nullptr) return std::nullopt;
  for (const EngineSection& section : engine.extension->sections) {
    if (section.name == name) return section.source;
  }
  return std::nullopt;
}

}  // namespace

JSObject* MakeGlobal(JSContext* context, EngineState& engine) {
  JS::RealmOptions options;
  options.creationOptions().setNewCompartmentAndZone().setWeakRefsEnabled(
      JS::WeakRefSpecifier::EnabledWithoutCleanupSome);
  JS::RootedObject global(context,
                          JS_NewGlobalObject(context, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (global == nullptr) {
    JS_ClearPendingException(context);
    return nullptr;
  }
  JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global), &engine);
  return global;
}

std::optional<std::string> SetUp(JSContext* context, EngineState& engine) {
  JS::RootedObject global(context, *engine.global);
  JS::RootedValue prelude(context);
  JS::RootedValue natives(context);
  JS::RootedValue internals(context);
  const auto failed = [&] { return TakeException(context, "").message; };
  // The standard classes are made as code first names them (the global class resolves them): most plugins touch
  // few of them, and making all of them in every engine cost more than the rest of a small plugin's set-up.
  if ((engine.takes_console_input && !MakeConsoleRewriter(context, engine, global)) ||
      !EvaluateBuiltin(context, "quarvel:prelude", PreludeSource(), Compiled::kMarkedFunctions, &prelude)) {
    return failed();
  }
  JSObject* native_object = MakeNativeObject(context, engine);
  if (native_object == nullptr) return failed();
  natives.setObject(*native_object);
  JSObject* wrapper_natives = MakeWrapperNativeObject(context, engine);
  if (wrapper_natives == nullptr) return failed();
  JS::RootedValueArray<2> prelude_arguments(context);
  prelude_arguments[0].set(natives);
  prelude_arguments[1].setObject(*wrapper_natives);
  if (!JS::Call(context, JS::UndefinedHandleValue, prelude, prelude_arguments, &internals)) return failed();
  if (!internals.isObject()) return "The prelude made no internals";
  engine.prelude_internals = std::make_unique<JS::PersistentRootedObject>(context, &internals.toObject());
  if (engine.extension == nullptr) return std::nullopt;
  // The extension's prelude reaches its natives as the public prelude does, and builds on what that one returned.
  JS::RootedValue extension_prelude(context);
  JS::RootedValueArray<2> arguments(context);
  arguments[0].set(natives);
  arguments[1].set(internals);
  JS::RootedValue entries(context);
  if (!EvaluateBuiltin(context, engine.extension->prelude_name, engine.extension->prelude_source,
                       Compiled::kMarkedFunctions, &extension_prelude) ||
      !JS::Call(context, JS::UndefinedHandleValue, extension_prelude, arguments, &entries)) {
    return failed();
  }
  engine.extension_value = std::make_unique<JS::PersistentRootedValue>(context, entries);
  engine.binding.image_write_refusal = engine.extension->file_write_refusal;
  return std::nullopt;
}

bool AddTypedArrayMembers(JSContext* context, EngineState& engine) {
  if (engine.typed_array_members == nullptr) return true;
  // Taken before the call, which names the classes itself.
  std::unique_ptr<JS::PersistentRootedValue> members = std::move(engine.typed_array_members);
  JS::RootedValue ignored(context);
  if (JS::Call(context, JS::UndefinedHandleValue, *members, JS::HandleValueArray::empty(), &ignored)) return true;
  engine.typed_array_members = std::move(members);
  return false;
}

bool MakeSection(JSContext* context, EngineState& engine, std::string_view name, const JS::HandleValueArray& arguments,
                 JS::MutableHandleValue result) {
  const std::optional<std::string_view> source = SectionSource(engine, name);
  const std::string file_name(name);
  if (!source) {
    JS_ReportErrorUTF8(context, "No prelude section is named %s", file_name.c_str());
    return false;
  }
  const bool makes_namespace = name == kNamespaceSection;
  if (makes_namespace) engine.namespace_begun = true;
  JS::RootedValue maker(context);
  if (EvaluateBuiltin(context, file_name, *source, Compiled::kWhole, &maker) &&
      JS::Call(context, JS::UndefinedHandleValue, maker, arguments, result)) {
    return true;
  }
  // A namespace cut short (by the run's limits) is made again when next asked for; so is any section, as its
  // prelude keeps only what a finished one returned.
  if (makes_namespace) engine.namespace_begun = false;
  return false;
}

EngineState* EngineOfGlobal(JSObject* global) {
  JS::Realm* realm = JS::GetObjectRealmOrNull(global);
  return realm == nullptr ? nullptr : static_cast<EngineState*>(JS::GetRealmPrivate(realm));
}

EngineState* CurrentEngine(JSContext* context) {
  JS::Realm* realm = js::GetContextRealm(context);
  return realm == nullptr ? nullptr : static_cast<EngineState*>(JS::GetRealmPrivate(realm));
}

}  // namespace scripting::detail
