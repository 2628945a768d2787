// Erasing edges, drawing elements and single entities of one context while the surface model stays consistent.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "edits/detail/DrawingElementKinds.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/FaceHealing.h"

namespace model {
namespace {

// The index is tested before the lookup, so a context number past the end of the list gives false
// instead of reading out of range. A context that was removed still has its slot but is no longer
// live, and is refused too.
bool EraseIsLiveContext(const detail::ModelState& state, uint64_t context) {
  return context < state.contexts.size() && state.contexts[context].live;
}

// Expects the caller to have dealt with edges, curves, loops and vertices still in use. A face
// goes through its own call so that its loops leave with it; a plain Delete is used for whatever
// else arrives here.
void EraseDirectElement(detail::MutationWriter& writer, EntityId id, EntityType type) {
  if (type == EntityType::kFace) {
    writer.DeleteFaceWithLoops(id);
  } else {
    writer.Delete(id);
  }
}

// The curve's edges stay as plain edges.
void EraseCurveKeepingEdges(detail::MutationWriter& writer, EntityId curve) {
  // The list is held in a local vector, so the loop doesn't depend on the curve record while the
  // edge records are being edited.
  const std::vector<EntityId> edges = detail::CurveEdgeList(writer.Read(curve));
  for (const EntityId edge : edges) {
    // An edge the curve still lists may already be deleted, and such a record is left untouched.
    if (writer.Read(edge).deleted) continue;
    writer.Edit(edge).payload.Get<detail::EdgeRecord>().curve = detail::OptionalId{};
  }
  // Deleted last, once the live edges have dropped their link, so none of them is left pointing at
  // a deleted curve.
  writer.Delete(curve);
}

}  // namespace

// Works in three stages under one writer: heal the faces around the erased edges, join collinear
// edges at the vertices that healing reports, then delete those vertices that no edge uses any
// more. The input is checked in full before the first write, so a bad edge anywhere in the span
// means nothing is changed.
std::expected<void, ModelError> Entities::EraseEdges(const ModelOperation& operation,
                                                     std::span<const Edge> edges) const {
  auto locked =
      detail::LockActiveState(state_, operation, "edge erasure requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!EraseIsLiveContext(state, context_)) return std::unexpected(detail::InvalidContextError(context_));

  const detail::MemberIds& context_edges = state.contexts[context_].edges;
  std::vector<EntityId> ids;
  std::unordered_set<EntityId> seen;
  for (const Edge& edge : edges) {
    // The owning model is compared first because an id has meaning only inside its own model. Edge
    // 12 of another model could otherwise match an unrelated edge 12 here. The last test refuses a
    // live edge of this model that sits in another context.
    if (detail::ResolveState(edge.GetState()) != &state || !edge.IsValid() || !context_edges.Contains(edge.GetId())) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "edge does not belong to this drawing context",
                                        {edge.GetId().GetValue()}, {context_}));
    }
    // Repeats are dropped while the first-seen order is kept, so the edges 5, 3, 5 are handed to
    // healing as 5, 3.
    if (seen.insert(edge.GetId()).second) ids.push_back(edge.GetId());
  }
  if (ids.empty()) return {};

  // One scope over healing, joining and the orphan cleanup, so a late failure takes the heal back as well.
  detail::MutationWriter writer(state);
  // The result lists the vertices to look at next. It can be empty, and then there is nothing to
  // join or clean up and the writer is finished at once.
  auto ends = detail::HealFacesAfterEdgeErasure(state, context_, operation.GetToken(), ids);
  if (!ends) return std::unexpected(std::move(ends.error()));
  if (ends->empty()) {
    writer.Finish();
    return {};
  }
  std::vector<Vertex> vertices;
  vertices.reserve(ends->size());
  for (const EntityId id : *ends) vertices.emplace_back(state_, id);
  // With collinear edges A-B and B-C and a third edge B-D, erasing B-D leaves B with just two
  // edges in line. Joining has to wait until healing is done, because B still carries the third
  // edge before that.
  auto merged = MergeCollinearEdges(operation, vertices);
  if (!merged) return std::unexpected(std::move(merged.error()));

  for (const EntityId vertex : *ends) {
    // Joining may already have deleted a vertex from the list, so that is tested first. A vertex
    // with an edge left in this context stays. In the example above, D has lost its only edge and
    // is deleted here.
    if (state.entities[vertex].deleted || !state.EdgesAtVertex(context_, vertex).empty()) continue;
    writer.Delete(vertex);
  }
  writer.Finish();
  return {};
}

