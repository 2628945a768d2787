// The wall time long paths spend in each of their stages while recording is on: the figures a benchmark prints as
// its stage table. Edits time their stages as scopes, summed over every edit; a save or an open marks the end of
// each stage in turn. Off by default, when a stage costs one relaxed load.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

struct StageTime {
  std::string_view name;
  double seconds = 0;
  friend bool operator==(const StageTime&, const StageTime&) = default;
};

// A marked stage runs from the previous mark of its thread (or the start of recording) to its own mark, so marked
// stages follow one another; edit stages nest, a nested one counting for itself alone, and may run inside a marked
// one: the two lists are summed apart.
struct StageTimes {
  std::vector<StageTime> marked;  // in the order first marked; a stage marked again adds to its time
  std::vector<StageTime> edits;   // every edit stage in its order once any ran, none before
  friend bool operator==(const StageTimes&, const StageTimes&) = default;
};

// Turns recording on or off and clears the times.
void RecordStageTimes(bool on);
// The times since the last call or the last RecordStageTimes, cleared.
[[nodiscard]] StageTimes TakeStageTimes();

}  // namespace model
