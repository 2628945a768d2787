// What one engine keeps beside its global: the binding state the natives read, its jobs, modules, recorded
// rejections and the limits of the run in progress. Only the engine layer sees it.
#pragma once

#include <js/GCVector.h>
#include <jsapi.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/parallel/StopToken.h"
#include "scripting/BindingState.h"
#include "scripting/Engine.h"
#include "scripting/EngineExtension.h"

namespace scripting::detail {

class ThreadContext;

// A list of objects the engine holds strongly beside its global.
using PersistentObjects = JS::PersistentRooted<JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>>;

struct PendingJob {
  std::unique_ptr<JS::PersistentRootedObject> function;
  // The access restriction current when the job was queued; it runs under it again.
  int32_t access_restriction = 0;
};

struct RecordedRejection {
  std::unique_ptr<JS::PersistentRootedObject> promise;
  std::unique_ptr<JS::PersistentRootedValue> reason;
};

// kMemory: the JavaScript memory limit; kModelGrowth: what the run may add to the model.
enum class StopKind : int32_t { kNone, kTimeLimit, kCanceled, kMemory, kModelGrowth };

// The number list one drawing context gave last, and what it was current for: reading a large context by index
// reads its list once while neither the model nor a slot changes. The list is frozen, as every read hands it out.
struct ElementListSource {
  uint64_t model_serial = 0;
  uint64_t context = 0;
  uint64_t edit_stamp = 0;
  uint64_t slot_releases = 0;
  bool operator==(const ElementListSource&) const = default;
};
struct ElementListCache {
  ElementListSource source;
  std::unique_ptr<JS::PersistentRootedValue> list;
};

struct EngineState {
  ThreadContext* thread = nullptr;
  std::unique_ptr<JS::PersistentRootedObject> global;
  std::optional<std::string> setup_error;
  ModuleReader module_reader;
  // Null, or the owner's natives installed after the engine's own.
  const EngineExtension* extension = nullptr;

  // What the natives read; its tables live as long as the engine (the console's wrappers live on across inputs).
  BindingState binding;
  // Present only while a run is in progress.
  const RunOptions* options = nullptr;
  // The prelude's ModelError class and the console's result formatter, given by "initialize".
  std::unique_ptr<JS::PersistentRootedValue> model_error;
  std::unique_ptr<JS::PersistentRootedValue> formatter;
  // The prelude's function adding what typed arrays lack, also given by "initialize", until it has run
  // (AddTypedArrayMembers).
  std::unique_ptr<JS::PersistentRootedValue> typed_array_members;
  // What the prelude returned. Reading its `quarvel` makes the rest of the namespace (namespace.js), which the
  // global does when code first names `quarvel`; while that runs, and once it ran, the global leaves the name alone.
  std::unique_ptr<JS::PersistentRootedObject> prelude_internals;
  bool namespace_begun = false;

  // The entity objects handed to scripts, by slot number, held weakly: the collector's sweep clears the dead ones
  // (EntityWrappers.h). The prototypes they get, in the order of model::EntityType, are given once by the prelude.
  std::deque<JS::Heap<JSObject*>> entity_wrappers;
  std::unique_ptr<PersistentObjects> entity_prototypes;
  // The entity objects made last, held strongly in a ring, so that a script looking at the same entities again
  // finds them cached instead of making them anew.
  std::unique_ptr<PersistentObjects> recent_wrappers;
  size_t next_recent = 0;
  // Dropped when an entry ends.
  ElementListCache element_list;

  // What the extension's prelude returned: the object whose functions are the entries.
  std::unique_ptr<JS::PersistentRootedValue> extension_value;

  // Rewrites console input that needs top-level await (console-await.js), made only for an engine that takes it:
  // an extension's engine (a plugin's) and a file run's take none.
  bool takes_console_input = false;
  std::unique_ptr<JS::PersistentRootedValue> console_rewriter;

  std::deque<PendingJob> jobs;
  std::vector<RecordedRejection> rejections;
  std::map<std::string, std::unique_ptr<JS::PersistentRootedObject>, std::less<>> modules;
  // The module whose `import.meta.main` is true.
  std::string main_module_name;

  // Limits of the run in progress.
  std::optional<int64_t> deadline_ns;
  int64_t next_poll_ns = 0;
  StopKind stop = StopKind::kNone;
  bool armed = false;
  // Memory the engine's objects hold outside the collected heap: carried from earlier runs, plus this run's
  // growth of the allocator's count less what natives kept.
  int64_t carried_malloc_bytes = 0;
  uint64_t run_malloc_start = 0;
  // What the run's natives kept (the document's growth, mostly): finished natives, and the allocator's count when
  // the outermost native in progress began.
  int64_t native_malloc_bytes = 0;
  std::optional<uint64_t> native_start_bytes;
  uint64_t last_collected_usage = 0;
  // The run's model and what its undo history kept when the run began.
  uint64_t run_model_serial = 0;
  uint64_t run_history_start = 0;
  // The run's stop, which the kernel calls its natives make carry into their long loops on every thread; the scope
  // installs it on the engine's thread for the run.
  std::optional<parallel::StopToken> stop_token;
  std::optional<parallel::StopScope> stop_scope;

  bool Stopped() const { return stop != StopKind::kNone; }
};

// The engine whose global the context is in; null outside every engine.
EngineState* CurrentEngine(JSContext* cx);
EngineState* EngineOfGlobal(JSObject* global);

}  // namespace scripting::detail
