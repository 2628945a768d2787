// Summing the wall time of edit stages for the benchmarks' stage tables.
#include <atomic>
#include <cstdint>

#include "core/detail/StageScope.h"

namespace model {
namespace {
namespace stage_times {

std::atomic<bool> recording{false};
std::array<std::atomic<int64_t>, static_cast<size_t>(EditStage::kCount)> nanoseconds{};
thread_local detail::StageScope* innermost = nullptr;

}  // namespace stage_times
}  // namespace

std::string_view EditStageName(EditStage stage) {
  switch (stage) {
    case EditStage::kPaste:
      return "paste";
    case EditStage::kIntersection:
      return "intersection";
    case EditStage::kClassification:
      return "classification";
    case EditStage::kRebuild:
      return "rebuild";
    case EditStage::kPublication:
      return "publication";
    case EditStage::kCleanup:
      return "cleanup";
    case EditStage::kValidation:
      return "validation";
    case EditStage::kCommit:
      return "commit";
    case EditStage::kDerivedData:
      return "derived data";
    case EditStage::kCount:
      break;
  }
  return "?";
}

void RecordStageTimes(bool on) {
  stage_times::recording.store(on, std::memory_order_relaxed);
  for (std::atomic<int64_t>& sum : stage_times::nanoseconds) sum.store(0, std::memory_order_relaxed);
}

StageSeconds TakeStageTimes() {
  StageSeconds seconds{};
  for (size_t i = 0; i < seconds.size(); ++i) {
    seconds[i] = static_cast<double>(stage_times::nanoseconds[i].exchange(0, std::memory_order_relaxed)) * 1e-9;
  }
  return seconds;
}

namespace detail {

StageScope::StageScope(EditStage stage) : stage_(stage), on_(stage_times::recording.load(std::memory_order_relaxed)) {
  if (!on_) return;
  since_ = std::chrono::steady_clock::now();
  outer_ = stage_times::innermost;
  if (outer_ != nullptr) outer_->Charge(since_);
  stage_times::innermost = this;
}

StageScope::~StageScope() {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  Charge(now);
  stage_times::innermost = outer_;
  if (outer_ != nullptr) outer_->since_ = now;
}

void StageScope::Charge(std::chrono::steady_clock::time_point now) {
  stage_times::nanoseconds[static_cast<size_t>(stage_)].fetch_add(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - since_).count(), std::memory_order_relaxed);
  since_ = now;
}

}  // namespace detail
}  // namespace model
