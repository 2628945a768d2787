// A scope timed as one stage of an edit for the stage table (model/StageTimes.h); a scope inside another pauses it.
#pragma once

#include <chrono>

#include "model/StageTimes.h"

namespace model::detail {

class StageScope {
 public:
  explicit StageScope(EditStage stage);
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;
  ~StageScope();

 private:
  void Charge(std::chrono::steady_clock::time_point now);

  EditStage stage_;
  bool on_;
  StageScope* outer_ = nullptr;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace model::detail
