// Timing a path's stages for the stage table (model/StageTimes.h): a scope timed as one stage of an edit, where a
// scope inside another pauses it, and the mark that ends a stage of a save or an open.
#pragma once

#include <chrono>
#include <string_view>

#include "model/StageTimes.h"

namespace model::detail {

// Ends the marked stage `name` on the calling thread, begun at its previous mark or when recording began. The name
// is kept while recording, so it must be a literal.
void MarkStage(std::string_view name);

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
