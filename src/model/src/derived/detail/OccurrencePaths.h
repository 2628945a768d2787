// Paths one step longer than a path the occurrence walk already holds, made without checking every step again: the
// walk makes each path from one it checked, with a step it read from that path's own context, so only the new step
// needs a look. Checking the whole path instead costs its depth at every occurrence.
#pragma once

#include <cstdint>
#include <expected>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"

namespace model::detail {

class OccurrencePaths {
 public:
  // `path` must be valid, without a leaf, and point into `context`. Fails as InstancePath::Append does when
  // `container` is no live group or component instance that `context` holds.
  [[nodiscard]] static std::expected<InstancePath, ModelError> Append(const InstancePath& path, uint64_t context,
                                                                      const DrawingElement& container);
};

}  // namespace model::detail
