// The handle of an edge use: one edge taken in one direction by a loop.
#include "model/EdgeUse.h"

#include "core/detail/TypedAccess.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"

namespace model {

// Presents an edge in the direction in which a loop runs along it. The record holds only the edge,
// the face and a reversed flag; the end vertices are read from the edge on demand.
Edge EdgeUse::GetEdge() const {
  return Edge(GetState(), detail::ResolvePayload<detail::EdgeUseRecord>(*this).edge);
}

bool EdgeUse::IsReversed() const {
  return detail::ResolvePayload<detail::EdgeUseRecord>(*this).reversed;
}

Vertex EdgeUse::GetStart() const {
  const detail::EdgeUseRecord& use = detail::ResolvePayload<detail::EdgeUseRecord>(*this);
  const Edge edge(GetState(), use.edge);
  // For an edge from A to B, a reversed use starts at B and ends at A.
  return use.reversed ? edge.GetEnd() : edge.GetStart();
}

Vertex EdgeUse::GetEnd() const {
  const detail::EdgeUseRecord& use = detail::ResolvePayload<detail::EdgeUseRecord>(*this);
  const Edge edge(GetState(), use.edge);
  return use.reversed ? edge.GetStart() : edge.GetEnd();
}

Face EdgeUse::GetFace() const {
  return Face(GetState(), detail::ResolvePayload<detail::EdgeUseRecord>(*this).face);
}

}  // namespace model
