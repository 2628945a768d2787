// The steps every engine run shares: beginning, draining its jobs, settling its value and finishing.
#include "engine/Run.h"

#include <fmt/format.h>
#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>
#include <js/Promise.h>

#include "engine/Limits.h"
#include "engine/ThreadContext.h"

namespace scripting::detail {
namespace {

// Carries one run from its start to its outcome over the shared EngineState. BeginRun resets what
// the last run could have left and arms the limits, DrainJobs works off the queue, Settle drains,
// disarms and reads the evaluated value, and FinishRun clears up and turns the stop kind or the
// failure into a ScriptError. BeginRun must come first, since FinishRun dereferences the options
// pointer it stores. The lease and the options are kept by address, so both must outlive the run.
constexpr std::string_view kNeverSettles =
    "Script did not finish: a top-level await is waiting for a promise that never settles";
constexpr uint64_t kMebibyte = 1 << 20;

// Only the oldest recorded rejection is reported, under a prefix that tells it from an exception
// thrown directly; the rest go when FinishRun clears the list.
std::optional<Failure> UnhandledRejection(JSContext* context, EngineState& engine, std::string_view location) {
  if (engine.rejections.empty()) return std::nullopt;
  JS::RootedValue reason(context, *engine.rejections.front().reason);
  Failure failure = ExceptionText(context, reason, location);
  failure.message = "Unhandled promise rejection: " + failure.message;
  return failure;
}

}  // namespace

void BeginRun(JSContext* context, EngineState& engine, Lease& lease, const RunOptions& options) {
  engine.rejections.clear();
  engine.binding.access_restriction = 0;
  engine.binding.lease = &lease;
  engine.options = &options;
  StartLimits(context, engine);
  engine.thread->Arm();
}

// Can be called more than once in a run: a failing job, Settle and FinishRun each do so.
void Disarm(EngineState& engine) {
  engine.armed = false;
  engine.thread->Disarm();
}

std::optional<Failure> DrainJobs(JSContext* context, EngineState& engine, std::string_view location) {
  while (!engine.Stopped()) {
    // Cleanups are asked for only once the queue is dry. If that adds jobs the loop goes on; the
    // second check ends the drain only when there is still nothing to run.
    if (engine.jobs.empty()) engine.thread->TakeCleanups(engine);
    if (engine.jobs.empty()) {
      // Until the queue runs dry, every WeakRef target read during the run stays alive.
      JS::ClearKeptObjects(context);
      return std::nullopt;
    }
    // Moved out and popped before the call, so whatever the job does to the queue cannot touch the
    // job being run.
    PendingJob job = std::move(engine.jobs.front());
    engine.jobs.pop_front();
    // A job runs under the access restriction recorded with it. The earlier one is put back
    // whether the call succeeds or fails, so it does not leak into the next job or the caller.
    const int32_t restriction = engine.binding.access_restriction;
    engine.binding.access_restriction = job.access_restriction;
    JS::RootedObject function(context, *job.function);
    JS::RootedValue ignored(context);
    bool succeeded = false;
    {
      JSAutoRealm realm(context, function);
      succeeded = JS::Call(context, JS::UndefinedHandleValue, function, JS::HandleValueArray::empty(), &ignored);
    }
    engine.binding.access_restriction = restriction;
    if (!succeeded) {
      Disarm(engine);
      return TakeException(context, location);
    }
  }
  // A stopped run reports no failure here; FinishRun reads the reason from `engine.stop`.
  return std::nullopt;
}

std::optional<Failure> Settle(JSContext* context, EngineState& engine, JS::HandleValue value, bool await_promise,
                              std::string_view location, JS::MutableHandleValue result) {
  std::optional<Failure> failure = DrainJobs(context, engine, location);
  Disarm(engine);
  if (failure || engine.Stopped()) return failure;
  // Stands for plain values; a fulfilled promise replaces it below with what it resolved to.
  result.set(value);
  if (await_promise && value.isObject()) {
    JS::RootedObject promise(context, &value.toObject());
    if (JS::IsPromiseObject(promise)) {
      switch (JS::GetPromiseState(promise)) {
        // The drain has ended without a stop, so no queued job is left that could settle the
        // promise.
        case JS::PromiseState::Pending:
          return Failure{engine.extension != nullptr && !engine.extension->pending_message.empty()
                             ? engine.extension->pending_message
                             : std::string(kNeverSettles),
                         std::nullopt};
        case JS::PromiseState::Rejected: {
          JS::RootedValue reason(context, JS::GetPromiseResult(promise));
          return ExceptionText(context, reason, location);
        }
        case JS::PromiseState::Fulfilled:
          result.set(JS::GetPromiseResult(promise));
          break;
      }
    }
  }
  // Checked last, so a rejected awaited promise is reported by its own reason, without the
  // unhandled-rejection prefix.
  return UnhandledRejection(context, engine, location);
}

std::optional<ScriptError> FinishRun(JSContext* context, EngineState& engine, std::optional<Failure> failure) {
  Disarm(engine);
  EndLimits(engine);
  engine.binding.lease = nullptr;
  engine.binding.closed_model = false;
  // Jobs a stopped or failed run left behind belong to it, not to the engine's next run.
  engine.jobs.clear();
  engine.rejections.clear();
  // References the namespace never wrapped would otherwise pile up in a long-lived engine.
  engine.binding.ReleaseUnadopted();
  engine.element_list.list.reset();
  if (JS_IsExceptionPending(context)) JS_ClearPendingException(context);
  const RunOptions& options = *engine.options;
  engine.options = nullptr;
  const uint64_t limit = options.memory_limit;
  // Adds the limit only when one is set and the text speaks of memory. The division rounds down:
  // 67108864 bytes read as 64 MiB, and one and a half MiB as 1.
  const auto memory_message = [&](std::string message) {
    if (limit != 0 && message.find("out of memory") != std::string::npos) {
      message += fmt::format("\nScripts may use up to {} MiB of JavaScript memory", limit / kMebibyte);
    }
    return message;
  };
  switch (engine.stop) {
    case StopKind::kCanceled:
      return ScriptError{ScriptError::kCanceled, "Script canceled", std::nullopt};
    case StopKind::kTimeLimit: {
      // A count of 1500 is shown as 1.5 s and one of 2000 as 2 s, since {:g} drops trailing zeros.
      const double seconds = options.time_limit ? static_cast<double>(options.time_limit->count()) / 1000.0 : 0.0;
      return ScriptError{ScriptError::kTimeLimit,
                         fmt::format("Script stopped: it ran longer than its {:g} s time limit", seconds),
                         std::nullopt};
    }
    case StopKind::kMemory:
      return ScriptError{ScriptError::kScriptFailed, memory_message("InternalError: out of memory"), std::nullopt};
    case StopKind::kModelGrowth:
      return ScriptError{ScriptError::kScriptFailed,
                         fmt::format("Script stopped: it added too much to the model\nScripts may add up to {} MiB to "
                                     "the model",
                                     options.model_growth_limit / kMebibyte),
                         std::nullopt};
    case StopKind::kNone:
      break;
  }
  if (!failure) return std::nullopt;
  return ScriptError{ScriptError::kScriptFailed, memory_message(std::move(failure->message)),
                     std::move(failure->error_line)};
}

}  // namespace scripting::detail
