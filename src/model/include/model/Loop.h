// The handle of a loop: a closed chain of edge uses bounding a face.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/Entity.h"

namespace model {

class EdgeUse;
class Face;

class Loop : public Entity {
 public:
  Loop(std::weak_ptr<detail::ModelState> state, EntityId id) : Entity(std::move(state), id, EntityType::kLoop) {}

  // Expects a live loop (as every accessor here). The edge uses in order of travel.
  std::vector<EdgeUse> GetEdgeUses() const;
  Face GetFace() const;
  // The area the loop encloses after `transform`; never negative, the same for both directions of travel.
  double GetArea(const cgmath::Affine3<double>& transform) const;
};

}  // namespace model
