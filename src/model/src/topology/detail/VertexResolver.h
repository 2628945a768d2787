// The vertices of published segment ends: an existing vertex within the tolerance wins, otherwise one new vertex
// per place.
#pragma once

#include <cstdint>

#include "core/detail/EntityRecord.h"

namespace model::detail {

class ModelState;
class MutationWriter;

class VertexResolver {
 public:
  VertexResolver(MutationWriter& writer, ModelState& state, uint64_t context, double tolerance);

  // The smallest id among the context's live vertices within the tolerance of `point`, those this resolver made
  // included; without one, a new vertex at `point` in the context.
  [[nodiscard]] EntityId Resolve(const Point3& point);

 private:
  MutationWriter& writer_;
  ModelState& state_;
  uint64_t context_;
  double tolerance_;
};

}  // namespace model::detail
