// The walk under VisitContextOccurrences, for callers inside the kernel that already hold a first occurrence.
#pragma once

#include <expected>

#include "model/ContextOccurrence.h"

namespace model::detail {

// Visits `start` and everything nested below it in the walk's order; the first error lands in `result` and stops
// the walk. The depth is followed with a stack of its own, so deep nesting cannot exhaust the call stack. A container
// whose definition `enter` (when given) refuses is skipped with everything in it.
void WalkContextOccurrence(std::expected<void, ModelError>& result, const ContextOccurrence& start,
                           const ContextOccurrenceVisitor& visit, const ContextOccurrenceFilter* enter = nullptr);

}  // namespace model::detail
