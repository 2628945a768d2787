// The change journal: what one piece of editing changed, with its nesting, capture and replay.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/CreatedMembershipLog.h"
#include "core/detail/CreatedRecords.h"
#include "core/detail/EntityRecord.h"
#include "core/detail/FreshRuns.h"
#include "core/detail/IdRuns.h"
#include "core/detail/PositionImages.h"
#include "core/detail/RecordImages.h"
#include "foundation/units/UnitSettings.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"

namespace model::detail {

class ModelState;

// One membership of one list: ordered by context, then list, then id.
struct MembershipKey {
  uint64_t id = 0;
  ListNumber list = ListNumber::kElements;
  uint64_t context = 0;

  friend bool operator==(const MembershipKey&, const MembershipKey&) = default;
  friend std::strong_ordering operator<=>(const MembershipKey& a, const MembershipKey& b) {
    if (auto c = a.context <=> b.context; c != 0) return c;
    if (auto c = a.list <=> b.list; c != 0) return c;
    return a.id <=> b.id;
  }
};

struct Journal {
  using Memberships = std::map<MembershipKey, BeforeAfter<bool>>;

  std::optional<BeforeAfter<units::UnitSettings>> units;
  std::optional<BeforeAfter<std::vector<Scene>>> scenes;
  std::optional<BeforeAfter<SceneTransition>> scene_transition;
  std::optional<BeforeAfter<SunSettings>> sun;
  // Plugin id -> its document-level data (absent when the plugin had none). std::string orders by unsigned bytes.
  std::map<std::string, BeforeAfter<std::optional<std::string>>> document_data;
  // Full images of pre-existing records that were edited or deleted.
  RecordImages records;
  // The positions of pre-existing vertices that changed nothing else; no id is in both `records` and `positions`.
  PositionImages positions;
  // Net membership changes of ids the journal did not create.
  Memberships memberships;
  // The ids appended while the journal was open: [created_begin, created_end).
  uint64_t created_begin = 0;
  uint64_t created_end = 0;
  // The created records while they are out of the model (after a backward replay).
  CreatedRecords created_after;
  CreatedMembershipLog created_memberships;
  // Bulk-written runs of the created ids, kept only while writer scopes are open.
  FreshRuns fresh_runs;
  std::vector<uint64_t> created_contexts;
  std::vector<uint64_t> retired_contexts;

  bool IsEmpty() const;
  bool IsCreated(uint64_t id) const { return id >= created_begin && id < created_end; }
  bool HasCreated() const { return created_end != created_begin; }
  // Extends the created range by an appended id; ids must ascend.
  void NoteCreated(uint64_t id) {
    if (HasCreated() && id == created_end) {
      created_end = id + 1;
    } else {
      StartOrSkipCreated(id);
    }
  }
  // Folds a finished child journal into this one; where both recorded something, this journal's start wins.
  void Nest(Journal&& child);
  // NoteCreated for a first id, or one past a gap.
  void StartOrSkipCreated(uint64_t id);
  // Every id the journal touched (records, their edge ends, memberships, creations).
  IdRuns TouchedIds() const;
};

// Fills every after half from the model as it is now.
void CaptureAfterImages(const ModelState& state, Journal& journal);

// Applies the after halves (forward) or the before halves (backward). `finalize` releases deleted payloads and
// rebuilds derived data afterwards; `tally` keeps the plugin-data tally current.
void ReplayJournal(ModelState& state, Journal& journal, bool forward, bool finalize, bool tally);

}  // namespace model::detail
