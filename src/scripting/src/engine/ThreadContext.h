// The one JavaScript context of a thread, shared by every engine made on it, with the watchdog that makes the
// engine look at its limits while a run is armed.
#pragma once

#include <js/GCVector.h>
#include <jsapi.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scripting::detail {

struct EngineState;

class ThreadContext {
 public:
  // This thread's context, made on first use; null when the engine cannot be started.
  static ThreadContext* Get();
  ~ThreadContext();

  JSContext* Context() const { return context_; }
  // While armed, the running script is interrupted every 10 ms so that its limits are checked.
  void Arm();
  void Disarm();
  // Moves the engine's finalization-registry cleanups, queued by the collector, into its jobs.
  void TakeCleanups(EngineState& engine);
  // The engine's entity wrappers are swept after each collection until the engine is forgotten.
  void RememberEngine(EngineState& engine);
  // Forgets what the context holds for an engine that is going away.
  void ForgetEngine(const EngineState& engine);
  // Takes the zone of an engine that went away, holding `bytes` of collected heap, for a collection of the zones
  // so left: at once when they hold enough together, else with a later engine's.
  void CollectDeadZone(JS::Zone* zone, uint64_t bytes);

 private:
  class JobQueue;
  ThreadContext() = default;
  bool Start();
  void WatchdogLoop();
  void RemoveCleanups(const EngineState& engine, const std::function<void(JSObject*)>& take);
  static void OnFinalizationCleanup(JSFunction* cleanup, JSObject* incumbent_global, void* data);
  static void OnWeakPointerSweep(JSTracer* tracer, void* data);
  static void OnZoneDestroyed(JS::GCContext* gc, JS::Zone* zone);

  struct DeadZone {
    JS::Zone* zone;
    uint64_t bytes;
  };

  JSContext* context_ = nullptr;
  std::unique_ptr<JobQueue> job_queue_;
  // Filled while the collector runs, which is no time to make roots; the engines below match the functions.
  std::unique_ptr<JS::PersistentRooted<JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>>> cleanups_;
  std::vector<EngineState*> cleanup_engines_;
  std::vector<EngineState*> engines_;
  // Zones of engines gone and not yet collected; any collection that destroys one takes it off.
  std::vector<DeadZone> dead_zones_;
  uint64_t dead_zone_bytes_ = 0;
  std::thread watchdog_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false;
  bool quit_ = false;
};

}  // namespace scripting::detail
