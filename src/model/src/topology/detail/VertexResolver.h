// The vertices of published segment ends: an existing vertex within the tolerance wins, otherwise one new vertex
// per place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

class MutationWriter;

class VertexResolver {
 public:
  struct Slot {
    Point3 position;
    bool resolved = false;
    EntityId vertex;  // set once resolved
  };

  // `slots` holds the context's vertices (resolved) and every point that will be asked for (not yet resolved).
  VertexResolver(MutationWriter& writer, uint64_t context, double tolerance, std::vector<Slot> slots);

  // The smallest vertex id among the resolved slots within the tolerance of `point`; without one, a new vertex at
  // `point` in the context, which the last slot at exactly `point` takes.
  [[nodiscard]] EntityId Resolve(const Point3& point);

 private:
  MutationWriter& writer_;
  uint64_t context_;
  double tolerance_;
  std::vector<Slot> slots_;
  geometry::BoxTree tree_;
};

}  // namespace model::detail
