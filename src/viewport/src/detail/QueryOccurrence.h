// One occurrence of a drawing context in the query scene: its path, transforms, shared geometry and the section
// planes that clip it, and the global numbers of its items, kept apart since they shift whenever an earlier
// occurrence's context gains or loses an item.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "detail/QueryGeometry.h"
#include "detail/SharedItems.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport::detail {

// An active section plane in world coordinates; the kept side is where normal . (x - point) >= 0.
struct ClipPlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;  // unit length
  friend bool operator==(const ClipPlane&, const ClipPlane&) = default;
};

// The outermost camera-facing component instance on a path: its accumulated world transform and the number of
// path steps up to and including it.
struct FacingFrame {
  cgmath::Affine3<double> pivot;
  uint64_t depth = 0;
  friend bool operator==(const FacingFrame&, const FacingFrame&) = default;
};

// The geometry comes first: an edit's carry over every occurrence reads little else, and reads it from the
// record's first cache line.
struct QueryOccurrence {
  std::shared_ptr<const QueryGeometry> geometry;
  // From the root to the context, without a leaf.
  model::InstancePath path;
  // The current world transform: base_transform, or the camera turn after it once a facing update turned it.
  cgmath::Affine3<double> transform;
  std::optional<FacingFrame> facing;
  cgmath::Affine3<double> base_transform;
  // Empty when the model has no active section plane.
  std::vector<ClipPlane> clip_planes;
};

// A scene's occurrences, shared chunk by chunk with the scene built after it, which copies only the chunks whose
// occurrences it changes. An occurrence copies its path, so their chunks are smaller than those of items.
using OccurrenceList = SharedItems<QueryOccurrence, 6>;

// Consecutive occurrences sharing one geometry, in occurrence order, so that an edit's carry asks about each
// context once per run rather than once per occurrence. `end` is one past the run's last occurrence.
struct GeometryRun {
  uint64_t end = 0;
  std::shared_ptr<const QueryGeometry> geometry;
};

// The global numbers of an occurrence's first edge and first face.
struct ItemNumbers {
  uint64_t first_edge = 0;
  uint64_t first_face = 0;
};

// Exactly the identity, entry by entry; a NaN entry is not.
[[nodiscard]] bool IsExactIdentity(const cgmath::Affine3<double>& transform);

}  // namespace viewport::detail
