// A thread's shared JavaScript context, its start-up and the watchdog that interrupts armed runs.
#include "engine/ThreadContext.h"

#include <js/ContextOptions.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Modules.h>
#include <js/Promise.h>
#include <js/Stack.h>
#include <js/Zone.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>
#include <optional>

#include "engine/EngineState.h"
#include "engine/EntityWrappers.h"
#include "engine/Limits.h"
#include "engine/Modules.h"
#include "engine/Rejections.h"

namespace scripting::detail {
namespace {

constexpr uint32_t kContextHeapLimit = 0xffffffff;
// Deep recursion must end in the engine's own stack-overflow error, well before the thread's stack does.
constexpr size_t kNativeStackQuota = 512 * 1024;
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(10);
// Runs of a function or loop before the engine gives it inline caches or compiles it. Each engine has its own
// zone, so every engine compiles its own code, and each compiled piece costs two page-protection changes: with the
// engine's defaults (10 runs for the caches, 100 for the compiler) the one-off set-up code of every plugin engine
// was compiled, which cost more than running it. Both tiers wait for the same count: the interpreter hands code to
// the compiler at its own count, whatever the caches' count says. Hot code still reaches the compiled tiers after a
// thousand runs.
constexpr uint32_t kCacheWarmUpRuns = 1000;

// The library is started once per process, before the first context, and shut down at exit after the contexts
// (the main thread's goes with its thread-local storage, before static destructors run): its helper threads must
// be gone before the library's own static objects are destroyed.
class EngineLibrary {
 public:
  EngineLibrary() : started_(JS_Init()) {}
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;
  ~EngineLibrary() {
    if (started_) JS_ShutDown();
  }
  bool Started() const { return started_; }

 private:
  bool started_;
};

bool InitializeEngineLibrary() {
  static const EngineLibrary library;
  return library.Started();
}

// The warm-up is the process's, not a context's: set once, by the first context made.
void SetWarmUp(JSContext* context) {
  static std::once_flag once;
  std::call_once(once, [context] {
    JS_SetGlobalJitCompilerOption(context, JSJITCOMPILER_BASELINE_INTERPRETER_WARMUP_TRIGGER, kCacheWarmUpRuns);
    JS_SetGlobalJitCompilerOption(context, JSJITCOMPILER_BASELINE_WARMUP_TRIGGER, kCacheWarmUpRuns);
  });
}

// Zones of engines gone are collected once they hold this much together. A file run naming the namespace leaves
// about 250 KB: collecting each as its engine went cost about as much as the rest of a small run's set-up, and more
// on a busy machine, where the collection waits for the engine's helper threads.
constexpr uint64_t kDeadZoneBytes = 3 << 20;

// The context of this thread while it may destroy zones, for the callback that has no data of its own.
thread_local ThreadContext* zone_owner = nullptr;

bool OnInterrupt(JSContext* context) {
  EngineState* engine = CurrentEngine(context);
  return engine == nullptr || MayContinue(context, *engine);
}

}  // namespace

// Every engine's jobs are kept apart, each with the access restriction current when it was queued.
class ThreadContext::JobQueue final : public JS::JobQueue {
 public:
  JSObject* getIncumbentGlobal(JSContext* context) override { return JS::CurrentGlobalOrNull(context); }

  bool enqueuePromiseJob(JSContext* context, JS::HandleObject /*promise*/, JS::HandleObject job,
                         JS::HandleObject /*allocation_site*/, JS::HandleObject /*incumbent_global*/) override {
    EngineState* engine = CurrentEngine(context);
    if (engine == nullptr) {
      JS_ReportErrorASCII(context, "A promise job was queued outside every engine");
      return false;
    }
    engine->jobs.push_back(
        {std::make_unique<JS::PersistentRootedObject>(context, job), engine->binding.access_restriction});
    return true;
  }

  // Only the debugger's job-queue interruption calls this; engines drain their own queues.
  void runJobs(JSContext* /*context*/) override {}

  bool empty() const override { return true; }

 private:
  js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext* /*context*/) override { return js::MakeUnique<SavedJobQueue>(); }
};

ThreadContext* ThreadContext::Get() {
  thread_local std::optional<std::unique_ptr<ThreadContext>> slot;
  if (!slot) {
    std::unique_ptr<ThreadContext> made(new ThreadContext());
    if (!made->Start()) made.reset();
    slot = std::move(made);
  }
  return slot->get();
}

