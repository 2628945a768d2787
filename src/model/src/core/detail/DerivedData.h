// Staleness of the per-context derived data, shared by change notes, journal replay and the rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/ModelState.h"

namespace model::detail {

class ModelState;

// Flags a context for the next rebuild; `whole` has it redo every entity box instead of the touched ones.
void MarkContextStale(ModelState& state, uint64_t context, bool whole);
// Notes that a record of one of the context's lists is about to change, enter or leave the list; called before the
// change, so a vertex still holds its old position.
void NoteDerivedChange(ModelState& state, uint64_t context, ListNumber list, EntityId id);
// What a rebuild gives a live context from its records: the span of its vertices, its bounds with its placements,
// and its hull, the contexts it places taken with the hulls they keep (made from their records where they keep
// none). For the test build's checks of derived data taken from elsewhere; changes nothing.
struct RecordedDerived {
  std::optional<BBox3> geometry_bounds;
  std::optional<BBox3> bounds;
  std::vector<Point3> hull;
};
[[nodiscard]] RecordedDerived DerivedFromRecords(const ModelState& state, uint64_t context);
// The hulls a rebuild would make for the placed contexts of at least `least_vertices` vertices that place nothing.
// Reads the records checked and changes nothing, so it may run beside a validation of the same state.
[[nodiscard]] ReadyHulls HullsOfLargeContexts(const ModelState& state, size_t least_vertices);

}  // namespace model::detail
