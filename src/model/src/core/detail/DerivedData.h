// Staleness of the per-context derived data, shared by change notes, journal replay and the rebuild.
#pragma once

#include <cstdint>

namespace model::detail {

class ModelState;

// Grows the per-context derived entries to the number of contexts; new entries start stale.
void GrowContextDerived(ModelState& state);
// Flags a context for the next rebuild; `geometry` also flags its vertices as changed.
void MarkContextStale(ModelState& state, uint64_t context, bool geometry);

}  // namespace model::detail
