// Where the guides and annotations of contexts end up after the placements inside them, for the world-range check
// of edits that place or move groups and instances.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/detail/EntityRecord.h"

namespace model::detail {

class ModelState;

// Answers from the state as it is now, open writers included; one object per check, as it keeps what it computed.
class AnnotationReach {
 public:
  explicit AnnotationReach(const ModelState& state) : state_(state) {}

  // The hull corners of the positions (AppendAnnotationPoints) of the context's live guides and annotations and of
  // those its groups and instances place, in the context's own coordinates. A context met again inside its own
  // contents (a cycle, which the nesting checks refuse) adds nothing.
  const std::vector<Point3>& Hull(uint64_t context);
  // The same for the contents of `definition` placed by `placement`, in the placing context's coordinates.
  std::vector<Point3> PlacedHull(EntityId definition, const cgmath::Affine3<double>& placement);

 private:
  const ModelState& state_;
  std::map<uint64_t, std::vector<Point3>> hulls_;
  std::set<uint64_t> open_;
};

// Whether the definition's contents, guides and annotations included, placed by `placement` in `context`, stay in
// the coordinate range wherever the model places that context: PlacementStaysInRange with what it leaves out.
[[nodiscard]] bool PlacedContentsStayInRange(ModelState& state, uint64_t context, EntityId definition,
                                             const cgmath::Affine3<double>& placement);

}  // namespace model::detail
