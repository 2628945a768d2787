// Walks over the topology of one drawing context that turn a picked element into the elements a selection gesture
// or command means. They read the model and change nothing; invalid or unsuitable starts give the start alone.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/Entity.h"
#include "model/Face.h"

namespace model {
class Material;
}  // namespace model

namespace tools {

// A face and every face joined to it across soft edges (the start first, then in the order reached), followed by
// the visible soft edges crossed. Hidden soft edges are crossed but not reported; hidden faces past the start,
// and faces on hidden layers, are neither reported nor crossed. Anything but a valid face gives [element].
std::vector<model::Entity> CollectSurface(const model::Entity& element);

// All edges of the curve a valid edge belongs to, in the curve's order; otherwise [element].
std::vector<model::Entity> CollectCurve(const model::Entity& element);

// Every edge and face connected to a valid edge or face, hidden ones included: the edges in the order reached,
// then the faces. Anything else gives [element].
std::vector<model::Entity> CollectConnected(const model::Entity& element);

// The union of CollectConnected over the valid edges and faces among `elements`, in first-seen order; other
// elements are left out.
std::vector<model::Entity> CollectConnectedAll(std::span<const model::Entity> elements);

// The face a handle names, when it is a live face.
std::optional<model::Face> AsFace(const model::Entity& element);

// The element followed by the edges bounding it (a face) or the faces it bounds (an edge), each once.
std::vector<model::Entity> CollectNeighbours(const model::Entity& element);

// The material painted on a face, edge, group or component instance; absent for other elements or none painted.
std::optional<model::Material> GetPaintedMaterial(const model::Entity& element);

// The candidates, in their order and not deduplicated, painted with a material some selected element carries;
// empty when no selected element carries one.
std::vector<model::Entity> CollectSameMaterial(std::span<const model::Entity> selected,
                                               std::span<const model::Entity> candidates);

}  // namespace tools
