// The isolation test's search over the input's own edges and faces, for pieces placed clear of the rest of the
// context.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "core/detail/SpatialGrid.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Id.h"

namespace model::detail {

struct InputEdgeCopy;
struct InputFaceCopy;

// Finds among the input exactly what the context's edge grid and face index would find in a box that meets nothing
// else of the context. A large copy placed clear of the model is answered without bringing the context's indices
// up to date for every copied item, or building them over the whole context on the first edit after opening.
class InputItemSearch {
 public:
  InputItemSearch(std::span<const InputEdgeCopy> edges, std::span<const InputFaceCopy> faces);

  // The input edges whose boxes overlap `box`, touching included, as ModelState::EdgesInBox finds them.
  [[nodiscard]] std::vector<EntityId> EdgesInBox(const cgmath::BBox3<double>& box) const;
  // The input faces whose loop boxes overlap `box` grown as FaceIndex::FindFacesInBox grows it.
  [[nodiscard]] std::vector<EntityId> FacesInBox(const cgmath::BBox3<double>& box) const;

 private:
  using ItemBoxes = std::vector<std::pair<EntityId, cgmath::BBox3<double>>>;

  // The ids the grid registers for `box` that `items` holds, whose boxes overlap it.
  std::vector<EntityId> Overlapping(const ItemBoxes& items, const cgmath::BBox3<double>& box) const;

  ItemBoxes edges_;   // ascending by id
  ItemBoxes faces_;   // ascending by id
  SpatialGrid grid_;  // edges and faces together
};

}  // namespace model::detail
