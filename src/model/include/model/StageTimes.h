// The wall time edits spend in each of their stages, summed over the calling thread's edits while recording is on:
// the figures a benchmark prints as its stage table. Off by default, when a stage costs one relaxed load.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace model {

enum class EditStage : size_t {
  kPaste,           // copying operands into a result
  kIntersection,    // pairing faces and finding where they cross
  kClassification,  // operand shells and which side of them each face lies
  kRebuild,         // inserting edges and splitting faces along them
  kPublication,     // writing planned faces of integrated geometry
  kCleanup,         // erasing what the result leaves out, merging seams
  kValidation,      // the record checks and the closed-solid check
  kCommit,          // turning the operation into a history entry
  kDerivedData,     // bounds, hulls and indices rebuilt for the changed contexts
  kCount,
};

[[nodiscard]] std::string_view EditStageName(EditStage stage);

// Seconds per stage; a nested stage's time counts for it alone, not for the stage around it.
using StageSeconds = std::array<double, static_cast<size_t>(EditStage::kCount)>;

// Turns recording on or off and clears the sums.
void RecordStageTimes(bool on);
// The sums since the last call or the last RecordStageTimes, cleared.
[[nodiscard]] StageSeconds TakeStageTimes();

}  // namespace model
