// The handle of one drawing context: the root context or a component definition's contents.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/cgmath/BBox3.h"
#include "model/ElementCursor.h"
#include "model/ModelError.h"

namespace model {

class ComponentInstance;
class DrawingElement;
class Edge;
class Entity;
class Face;
class Group;
class Guide;
class LinearDimension;
class Loop;
class ModelOperation;
class SectionPlane;
class Text;
class Vertex;

namespace detail {
class ModelState;
}

// A small value that never keeps its model alive and reads the context's current contents on every call. Lists
// come out ascending by id and skip entries that no longer resolve; all are empty when the model is gone.
class Entities {
 public:
  Entities(std::weak_ptr<detail::ModelState> state, uint64_t context) : state_(std::move(state)), context_(context) {}

  const std::weak_ptr<detail::ModelState>& GetState() const { return state_; }
  uint64_t GetContext() const { return context_; }

  // The context is live; false when the model is gone or the index is beyond the context table.
  bool IsValid() const;

  // Edges, faces, component instances and groups, each handle of its record's type; empty for a context that is
  // not live.
  std::vector<DrawingElement> GetElements() const;
  std::vector<Vertex> GetVertices() const;
  std::vector<Guide> GetGuides() const;
  std::vector<Text> GetTexts() const;
  std::vector<LinearDimension> GetDimensions() const;
  std::vector<SectionPlane> GetSectionPlanes() const;
  std::vector<Edge> GetEdges() const;
  std::vector<Loop> GetLoops() const;
  std::vector<Face> GetFaces() const;
  std::vector<ComponentInstance> GetInstances() const;
  std::vector<Group> GetGroups() const;

  std::optional<SectionPlane> GetActiveSectionPlane() const;
  // The bounds the last derived-data rebuild left; absent for an empty context or one that is not live.
  std::optional<cgmath::BBox3<double>> GetBounds() const;
  // A cursor over the component instances and groups, placed on the first.
  ElementCursor GetContainers() const;
  // Whether the entity lives directly in this context (not in a nested one).
  bool Contains(const Entity& entity) const;

  // Joins straight edges that meet alone at one of `vertices` (every vertex of the context when empty), run on in
  // one direction, bound the same faces and carry the same properties; the vertex and the second edge go. Repeats
  // until nothing more joins and returns the number of vertices removed.
  [[nodiscard]] std::expected<uint64_t, ModelError> MergeCollinearEdges(const ModelOperation& operation,
                                                                        std::span<const Vertex> vertices) const;
  // Joins `merged` into `kept`, which stays where it is; refused with nothing changed when an edge would shrink
  // to a point or a face would pinch, bend, degenerate, cross itself, get invalid holes or coincide with another.
  [[nodiscard]] std::expected<void, ModelError> MergeVertices(const ModelOperation& operation, const Vertex& kept,
                                                              const Vertex& merged) const;

 private:
  std::weak_ptr<detail::ModelState> state_;
  uint64_t context_;
};

}  // namespace model
