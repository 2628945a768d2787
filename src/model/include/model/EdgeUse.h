// The handle of an edge use: one edge taken in one direction by a loop.
#pragma once

#include <memory>
#include <utility>

#include "model/Entity.h"

namespace model {

class Edge;
class Face;
class Vertex;

class EdgeUse : public Entity {
 public:
  EdgeUse(std::weak_ptr<detail::ModelState> state, EntityId id) : Entity(std::move(state), id, EntityType::kEdgeUse) {}

  // Expects a live edge use (as every accessor here).
  Edge GetEdge() const;
  // The loop runs from the edge's end to its start.
  bool IsReversed() const;
  // Where the loop enters the edge: its end when reversed, else its start.
  Vertex GetStart() const;
  // Where the loop leaves the edge.
  Vertex GetEnd() const;
  Face GetFace() const;
};

}  // namespace model