bool ThreadContext::Start() {
  if (!InitializeEngineLibrary()) return false;
  context_ = JS_NewContext(kContextHeapLimit);
  if (context_ == nullptr) return false;
  JS_SetNativeStackQuota(context_, kNativeStackQuota);
  // Neither scripts nor plugins are offered WebAssembly: without it the engines define no such global.
  JS::ContextOptionsRef(context_).setWasm(false);
  SetWarmUp(context_);
  if (!JS::InitSelfHostedCode(context_)) return false;
  job_queue_ = std::make_unique<JobQueue>();
  JS::SetJobQueue(context_, job_queue_.get());
  JS::SetPromiseRejectionTrackerCallback(context_, TrackRejection);
  cleanups_ = std::make_unique<JS::PersistentRooted<JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>>>(context_);
  JS::SetHostCleanupFinalizationRegistryCallback(context_, OnFinalizationCleanup, this);
  if (!JS_AddWeakPointerZonesCallback(context_, OnWeakPointerSweep, this)) return false;
  JS_AddInterruptCallback(context_, OnInterrupt);
  zone_owner = this;
  JS_SetDestroyZoneCallback(context_, OnZoneDestroyed);
  InstallModuleHooks(JS_GetRuntime(context_));
  watchdog_ = std::thread([this] { WatchdogLoop(); });
  return true;
}

ThreadContext::~ThreadContext() {
  if (watchdog_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
  }
  cleanups_.reset();
  if (zone_owner == this) zone_owner = nullptr;
  if (context_ != nullptr) JS_DestroyContext(context_);
}

void ThreadContext::Arm() {
  {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }
  wake_.notify_all();
}

void ThreadContext::Disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
}

void ThreadContext::WatchdogLoop() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!armed_) {
      wake_.wait(lock, [this] { return quit_ || armed_; });
      continue;
    }
    wake_.wait_for(lock, kWatchdogPeriod, [this] { return quit_ || !armed_; });
    if (armed_ && !quit_) JS_RequestInterruptCallback(context_);
  }
}

void ThreadContext::OnFinalizationCleanup(JSFunction* cleanup, JSObject* incumbent_global, void* data) {
  auto& thread = *static_cast<ThreadContext*>(data);
  EngineState* engine = incumbent_global == nullptr ? nullptr : EngineOfGlobal(incumbent_global);
  if (engine == nullptr || !thread.cleanups_->get().append(JS_GetFunctionObject(cleanup))) return;
  thread.cleanup_engines_.push_back(engine);
}

void ThreadContext::TakeCleanups(EngineState& engine) {
  RemoveCleanups(engine, [&](JSObject* cleanup) {
    engine.jobs.push_back(
        {std::make_unique<JS::PersistentRootedObject>(context_, cleanup), engine.binding.access_restriction});
  });
}

void ThreadContext::RememberEngine(EngineState& engine) {
  engines_.push_back(&engine);
}

void ThreadContext::ForgetEngine(const EngineState& engine) {
  RemoveCleanups(engine, [](JSObject*) {});
  std::erase(engines_, &engine);
}

void ThreadContext::CollectDeadZone(JS::Zone* zone, uint64_t bytes) {
  dead_zones_.push_back({zone, bytes});
  dead_zone_bytes_ += bytes;
  if (dead_zone_bytes_ < kDeadZoneBytes) return;
  for (const DeadZone& dead : dead_zones_) JS::PrepareZoneForGC(context_, dead.zone);
  JS::NonIncrementalGC(context_, JS::GCOptions::Normal, JS::GCReason::API);
  // A zone something still held is left to the collector's own schedule.
  dead_zones_.clear();
  dead_zone_bytes_ = 0;
}

void ThreadContext::OnZoneDestroyed(JS::GCContext* /*gc*/, JS::Zone* zone) {
  ThreadContext* thread = zone_owner;
  if (thread == nullptr) return;
  const auto dead = std::ranges::find(thread->dead_zones_, zone, &DeadZone::zone);
  if (dead == thread->dead_zones_.end()) return;
  thread->dead_zone_bytes_ -= dead->bytes;
  thread->dead_zones_.erase(dead);
}

void ThreadContext::OnWeakPointerSweep(JSTracer* tracer, void* data) {
  for (EngineState* engine : static_cast<ThreadContext*>(data)->engines_) SweepEntityWrappers(tracer, *engine);
}

void ThreadContext::RemoveCleanups(const EngineState& engine, const std::function<void(JSObject*)>& take) {
  auto& cleanups = cleanups_->get();
  size_t kept = 0;
  for (size_t index = 0; index < cleanups.length(); ++index) {
    if (cleanup_engines_[index] == &engine) {
      take(cleanups[index]);
      continue;
    }
    cleanups[kept] = cleanups[index];
    cleanup_engines_[kept++] = cleanup_engines_[index];
  }
  cleanups.shrinkTo(kept);
  cleanup_engines_.resize(kept);
}

}  // namespace scripting::detail
