// An engine's module hooks for resolving, dynamic imports and import.meta, and compiling named modules.
#include "engine/Modules.h"

#include <fmt/format.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Modules.h>
#include <js/SourceText.h>

#include "detail/ModulePaths.h"
#include "detail/ScriptFileLimit.h"
#include "engine/Values.h"
#include "foundation/files/RegularFile.h"

namespace scripting::detail {
namespace {

// The importer's name is the string CompileModuleNamed stored as the module's private value. Code
// that carries no string there, such as a script that is no module, resolves its imports as the
// console module.
std::string ImporterName(JSContext* context, JS::HandleValue referencing) {
  if (!referencing.isString()) return std::string(kConsoleModuleName);
  JS::RootedString name(context, referencing.toString());
  return ToUtf8(context, name);
}

// Resolves in a fixed order: importer and specifier give a name, the name is looked up among the
// compiled modules, and only a miss reads and compiles text. Each failure returns null, which
// makes the import fail in the importer.
JSObject* ResolveImport(JSContext* context, JS::HandleValue referencing, JS::HandleObject request) {
  EngineState* engine = CurrentEngine(context);
  if (engine == nullptr) {
    JS_ReportErrorASCII(context, "Modules can only be imported inside an engine");
    return nullptr;
  }
  const std::string importer = ImporterName(context, referencing);
  JS::RootedString specifier_text(context, JS::GetModuleRequestSpecifier(context, request));
  if (specifier_text == nullptr) return nullptr;
  const std::string specifier = ToUtf8(context, specifier_text);
  const std::expected<std::string, std::string> name = ResolveModuleName(importer, specifier);
  if (!name) {
    ThrowError(context, JSProto_TypeError, name.error(), importer);
    return nullptr;
  }
  // The key is the resolved name, not the specifier, so two specifiers that resolve to one name
  // share one module and its state. A cycle ends here too: a module is stored as soon as it is
  // compiled, before its own imports are resolved.
  if (const auto known = engine->modules.find(*name); known != engine->modules.end()) return *known->second;
  std::optional<std::string> text;
  // An engine with a module reader gets its text from that reader alone; a name it refuses is not
  // looked up on disk. The size limit applies to the disk branch only. Empty text still counts as
  // read and compiles to an empty module.
  if (engine->module_reader) {
    text = engine->module_reader(*name);
  } else if (auto read = files::ReadRegularFileText(*name, kMaxScriptFileBytes)) {
    text = std::move(*read);
  }
  if (!text) {
    const std::string message =
        engine->module_reader
            ? fmt::format("Could not read module '{}': plugins import only modules in their own folder", *name)
            : fmt::format("Could not read module '{}'", *name);
    ThrowError(context, JSProto_ReferenceError, message, importer);
    return nullptr;
  }
  return CompileModuleNamed(context, *engine, *name, *text);
}

// Runs the whole import in one chain, where each step needs the one before: resolve, instantiate
// (which resolves the static imports through the same hook), then evaluate. The script's promise
// follows the evaluation promise, so a module with a top-level await settles it later.
bool ImportDynamically(JSContext* context, JS::HandleValue referencing, JS::HandleObject request,
                       JS::HandleObject promise) {
  JS::RootedObject module(context, ResolveImport(context, referencing, request));
  JS::RootedValue evaluation(context);
  const bool evaluated = module != nullptr && JS::ModuleInstantiate(context, module) &&
                         JS::ModuleEvaluate(context, module, &evaluation) && evaluation.isObject();
  // Without an evaluation promise the import is rejected with the pending exception.
  JS::RootedObject evaluation_promise(context, evaluated ? &evaluation.toObject() : nullptr);
  return JS::FinishDynamicModuleImport(context, evaluation_promise, referencing, request, promise);
}

// Fills import.meta with `url` and `main`; `main` is true only for the module whose name equals
// the engine's main module name, and false without an engine. Both are enumerable and stay
// writable.
bool DefineMetadata(JSContext* context, JS::HandleValue module_private, JS::HandleObject meta) {
  EngineState* engine = CurrentEngine(context);
  const std::string name = ImporterName(context, module_private);
  JS::RootedString url(context, NewString(context, ModuleFileUrl(name)));
  if (url == nullptr) return false;
  JS::RootedValue main(context, JS::BooleanValue(engine != nullptr && name == engine->main_module_name));
  return JS_DefineProperty(context, meta, "url", url, JSPROP_ENUMERATE) &&
         JS_DefineProperty(context, meta, "main", main, JSPROP_ENUMERATE);
}

}  // namespace

// The hooks belong to the runtime, not to one engine, so each hook that needs an engine looks it
// up from the context it is called with.
void InstallModuleHooks(JSRuntime* runtime) {
  JS::SetModuleResolveHook(runtime, ResolveImport);
  JS::SetModuleDynamicImportHook(runtime, ImportDynamically);
  JS::SetModuleMetadataHook(runtime, DefineMetadata);
}

JSObject* CompileModuleNamed(JSContext* context, EngineState& engine, std::string_view name, std::string_view text) {
  // The options keep only a pointer to the file name, which must end in a null character; a
  // string_view promises neither, so this copy has to outlive the compilation.
  const std::string file(name);
  JS::CompileOptions options(context);
  options.setFileAndLine(file.c_str(), 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  // Borrowed leaves the text with the caller, who must keep it alive until compilation is done.
  if (!source.init(context, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return nullptr;
  JS::RootedObject module(context, JS::CompileModule(context, options, source));
  if (module == nullptr) return nullptr;
  JSString* private_name = NewString(context, name);
  if (private_name == nullptr) return nullptr;
  // This is the value the hooks later receive as the referencing module; without it the module's
  // relative imports would resolve as the console's.
  JS::SetModulePrivate(module, JS::StringValue(private_name));
  // Stored last, so a failed compilation leaves the map as it was. Compiling a name again replaces
  // its entry, and later imports get the new module. The persistent root keeps the module from
  // being collected.
  engine.modules.insert_or_assign(file, std::make_unique<JS::PersistentRootedObject>(context, module));
  return module;
}

}  // namespace scripting::detail
