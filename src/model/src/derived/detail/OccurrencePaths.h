// The occurrence walk's one path, cut back and made one step longer as the walk moves, without checking every step
// again: the walk makes each path from one it checked, with a step it read from that path's own context, so only the
// new step needs a look. Copying or checking the whole path instead costs its depth at every occurrence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"

namespace model::detail {

class OccurrencePaths {
 public:
  // Cuts `path` (valid, without a leaf) back to its first `steps` steps, which must point into `context`, and
  // appends `container`. Fails as InstancePath::Append does when `container` is no live group or component instance
  // that `context` holds, and leaves the path cut back then.
  [[nodiscard]] static std::expected<void, ModelError> Extend(InstancePath& path, size_t steps, uint64_t context,
                                                              const DrawingElement& container);
  // A path of the same model with no steps, to stand in for one the walk keeps elsewhere.
  [[nodiscard]] static InstancePath Detached(const InstancePath& path);
};

}  // namespace model::detail
