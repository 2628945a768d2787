// Which active section planes act on the contents seen through an instance path, and what they cut away.
#pragma once

#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/Id.h"
#include "model/InstancePath.h"
#include "model/SectionPlane.h"

namespace model {

class Model;

// An active section plane seen from the context in which a path starts. A point x is kept when
// normal · (x - point) >= 0, exactly: points on the plane are kept.
struct SectionPlaneOccurrence {
  SectionPlane plane;
  // The groups and component instances from the start context down to the plane's context, outermost first;
  // empty for the start context's own plane.
  std::vector<EntityId> path;
  // In the start context's coordinates; the normal is unit length and follows mirrors, so the kept side stays with
  // the mirrored geometry.
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;
};

// The most planes that act on any contents at once.
inline constexpr size_t kMaxSectionPlanes = 4;

// The active plane of `start` and of each step's definition along `path`, outermost first, at most
// kMaxSectionPlanes. A plane takes effect when its layer is visible; its own hidden flag does not matter. A plane
// under a step whose transform is singular is left out, as is every plane below it. Empty for an invalid path.
[[nodiscard]] std::vector<SectionPlaneOccurrence> CollectSectionPlanes(const Entities& start, const InstancePath& path);

// `elements` without the faces and edges that the planes collected for `start` and `path` remove entirely: those
// of which no part of the outer loop (or of the edge) lies on the kept side of every plane. Everything else stays,
// in order.
[[nodiscard]] std::vector<Entity> FilterSectionedElements(const Entities& start, const InstancePath& path,
                                                          std::vector<Entity> elements);

// The root context or any component or group definition, placed or not, has an active plane on a visible layer:
// whether section work is worth starting.
[[nodiscard]] bool AnyActiveSectionPlane(const Model& model);

}  // namespace model
