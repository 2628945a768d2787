// The drawing-context handle: what a context holds, its bounds and active section plane, and membership.
#include "model/Entities.h"

#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "core/detail/RunWhole.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/ForEachElement.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/Vertex.h"

namespace model {
namespace {

// The context, or null when the model is gone or the index is beyond the table. The lock keeps the state alive
// while a list is read.
const detail::ContextContents* FindContext(const std::shared_ptr<detail::ModelState>& state, uint64_t context) {
  // The live flag is left to the callers: GetBounds, ForEachElement and CountElementsAtMost test
  // it on the context returned here.
  if (state == nullptr || context >= state->contexts.size()) return nullptr;
  return &state->contexts[context];
}

// Handles of the entries of one list that resolve; with `type`, only those whose record has that type.
template <typename Handle>
std::vector<Handle> Collect(const std::weak_ptr<detail::ModelState>& weak, uint64_t context,
                            detail::MemberIds detail::ContextContents::*member,
                            std::optional<EntityType> type = std::nullopt) {
  const std::shared_ptr<detail::ModelState> state = weak.lock();
  const detail::ContextContents* contents = FindContext(state, context);
  if (contents == nullptr) return {};
  const detail::MemberIds& ids = contents->*member;
  // Only reads the state and changes nothing, which is what lets several threads call it at once
  // below. An id whose record is gone is dropped whatever type was asked for.
  const auto wanted = [&](EntityId id) {
    const detail::EntityRecord* record = state->entities.FindLive(id);
    return record != nullptr && (!type || record->type == *type);
  };
  std::vector<Handle> handles;
  // With a type filter the list's length may be far above the number kept, so no space is reserved
  // from it.
  if (!type) handles.reserve(ids.size());
  if (ids.size() < parallel::kMinItems) {
    for (EntityId id : ids) {
      if (wanted(id)) handles.emplace_back(weak, id);
    }
    return handles;
  }
  // A long list's records lie scattered among the others' and each costs a cache miss: they are read side by side.
  // The handles are made on this thread, as every copy of the model reference changes one shared count.
  std::vector<uint8_t> kept(ids.size());
  const detail::RunWhole whole;
  // Each chunk finds its own iterator for its first index and writes only its own elements of
  // kept. These are whole bytes for that reason: in a vector<bool>, neighbouring flags share a
  // byte and writes from two threads would collide.
  parallel::ParallelFor(ids.size(), [&](size_t begin, size_t end) {
    auto id = ids.At(begin);
    for (size_t i = begin; i < end; ++i, ++id) kept[i] = wanted(*id) ? 1 : 0;
  });
  // The second walk runs in list order, so the result matches that of the short path. The index
  // advances for dropped entries too: ids 4, 7 and 9 with 7 deleted give the flags 1, 0, 1 and
  // handles for 4 and 9.
  size_t i = 0;
  for (EntityId id : ids) {
    if (kept[i++] != 0) handles.emplace_back(weak, id);
  }
  return handles;
}

}  // namespace

bool Entities::IsValid() const {
  const detail::ModelState* state = detail::ResolveState(state_);
  // Three things must hold: the model still exists, the index lies within the table, and the
  // context there is still live. The order matters, as each test guards the next access.
  return state != nullptr && context_ < state->contexts.size() && state->contexts[context_].live;
}

std::vector<DrawingElement> Entities::GetElements() const {
  std::vector<DrawingElement> elements;
  // Goes through ForEachElement, so a context that is not live gives an empty list.
  ForEachElement(*this, [&](const DrawingElement& element) { elements.push_back(element); });
  return elements;
}

std::vector<Vertex> Entities::GetVertices() const {
  return Collect<Vertex>(state_, context_, &detail::ContextContents::vertices);
}
std::vector<Guide> Entities::GetGuides() const {
  return Collect<Guide>(state_, context_, &detail::ContextContents::guides);
}
std::vector<Text> Entities::GetTexts() const {
  // Texts, dimensions and section planes share the annotations list, so each of the three getters
  // filters it by record type.
  return Collect<Text>(state_, context_, &detail::ContextContents::annotations, EntityType::kText);
}
std::vector<LinearDimension> Entities::GetDimensions() const {
  return Collect<LinearDimension>(state_, context_, &detail::ContextContents::annotations,
                                  EntityType::kLinearDimension);
}
std::vector<SectionPlane> Entities::GetSectionPlanes() const {
  return Collect<SectionPlane>(state_, context_, &detail::ContextContents::annotations, EntityType::kSectionPlane);
}
std::vector<Edge> Entities::GetEdges() const {
  return Collect<Edge>(state_, context_, &detail::ContextContents::edges);
}
std::vector<Loop> Entities::GetLoops() const {
  return Collect<Loop>(state_, context_, &detail::ContextContents::loops);
}
std::vector<Face> Entities::GetFaces() const {
  return Collect<Face>(state_, context_, &detail::ContextContents::faces);
}
std::vector<ComponentInstance> Entities::GetInstances() const {
  return Collect<ComponentInstance>(state_, context_, &detail::ContextContents::instances);
}
std::vector<Group> Entities::GetGroups() const {
  return Collect<Group>(state_, context_, &detail::ContextContents::groups);
}

std::optional<SectionPlane> Entities::GetActiveSectionPlane() const {
  // Returns the first active plane in list order. Handles for all planes of the context are built
  // before the search starts.
  for (const SectionPlane& plane : GetSectionPlanes()) {
    if (plane.IsActive()) return plane;
  }
  return std::nullopt;
}

std::optional<cgmath::BBox3<double>> Entities::GetBounds() const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  const detail::ContextContents* contents = FindContext(state, context_);
  // The derived data lies in a table of its own, so the index is checked against that table's size
  // as well as that of contexts. The bounds are read as stored there, not computed from the
  // elements.
  if (contents == nullptr || !contents->live || context_ >= state->context_derived.size()) return std::nullopt;
  return state->context_derived[context_].bounds;
}

ElementCursor Entities::GetContainers() const {
  // The cursor already stands on its first element, or at its end, because its constructor calls
  // Next.
  return ElementCursor(state_, context_);
}

bool Entities::Contains(const Entity& entity) const {
  const detail::ModelState* state = detail::ResolveState(state_);
  // An id means something only together with its model, so handles from two different states never
  // match, even with equal ids.
  if (state == nullptr || state != detail::ResolveState(entity.GetState())) return false;
  if (!entity.IsValid() || context_ >= state->contexts.size() || !state->contexts[context_].live) return false;
  return state->HoldsDirectly(context_, entity.GetId(), entity.GetType());
}

void ForEachElement(const Entities& context, const std::function<void(const DrawingElement&)>& visit) {
  // The local shared pointer keeps the state alive until the last visit has returned. The loop
  // walks the stored list itself and not a copy, so a visitor must not change the context's
  // elements.
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const detail::ContextContents* contents = FindContext(state, context.GetContext());
  if (contents == nullptr || !contents->live) return;
  for (EntityId id : contents->elements) {
    const detail::EntityRecord* record = state->entities.FindLive(id);
    if (record != nullptr) visit(DrawingElement(context.GetState(), id, record->type));
  }
}

size_t CountElementsAtMost(const Entities& context) {
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const detail::ContextContents* contents = FindContext(state, context.GetContext());
  // An upper bound, found without resolving any record: ten entries of which three no longer
  // resolve count as 10, while ForEachElement visits 7. This suits reserving space, not reporting
  // an exact count.
  return contents == nullptr || !contents->live ? 0 : contents->elements.size();
}

}  // namespace model
