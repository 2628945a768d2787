// The lines in which a model's active section planes cut its visible faces, and the fills of cut closed solids.
#pragma once

#include <expected>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "model/SectionPlane.h"

namespace model {

class Model;

// The cut of one section plane along one instance path; no two cuts share both. A plane of the root context has
// one cut for all the contents below it, a plane in a definition placed twice has two. Coordinates are the root's.
struct SectionCut {
  SectionPlane plane;
  // The groups and component instances from the root down to the plane's context; empty for a root plane.
  std::vector<EntityId> path;
  cgmath::Point3<double> point;
  // Unit length, toward the kept side.
  cgmath::Vector3<double> normal;
  // Points 2k and 2k + 1 end segment k.
  std::vector<cgmath::Point3<double>> segments;
  // Points 3k to 3k + 2 are the corners of triangle k, in no particular winding; empty unless fills were asked for.
  std::vector<cgmath::Point3<double>> fill_triangles;
};

// The cuts in the order they were first met, walking the model's context occurrences. Hidden faces and everything
// under a hidden container (or one on a hidden layer) are not cut; each plane's lines are clipped by the other
// planes acting on the same contents. With `with_fills`, the cross-sections of closed solids (face sets in which
// every edge joins exactly two different faces) are triangulated. Empty when no plane is active; fails only for a
// model without state ("model is not valid").
[[nodiscard]] std::expected<std::vector<SectionCut>, ModelError> ComputeSectionCuts(const Model& model,
                                                                                    bool with_fills);

}  // namespace model
