// The vertices of one definition that the model holds as one point.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/detail/SkpDocument.h"

namespace openskp {

// Two vertices an edge joins merge when they lie closer than the model's point tolerance, as do the ends of an edge
// that names one vertex twice; a group of merged vertices keeps its lowest id. An edge between merged vertices has no
// length left, and the project file could not hold it.
class MergedVertices {
 public:
  explicit MergedVertices(const SkpDefinition& definition);
  // The id of the vertex that stands for `id`; an id the definition lacks stands for itself.
  int64_t Kept(int64_t id) const;
  // Some edge of the definition joins two vertices that merge, or names one vertex twice.
  bool Merges() const { return merges_; }

 private:
  std::vector<int64_t> ids_;    // the definition's vertex ids, ascending
  std::vector<uint32_t> kept_;  // per position in ids_, the position of the vertex that stands for it
  bool merges_ = false;
};

}  // namespace openskp
