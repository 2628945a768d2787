// Arming, checking and ending a run's deadline, stop poll and memory budgets.
#include "engine/Limits.h"

#include <js/GCAPI.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <chrono>

#include "application/document/DocumentTask.h"
#include "detail/AllocatedBytes.h"
#include "model/Model.h"
#include "model/ModelMemory.h"

namespace scripting::detail {
namespace {

constexpr int64_t kPollSpacingNs = 50'000'000;
constexpr double kLargestPresentationShare = 16.0;

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the run's natives kept so far, the one in progress included.
int64_t NativeGrowth(const EngineState& engine, uint64_t now) {
  int64_t growth = engine.native_malloc_bytes;
  if (engine.native_start_bytes) growth += static_cast<int64_t>(now) - static_cast<int64_t>(*engine.native_start_bytes);
  return growth;
}

// The run's growth outside the collected heap that its JavaScript holds.
int64_t RunMallocGrowth(const EngineState& engine, uint64_t now) {
  return static_cast<int64_t>(now) - static_cast<int64_t>(engine.run_malloc_start) - NativeGrowth(engine, now);
}

// What the engine's objects hold outside the collected heap: carried from earlier runs, and this run's growth.
uint64_t JavaScriptOutsideHeap(const EngineState& engine) {
  return static_cast<uint64_t>(
      std::max<int64_t>(0, engine.carried_malloc_bytes + RunMallocGrowth(engine, BudgetedBytes())));
}

uint64_t JavaScriptInUse(const EngineState& engine) {
  return js::GetGCHeapUsageForObjectZone(*engine.global) + JavaScriptOutsideHeap(engine);
}

model::Model* LeasedModel(const EngineState& engine) {
  return engine.binding.lease != nullptr ? &engine.binding.lease->task.model : nullptr;
}

// What the undo history of the run's model keeps now beyond what it kept when the run began; a model the run
// opened counts its whole history.
int64_t HistoryGrowth(const EngineState& engine) {
  const model::Model* model = LeasedModel(engine);
  if (model == nullptr) return 0;
  const int64_t kept = static_cast<int64_t>(model->GetUndoHistoryBytes());
  return model->GetSerial() == engine.run_model_serial ? kept - static_cast<int64_t>(engine.run_history_start) : kept;
}

// What the run's natives added to the document and its derived data, less what the history keeps of it, which the
// history's own cap governs: records the run made and deleted again leave the count once their memory goes.
uint64_t ModelGrowth(const EngineState& engine) {
  return static_cast<uint64_t>(std::max<int64_t>(0, NativeGrowth(engine, BudgetedBytes()) - HistoryGrowth(engine)));
}

// Inside a native only the memory outside the collected heap is counted: the heap does not grow while the native
// runs, and collecting there could move objects the native still reaches. A heap grown past the limit is found
// once the native has returned.
bool OverJavaScriptLimit(JSContext* context, EngineState& engine, bool inside_native) {
  const uint64_t limit = engine.options->memory_limit;
  if (limit == 0) return false;
  if (inside_native) return JavaScriptOutsideHeap(engine) > limit;
  const uint64_t usage = JavaScriptInUse(engine);
  if (usage <= limit) return false;
  // Garbage counts until the collector has run, so collect once per eighth of the limit grown before refusing.
  if (usage < engine.last_collected_usage + limit / 8) return true;
  JS_GC(context);
  engine.last_collected_usage = JavaScriptInUse(engine);
  return engine.last_collected_usage > limit;
}

// The growth with what showing it costs, which the host builds once the run has ended and can no longer stop.
bool OverModelGrowthLimit(const EngineState& engine) {
  const uint64_t limit = engine.options->model_growth_limit;
  if (limit == 0) return false;
  const double share = std::clamp(engine.options->presentation_share, 0.0, kLargestPresentationShare);
  return static_cast<double>(ModelGrowth(engine)) * (1.0 + share) > static_cast<double>(limit);
}

// Why the kernel's loops stopped, as the run tells it.
StopKind KindOf(parallel::StopCause cause) {
  switch (cause) {
    case parallel::StopCause::kDeadline:
      return StopKind::kTimeLimit;
    case parallel::StopCause::kBudget:
      return StopKind::kMemory;
    case parallel::StopCause::kNone:
    case parallel::StopCause::kRequested:
    case parallel::StopCause::kShutdown:
      break;
  }
  return StopKind::kCanceled;
}

}  // namespace

uint64_t BudgetedBytes() {
  return AllocatedBytes() + model::RegionBytesInUse();
}

void StartLimits(JSContext* context, EngineState& engine) {
  engine.stop = StopKind::kNone;
  engine.deadline_ns.reset();
  engine.next_poll_ns = 0;
  engine.run_malloc_start = BudgetedBytes();
  engine.native_malloc_bytes = 0;
  engine.native_start_bytes.reset();
  engine.last_collected_usage = 0;
  const model::Model* model = LeasedModel(engine);
  engine.run_model_serial = model != nullptr ? model->GetSerial() : 0;
  engine.run_history_start = model != nullptr ? model->GetUndoHistoryBytes() : 0;
  parallel::StopTrips trips{.owner_poll = [context, &engine] { return !MayContinue(context, engine, true); }};
  if (engine.options != nullptr && engine.options->time_limit) {
    const auto now = std::chrono::steady_clock::now();
    engine.deadline_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() +
                         std::chrono::nanoseconds(*engine.options->time_limit).count();
    trips.deadline = now + *engine.options->time_limit;
  }
  engine.stop_scope.reset();
  engine.stop_token.emplace(std::move(trips));
  engine.stop_scope.emplace(&*engine.stop_token);
  engine.armed = true;
}

bool MayContinue(JSContext* context, EngineState& engine, bool inside_native) {
  if (!engine.armed || engine.options == nullptr) return true;
  NoteKernelStop(engine);
  if (engine.Stopped()) return false;
  const int64_t now = SteadyNow();
  if (engine.deadline_ns && now >= *engine.deadline_ns) {
    engine.stop = StopKind::kTimeLimit;
    return false;
  }
  if (engine.options->interrupt_poll && now >= engine.next_poll_ns) {
    engine.next_poll_ns = now + kPollSpacingNs;
    if (engine.options->interrupt_poll()) {
      engine.stop = StopKind::kCanceled;
      return false;
    }
  }
  if (OverJavaScriptLimit(context, engine, inside_native)) {
    engine.stop = StopKind::kMemory;
    return false;
  }
  if (OverModelGrowthLimit(engine)) {
    engine.stop = StopKind::kModelGrowth;
    return false;
  }
  return true;
}

void NoteKernelStop(EngineState& engine) {
  if (!engine.Stopped() && engine.stop_token && engine.stop_token->Stopped()) {
    engine.stop = KindOf(engine.stop_token->Cause());
  }
}

void EndLimits(EngineState& engine) {
  engine.armed = false;
  engine.stop_scope.reset();
  engine.stop_token.reset();
  engine.carried_malloc_bytes =
      std::max<int64_t>(0, engine.carried_malloc_bytes + RunMallocGrowth(engine, BudgetedBytes()));
}

}  // namespace scripting::detail
