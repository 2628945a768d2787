// Reading a context's edge ends and face polygons under one model reference.
#include "model/ContextGeometry.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "model/Entities.h"

namespace model {
namespace {

// The live context's contents with the state that holds them, or none.
const detail::ContextContents* LiveContents(const std::shared_ptr<detail::ModelState>& state, uint64_t context) {
  if (state == nullptr || context >= state->contexts.size() || !state->contexts[context].live) return nullptr;
  return &state->contexts[context];
}

// Calls visit(id) for the entries [begin, end) of a context's list, clamped to it.
template <typename Visit>
void ForListRange(const detail::MemberIds& list, size_t begin, size_t end, const Visit& visit) {
  end = std::min(end, list.size());
  if (begin >= end) return;
  auto at = list.At(begin);
  for (size_t k = begin; k < end; ++k, ++at) visit(*at);
}

}  // namespace

void ForEachEdgeEnds(const Entities& context, const std::function<void(const EdgeEnds&)>& visit) {
  ForEachEdgeEnds(context, 0, SIZE_MAX, visit);
}

void ForEachFacePolygons(const Entities& context, const std::function<void(FacePolygons&&)>& visit) {
  ForEachFacePolygons(context, 0, SIZE_MAX, visit);
}

ContextListSizes ListSizes(const Entities& context) {
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const detail::ContextContents* contents = LiveContents(state, context.GetContext());
  if (contents == nullptr) return {};
  return {contents->edges.size(), contents->faces.size()};
}

void ForEachEdgeEnds(const Entities& context, size_t begin, size_t end,
                     const std::function<void(const EdgeEnds&)>& visit) {
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const detail::ContextContents* contents = LiveContents(state, context.GetContext());
  if (contents == nullptr) return;
  // Read through the store's const side, which never brings a chunk back into it: readers may run side by side.
  const detail::RecordStore& records = state->entities;
  const auto position = [&](EntityId vertex) { return records[vertex].payload.Get<detail::VertexRecord>().position; };
  ForListRange(contents->edges, begin, end, [&](EntityId id) {
    const detail::EntityRecord* record = records.FindLive(id);
    if (record == nullptr) return;
    const auto& edge = record->payload.Get<detail::EdgeRecord>();
    visit({id, edge.start, edge.end, position(edge.start), position(edge.end)});
  });
}

void ForEachFacePolygons(const Entities& context, size_t begin, size_t end,
                         const std::function<void(FacePolygons&&)>& visit) {
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const detail::ContextContents* contents = LiveContents(state, context.GetContext());
  if (contents == nullptr) return;
  ForListRange(contents->faces, begin, end, [&](EntityId id) {
    if (state->entities.FindLive(id) == nullptr) return;
    visit({id, detail::FaceLoopPolygons(*state, id, cgmath::Affine3<double>())});
  });
}

}  // namespace model
