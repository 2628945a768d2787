// The handle of a vertex: a position in its drawing context where edges meet.
#include "model/Vertex.h"

#include "core/detail/HandleList.h"
#include "core/detail/ModelState.h"
#include "core/detail/TypedAccess.h"
#include "model/Edge.h"

namespace model {

cgmath::Point3<double> Vertex::GetPosition() const {
  return detail::ResolvePayload<detail::VertexRecord>(*this).position;
}

std::vector<Edge> Vertex::GetEdges() const {
  detail::ResolvePayload<detail::VertexRecord>(*this);
  detail::ModelState* state = detail::ResolveState(GetState());
  const std::optional<uint64_t> owner = state->FindLiveOwnerContext(GetId());
  if (!owner) return {};
  return detail::MakeHandles<Edge>(GetState(), state->EdgesAtVertex(*owner, GetId()));
}

}  // namespace model