// Sorts the input into edges, which need healing, and other elements, which can be deleted
// directly. All elements are checked during the sorting, so an element that is refused stops the
// call before any write.
std::expected<void, ModelError> Entities::EraseElements(const ModelOperation& operation,
                                                        std::span<const DrawingElement> elements) const {
  auto locked =
      detail::LockActiveState(state_, operation, "element erasure requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!EraseIsLiveContext(state, context_)) return std::unexpected(detail::InvalidContextError(context_));

  // These pointers refer to the caller's span, which has to stay unchanged until the deletions
  // below are done.
  std::vector<const DrawingElement*> direct;
  std::vector<Edge> edges;
  std::unordered_set<EntityId> seen;
  for (const DrawingElement& element : elements) {
    if (!Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "element does not belong to this drawing context",
                                        {element.GetId().GetValue()}, {context_}));
    }
    // A repeated element is skipped after its membership check, so no record is deleted twice.
    if (!seen.insert(element.GetId()).second) continue;
    const EntityType type = element.GetType();
    if (detail::IsDrawingElementKind(type) && type != EntityType::kEdge) {
      direct.push_back(&element);
    } else if (type == EntityType::kEdge) {
      edges.emplace_back(state_, element.GetId());
    } else {
      return std::unexpected(ModelError(ModelError::kGeometry, "element kind cannot be erased as drawing geometry",
                                        {element.GetId().GetValue()}, {context_}));
    }
  }
  if (direct.empty() && edges.empty()) return {};

  detail::MutationWriter writer(state);
  // Collects the kinds of change for one note at the end. Erasing a group and a face gives
  // topology, contents and geometry together; erasing just a group gives topology and contents.
  ChangeCategory categories = ChangeCategory::kTopology;
  if (!edges.empty()) categories |= ChangeCategory::kGeometry;
  // Faces leave together: one batch settles each member list once instead of once per face.
  std::vector<EntityId> faces;
  for (const DrawingElement* element : direct) {
    const EntityType type = element->GetType();
    categories |= detail::IsContainerType(type) ? ChangeCategory::kContents : ChangeCategory::kGeometry;
    if (type == EntityType::kFace) {
      faces.push_back(element->GetId());
    } else {
      writer.Delete(element->GetId());
    }
  }
  writer.DeleteFacesWithLoops(faces);
  if (!edges.empty()) {
    // Edges come last, so healing sees a model from which the faces named in this call are already
    // gone. The outer writer is still open here, and an error return leaves it unfinished, which
    // takes back the deletions above as well.
    auto erased = EraseEdges(operation, edges);
    if (!erased) return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_, categories);
  return {};
}

// Sends each kind of entity down its own path. Edges take the healing path, loops and edge uses
// are refused, a vertex must be unused, a curve releases its edges, and what remains is deleted
// directly.
std::expected<void, ModelError> Entities::EraseEntity(const ModelOperation& operation, const Entity& entity) const {
  auto locked =
      detail::LockActiveState(state_, operation, "entity erasure requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // Materials, layers and definitions live in no drawing context, so Contains refuses them too.
  if (!EraseIsLiveContext(state, context_) || detail::ResolveState(entity.GetState()) != &state || !entity.IsValid() ||
      !Contains(entity)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "entity does not belong to this drawing context",
                                      {entity.GetId().GetValue()}, {context_}));
  }
  const EntityId id = entity.GetId();
  const EntityType type = entity.GetType();
  if (type == EntityType::kEdge) {
    const Edge edge(state_, id);
    // Returns here without a writer or a change note of its own; EraseEdges does its own locking
    // and checking for the single edge.
    return EraseEdges(operation, std::span(&edge, 1));
  }
  if (type == EntityType::kLoop || type == EntityType::kEdgeUse) {
    return std::unexpected(ModelError(ModelError::kGeometry, "loops and edge uses must be erased through their face",
                                      {id.GetValue()}, {context_}));
  }
  if (type == EntityType::kVertex) {
    // An edge must not lose an end point, so a vertex can go only when no edge in this context
    // uses it.
    const std::span<const EntityId> users = state.EdgesAtVertex(context_, id);
    if (!users.empty()) {
      // The error names the vertex and the lowest edge id among its users. Taking the minimum
      // keeps the message the same whatever order the list is in: users 9, 4, 7 report 4.
      return std::unexpected(ModelError(ModelError::kGeometry, "cannot erase a vertex referenced by an edge",
                                        {id.GetValue(), std::ranges::min_element(users)->GetValue()}, {context_}));
    }
  }

  detail::MutationWriter writer(state);
  if (type == EntityType::kCurve || type == EntityType::kArcCurve) {
    EraseCurveKeepingEdges(writer, id);
  } else {
    EraseDirectElement(writer, id, type);
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_,
                          detail::IsContainerType(type) ? ChangeCategory::kContents | ChangeCategory::kTopology
                                                        : ChangeCategory::kGeometry | ChangeCategory::kTopology);
  return {};
}

}  // namespace model
