// The undo history of one model: the active operation, the open writer scopes and the committed entries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/detail/Journal.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ChangeCategory.h"

namespace model::detail {

// The running operation, between BeginOperation and its commit or abort.
struct ActiveOperation {
  uint64_t token = 0;
  std::string name;
  Journal changes;
  ChangeCategory categories = ChangeCategory::kNone;
  std::vector<uint64_t> changed_contexts;  // ascending, distinct
  std::map<uint64_t, ChangeCategory> context_categories;
  // Contexts whose only change so far was one rigid motion of all their vertices (see ModelChangeSet).
  std::map<uint64_t, cgmath::Affine3<double>> context_motions;
};

// One committed operation.
struct HistoryEntry {
  uint64_t first_position = 0;  // the revision its commit produced
  uint64_t position = 0;        // the revision of its latest amend
  std::string name;
  Journal changes;
  ChangeCategory categories = ChangeCategory::kNone;
  std::vector<uint64_t> changed_contexts;
  std::map<uint64_t, ChangeCategory> context_categories;
  std::vector<uint64_t> amend_positions;
  uint64_t bytes = 0;

  // An estimate from fixed per-item sizes and capacities, so trimming does not depend on the allocator.
  uint64_t ComputeBytes() const;
  bool CoversPosition(uint64_t history_position) const;
  // The last position the entry stands for: its last amend, else its first position.
  uint64_t LastPosition() const { return amend_positions.empty() ? first_position : amend_positions.back(); }
};

struct PositionRange {
  uint64_t first = 0;
  uint64_t last = 0;
};

struct History {
  uint64_t next_token = 1;
  std::optional<ActiveOperation> active;
  std::vector<Journal> scopes;  // one per open writer scope; the last is the top
  std::vector<uint64_t> pending_release;
  std::vector<HistoryEntry> entries;  // oldest first
  uint64_t cursor = 0;                // entries [0, cursor) can be undone, [cursor, size) redone
  uint64_t base_position = 0;
  uint64_t trimmed_through = 0;
  std::vector<PositionRange> discarded_ranges;  // ascending by first
  uint64_t total_bytes = 0;
  uint64_t max_entries = 500;
  uint64_t max_bytes = 268435456;

  // Recomputes the entry's bytes and corrects total_bytes by the difference.
  void Reaccount(HistoryEntry& entry);
  // Drops the oldest entries while more than max_entries are undoable, or while the undoable ones weigh more
  // than max_bytes and three or more are undoable.
  void Trim();
  // Destroys the redo entries, remembering the positions they covered.
  void DiscardRedo();
  // The position of the newest applied entry, or base_position when none is applied.
  uint64_t CurrentPosition() const;
  // Whether the state reached at a remembered position is part of the current line of history.
  bool IsPositionApplied(uint64_t history_position) const;
};

uint64_t PayloadHeapBytes(const EntityRecord& record);

}  // namespace model::detail
