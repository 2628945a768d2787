// The handle of a vertex: a position in its drawing context where edges meet.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Entity.h"

namespace model {

class Edge;

class Vertex : public Entity {
 public:
  Vertex(std::weak_ptr<detail::ModelState> state, EntityId id) : Entity(std::move(state), id, EntityType::kVertex) {}

  // Expects a live vertex (as every accessor here).
  cgmath::Point3<double> GetPosition() const;
  // The edges meeting at the vertex, ascending by id; empty without a live owning context.
  std::vector<Edge> GetEdges() const;
};

}  // namespace model
