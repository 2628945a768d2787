// Walking a context's topology from a picked element to its surface, curve, connected elements or same material.
#include "tools/SurfaceCollection.h"

#include <unordered_set>

#include "model/ComponentInstance.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/IdHash.h"
#include "model/Loop.h"
#include "model/Material.h"
#include "model/Vertex.h"

namespace tools {
namespace {

using IdSet = std::unordered_set<model::EntityId>;

// Finds the elements related to a picked one by following the links between faces, edges, vertices
// and curves, and finds elements by shared material. The two flood walks keep their own stack
// instead of recursing, and id sets make them end on closed shapes and return an element once.
// Results list the kind that the walk is about first: faces before edges for a surface, edges
// before faces for connected geometry. Only the surface walk looks at visibility. A walk that does
// not apply to the element's type returns that element alone, so callers get a non-empty result
// from it.
bool IsValidOfType(const model::Entity& element, model::EntityType type) {
  return element.GetType() == type && element.IsValid();
}

// Builds the typed handle from the element's state and id after the check, so callers can use a
// returned edge without testing validity again.
std::optional<model::Edge> AsEdge(const model::Entity& element) {
  if (!IsValidOfType(element, model::EntityType::kEdge)) return std::nullopt;
  return model::Edge(element.GetState(), element.GetId());
}

// Calls `visit` with the edge of every edge use of every loop of `face`, in loop and edge-use order.
template <typename Visit>
void ForEachBoundingEdge(const model::Face& face, Visit&& visit) {
  for (const model::Loop& loop : face.GetLoops()) {
    for (const model::EdgeUse& use : loop.GetEdgeUses()) visit(use.GetEdge());
  }
}

// An element can be hidden by its own flag or through its layer; either one is enough.
bool IsShown(const model::DrawingElement& element) {
  return !element.IsHidden() && element.IsLayerVisible();
}

// Whether `id` was not yet in `seen`; adds it.
bool FirstSight(IdSet& seen, model::EntityId id) {
  // The insert reports whether the id was new, so testing and marking are one step and cannot
  // drift apart.
  return seen.insert(id).second;
}

}  // namespace

std::optional<model::Face> AsFace(const model::Entity& element) {
  if (!IsValidOfType(element, model::EntityType::kFace)) return std::nullopt;
  return model::Face(element.GetState(), element.GetId());
}

// Spreads from the start face across soft edges to further faces. The start face comes first and
// is kept even when it is hidden, since the visibility test applies just to faces reached from it.
std::vector<model::Entity> CollectSurface(const model::Entity& element) {
  const std::optional<model::Face> start = AsFace(element);
  if (!start) return {element};
  IdSet seen_faces{start->GetId()};
  IdSet seen_edges;
  std::vector<model::Entity> result{*start};
  std::vector<model::Entity> crossed;
  std::vector<model::Face> stack{*start};
  while (!stack.empty()) {
    const model::Face face = stack.back();
    stack.pop_back();
    ForEachBoundingEdge(face, [&](const model::Edge& edge) {
      // Smooth-only edges shade across but do not join faces into one surface.
      if (!edge.IsSoft() || !FirstSight(seen_edges, edge.GetId())) return;
      // A hidden soft edge is still crossed, as hiding the edge does not split the surface; it is
      // just left out of the result.
      if (IsShown(edge)) crossed.push_back(edge);
      for (const model::Face& next : edge.GetFaces()) {
        // A hidden face is neither returned nor walked through, so faces that can be reached only
        // across it stay out too.
        if (!IsShown(next) || !FirstSight(seen_faces, next.GetId())) continue;
        result.push_back(next);
        stack.push_back(next);
      }
    });
  }
  result.insert(result.end(), crossed.begin(), crossed.end());
  return result;
}

// Returns all edges of the curve, the picked one among them. An edge without a curve comes back
// alone.
std::vector<model::Entity> CollectCurve(const model::Entity& element) {
  const std::optional<model::Edge> edge = AsEdge(element);
  const std::optional<model::Curve> curve = edge ? edge->GetCurve() : std::nullopt;
  if (!curve) return {element};
  const std::vector<model::Edge> edges = curve->GetEdges();
  return {edges.begin(), edges.end()};
}

// Floods through shared vertices and shared faces, hidden ones included. Either an edge or a face
// can start it, but the stack holds edges only: a face is expanded into its edges as soon as it is
// met.
std::vector<model::Entity> CollectConnected(const model::Entity& element) {
  const std::optional<model::Edge> start_edge = AsEdge(element);
  const std::optional<model::Face> start_face = AsFace(element);
  if (!start_edge && !start_face) return {element};
  IdSet seen_edges;
  IdSet seen_faces;
  std::vector<model::Edge> stack;
  std::vector<model::Entity> result;
  std::vector<model::Entity> faces;
  // Faces gather in a list of their own so that they can follow the edges in the result.
  const auto visit_face = [&](const model::Face& face) {
    if (!FirstSight(seen_faces, face.GetId())) return;
    faces.push_back(face);
    ForEachBoundingEdge(face, [&](const model::Edge& edge) { stack.push_back(edge); });
  };
  if (start_edge) stack.push_back(*start_edge);
  if (start_face) visit_face(*start_face);
  while (!stack.empty()) {
    const model::Edge edge = stack.back();
    stack.pop_back();
    // Edges are marked when popped, not when pushed, so one edge can wait on the stack several
    // times. This test drops the repeats.
    if (!FirstSight(seen_edges, edge.GetId())) continue;
    result.push_back(edge);
    for (const model::Face& face : edge.GetFaces()) visit_face(face);
    for (const model::Vertex& end : {edge.GetStart(), edge.GetEnd()}) {
      for (const model::Edge& next : end.GetEdges()) {
        // Just keeps the stack short; the test after the pop is what prevents duplicates.
        if (!seen_edges.contains(next.GetId())) stack.push_back(next);
      }
    }
  }
  result.insert(result.end(), faces.begin(), faces.end());
  return result;
}

// Joins the connected pieces of several elements without duplicates. With two edges of one box,
// the first brings in the whole box and the second is skipped without another walk.
std::vector<model::Entity> CollectConnectedAll(std::span<const model::Entity> elements) {
  IdSet seen;
  std::vector<model::Entity> result;
  for (const model::Entity& element : elements) {
    if (seen.contains(element.GetId())) continue;
    // CollectConnected hands back other types unchanged, so without this filter they would end up
    // in the result.
    if (!IsValidOfType(element, model::EntityType::kEdge) && !IsValidOfType(element, model::EntityType::kFace))
      continue;
    for (const model::Entity& reached : CollectConnected(element)) {
      if (FirstSight(seen, reached.GetId())) result.push_back(reached);
    }
  }
  return result;
}

// Goes a single step: from a face to its bounding edges, or from an edge to its faces. The element
// itself comes first, and it is the whole result for other types.
std::vector<model::Entity> CollectNeighbours(const model::Entity& element) {
  std::vector<model::Entity> result{element};
  IdSet seen{element.GetId()};
  const auto add = [&](const model::Entity& neighbour) {
    if (FirstSight(seen, neighbour.GetId())) result.push_back(neighbour);
  };
  if (const std::optional<model::Face> face = AsFace(element)) ForEachBoundingEdge(*face, add);
  if (const std::optional<model::Edge> edge = AsEdge(element)) {
    for (const model::Face& next : edge->GetFaces()) add(next);
  }
  return result;
}

// An invalid element and a type without a case both count as unpainted, the same as an element
// that has no material.
std::optional<model::Material> GetPaintedMaterial(const model::Entity& element) {
  if (!element.IsValid()) return std::nullopt;
  const auto& state = element.GetState();
  const model::EntityId id = element.GetId();
  switch (element.GetType()) {
    case model::EntityType::kFace:
      return model::Face(state, id).GetMaterial();
    case model::EntityType::kEdge:
      return model::Edge(state, id).GetMaterial();
    case model::EntityType::kGroup:
      return model::Group(state, id).GetMaterial();
    case model::EntityType::kComponentInstance:
      return model::ComponentInstance(state, id).GetMaterial();
    default:
      return std::nullopt;
  }
}

// Compares materials by id. The result keeps the order of the candidates, and a selected element
// appears in it only if it is also a candidate.
std::vector<model::Entity> CollectSameMaterial(std::span<const model::Entity> selected,
                                               std::span<const model::Entity> candidates) {
  IdSet materials;
  for (const model::Entity& element : selected) {
    if (const std::optional<model::Material> material = GetPaintedMaterial(element))
      materials.insert(material->GetId());
  }
  std::vector<model::Entity> result;
  // With nothing painted in the selection there is nothing to match; unpainted candidates are not
  // treated as sharing a material.
  if (materials.empty()) return result;
  for (const model::Entity& candidate : candidates) {
    const std::optional<model::Material> material = GetPaintedMaterial(candidate);
    if (material && materials.contains(material->GetId())) result.push_back(candidate);
  }
  return result;
}

}  // namespace tools
