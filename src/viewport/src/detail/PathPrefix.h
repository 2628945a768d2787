// Comparing instance paths by their steps: containment in an editing path and the id order of picks.
#pragma once

#include <cstdint>
#include <vector>

#include "model/InstancePath.h"

namespace viewport::detail {

// Every step of `prefix` equals the step at the same position of `path` (same model, same id); leaves are
// ignored and an empty prefix starts every path.
[[nodiscard]] bool PathStartsWith(const model::InstancePath& path, const model::InstancePath& prefix);

// The ids of the path's steps, then of its leaf when it has one.
[[nodiscard]] std::vector<uint64_t> PathIdSequence(const model::InstancePath& path);

}  // namespace viewport::detail
