// Setting up a JavaScript engine with the prelude and running its modules, entries and console inputs.
#include "scripting/Engine.h"

#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/Modules.h>
#include <js/Realm.h>
#include <jsfriendapi.h>

#include <utility>

#include "engine/ConsoleInput.h"
#include "engine/EngineState.h"
#include "engine/Entries.h"
#include "engine/Modules.h"
#include "engine/Run.h"
#include "engine/Setup.h"
#include "engine/ThreadContext.h"

namespace scripting {

using detail::Failure;

namespace {

// Open teardown batches of this thread, and the context that owes a collection when the last one ends.
thread_local int open_teardown_batches = 0;
// Thread-local like the counter, so a batch defers collections only for engines destroyed on its
// own thread.
thread_local JSContext* collection_owed = nullptr;

}  // namespace

// Batches may nest. While at least one is open, a destroyed engine only notes its context, and one
// collection at the end serves them all.
EngineTeardownBatch::EngineTeardownBatch() {
  ++open_teardown_batches;
}

// Only the outermost batch collects: with two open, the inner one lowers the count to 1 and
// returns. A batch in which no engine was destroyed owes nothing and collects nothing.
EngineTeardownBatch::~EngineTeardownBatch() {
  if (--open_teardown_batches > 0 || collection_owed == nullptr) return;
  // The debt is cleared as it is taken, so a later batch does not collect again for engines that
  // are already gone.
  JSContext* context = std::exchange(collection_owed, nullptr);
  // The collector works only on zones that were scheduled, so this has to precede the collection.
  // All zones are scheduled because the batch remembers a context and not the zones of its
  // engines.
  JS::PrepareForFullGC(context);
  JS::NonIncrementalGC(context, JS::GCOptions::Normal, JS::GCReason::API);
}

// Both early returns leave `thread` null, which SetupError reports as an engine that could not be
// created and which makes the destructor skip its teardown. An error from SetUp is different: the
// engine then has a global and is torn down normally, but refuses to run.
Engine::Engine(const EngineExtension* extension, ConsoleUse console) : state_(std::make_unique<detail::EngineState>()) {
  state_->extension = extension;
  // Set before SetUp runs, which receives the same state. An extension's engine takes no console
  // input, whatever `console` says.
  state_->takes_console_input = extension == nullptr && console == ConsoleUse::kTakesInput;
  detail::ThreadContext* thread = detail::ThreadContext::Get();
  if (thread == nullptr) return;
  JSContext* context = thread->Context();
  JSObject* global = detail::MakeGlobal(context, *state_);
  if (global == nullptr) return;
  state_->thread = thread;
  // The global is rooted as soon as it exists, since later allocations may trigger a collection
  // that would free or move an unrooted object.
  state_->global = std::make_unique<JS::PersistentRootedObject>(context, global);
  thread->RememberEngine(*state_);
  // SetUp has to run inside the new global's realm, so that the objects it makes belong to this
  // engine.
  JSAutoRealm realm(context, global);
  state_->setup_error = detail::SetUp(context, *state_);
}

Engine::~Engine() {
  detail::ThreadContext* thread = state_->thread;
  if (thread == nullptr) return;
  JSContext* context = thread->Context();
  // Zone and size are read while the global is still rooted; after the state is reset there is no
  // object left to ask.
  JS::Zone* zone = js::GetObjectZoneFromAnyThread(*state_->global);
  const uint64_t zone_bytes = js::GetGCHeapUsageForObjectZone(*state_->global);
  // Callbacks of the collector must no longer find this engine through its global.
  JS::SetRealmPrivate(JS::GetObjectRealmOrNull(*state_->global), nullptr);
  thread->ForgetEngine(*state_);
  // Destroying the state releases its persistent roots, the global among them. This must come
  // before any collection, or the roots would keep the engine's objects alive through it.
  state_.reset();
  if (open_teardown_batches > 0) {
    collection_owed = context;
    return;
  }
  // Nothing refers to the engine's zone any more: collected with those of other engines gone, it does not pile up
  // over a run of scripts (every file run makes a new engine), which the collector's own triggers would let happen.
  thread->CollectDeadZone(zone, zone_bytes);
}

std::optional<std::string> Engine::SetupError() const {
  // A null thread is tested first because in that case SetUp never ran and `setup_error` is empty,
  // which would otherwise read as success.
  if (state_->thread == nullptr) return "Could not create the JavaScript engine";
  return state_->setup_error;
}

void Engine::SetModuleReader(ModuleReader reader) {
  state_->module_reader = std::move(reader);
}

void Engine::SetHostContext(void* context) {
  state_->binding.host_context = context;
}

namespace {

// An engine whose set-up failed runs nothing; its owner is expected to have asked SetupError first.
std::optional<ScriptError> RefusalOf(const Engine& engine) {
  std::optional<std::string> setup_error = engine.SetupError();
  if (!setup_error) return std::nullopt;
  return ScriptError{ScriptError::kEngineNotMade, std::move(*setup_error), std::nullopt};
}

}  // namespace

// Compiles, links and evaluates the module, waits for it to settle, then calls the entries. Once
// BeginRun has been called, every path leads to FinishRun, which turns the failure into the
// result; a new early return in between would leave the run open.
std::optional<ScriptError> Engine::RunModule(Lease& lease, const RunOptions& options, const std::filesystem::path& path,
                                             std::string_view source, std::span<const EngineEntry> entries) {
  if (std::optional<ScriptError> refusal = RefusalOf(*this)) return refusal;
  JSContext* context = state_->thread->Context();
  // Entered before BeginRun and held until the function returns, so that all the work of the run,
  // FinishRun included, happens in the engine's own realm.
  JSAutoRealm realm(context, *state_->global);
  const std::string location = path.string();
  detail::BeginRun(context, *state_, lease, options);
  state_->main_module_name = location;
  std::optional<Failure> failure;
  JS::RootedObject module(context, detail::CompileModuleNamed(context, *state_, location, source));
  JS::RootedValue evaluation(context);
  // The steps short-circuit, so the first one that fails leaves its exception pending and the
  // later ones do not run. That exception is what TakeException reads below.
  if (module == nullptr || !JS::ModuleInstantiate(context, module) ||
      !JS::ModuleEvaluate(context, module, &evaluation)) {
    detail::Disarm(*state_);
    failure = detail::TakeException(context, location);
  } else {
    JS::RootedValue ignored(context);
    // A module's evaluation yields a promise because of top-level await, so errors thrown by the
    // module surface here and not in the call above. The settled value itself is not used.
    failure = detail::Settle(context, *state_, evaluation, true, location, &ignored);
  }
  // Entries run only after the module has finished without a failure or a stop, since they may
  // depend on what it set up.
  if (!failure && !state_->Stopped()) failure = detail::CallEntries(context, *state_, entries, location);
  return detail::FinishRun(context, *state_, std::move(failure));
}

// Runs entries in the engine as earlier runs left it, without compiling anything. `location` is
// passed along to CallEntries, as RunModule does with its path.
std::optional<ScriptError> Engine::RunEntries(Lease& lease, const RunOptions& options,
                                              std::span<const EngineEntry> entries, std::string_view location) {
  if (std::optional<ScriptError> refusal = RefusalOf(*this)) return refusal;
  JSContext* context = state_->thread->Context();
  JSAutoRealm realm(context, *state_->global);
  detail::BeginRun(context, *state_, lease, options);
  std::optional<detail::Failure> failure = detail::CallEntries(context, *state_, entries, location);
  return detail::FinishRun(context, *state_, std::move(failure));
}

// Bindings made by one input remain in the global for the next, because each input runs in the
// same realm of the same engine.
std::optional<ScriptError> Engine::EvaluateConsole(Lease& lease, const RunOptions& options, std::string_view text) {
  if (std::optional<ScriptError> refusal = RefusalOf(*this)) return refusal;
  JSContext* context = state_->thread->Context();
  JSAutoRealm realm(context, *state_->global);
  detail::BeginRun(context, *state_, lease, options);
  std::optional<Failure> failure = detail::RunConsoleInput(context, *state_, text);
  return detail::FinishRun(context, *state_, std::move(failure));
}

// Tells a console whether to run the text or ask for another line. Text that merely ends too
// early, such as "if (x) {", is incomplete; text with another syntax error, such as "1 + )",
// counts as complete, so that running it reports the error. Nothing is executed and no run is
// begun, so no lease is needed.
bool Engine::IsInputComplete(std::string_view text) {
  // An engine that failed its set-up answers true, so the input is submitted and EvaluateConsole
  // returns the set-up error instead of the console asking for more lines forever.
  if (SetupError()) return true;
  JSContext* context = state_->thread->Context();
  JSAutoRealm realm(context, *state_->global);
  JS::RootedObject global(context, *state_->global);
  const bool complete = JS_Utf8BufferIsCompilableUnit(context, global, text.data(), text.size());
  JS_ClearPendingException(context);
  return complete;
}

}  // namespace scripting
