// The handle of a straight edge between two vertices.
#include "model/Edge.h"

#include <algorithm>

#include "core/detail/HandleList.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PluginData.h"
#include "core/detail/TypedAccess.h"
#include "model/Curve.h"
#include "model/Face.h"
#include "model/Material.h"
#include "model/Vertex.h"

namespace model {

// Reads an edge's record through its handle and edits its two flags. Each read resolves the record
// anew, so a handle keeps no copy of the edge's data, and vertices, faces, material and curve come
// back as handles on the same model state. Reads treat a stale handle as a programming error and
// fail a CHECK, whereas the setters report a deleted edge as a ModelError. Both setters go through
// SetFlag, which takes the operation's lock, writes through a MutationWriter and then notes the
// change.
Vertex Edge::GetStart() const {
  return Vertex(GetState(), detail::ResolvePayload<detail::EdgeRecord>(*this).start);
}

Vertex Edge::GetEnd() const {
  return Vertex(GetState(), detail::ResolvePayload<detail::EdgeRecord>(*this).end);
}

namespace {

// A live edge's ends are live vertices.
cgmath::Point3<double> PositionOfEnd(const std::weak_ptr<detail::ModelState>& state, EntityId vertex) {
  const auto* payload = detail::ResolveLivePayload<detail::VertexRecord>(state, vertex, EntityType::kVertex);
  detail::CheckEntityResolves(payload != nullptr, vertex);
  return payload->position;
}

}  // namespace

// Works from a bare state and id, without a handle, and resolves the edge once for both ends.
// GetStartPosition and GetEndPosition resolve it once each.
std::array<cgmath::Point3<double>, 2> Edge::EndPositions(const std::weak_ptr<detail::ModelState>& state, EntityId id) {
  const auto* edge = detail::ResolveLivePayload<detail::EdgeRecord>(state, id, EntityType::kEdge);
  detail::CheckEntityResolves(edge != nullptr, id);
  return {PositionOfEnd(state, edge->start), PositionOfEnd(state, edge->end)};
}

cgmath::Point3<double> Edge::GetStartPosition() const {
  return PositionOfEnd(GetState(), detail::ResolvePayload<detail::EdgeRecord>(*this).start);
}

cgmath::Point3<double> Edge::GetEndPosition() const {
  return PositionOfEnd(GetState(), detail::ResolvePayload<detail::EdgeRecord>(*this).end);
}

std::vector<Face> Edge::GetFaces() const {
  // Called only for its CHECK: the record is not needed, but a stale handle must fail here before
  // the state is dereferenced below.
  detail::ResolvePayload<detail::EdgeRecord>(*this);
  detail::ModelState* state = detail::ResolveState(GetState());
  const std::optional<uint64_t> owner = state->FindLiveOwnerContext(GetId());
  // An edge without a live owning context has no uses to look up, so it reports no faces.
  if (!owner) return {};
  const std::span<const EntityId> uses = state->EdgeUsesAtEdge(*owner, GetId());
  // An edge has few uses: a linear search keeps each face once, in the order of its first use.
  std::vector<EntityId> ids;
  ids.reserve(uses.size());
  for (EntityId use : uses) {
    const auto* record = state->entities[use].payload.GetIf<detail::EdgeUseRecord>();
    // An edge that one face takes twice, with uses in faces A, B and A, yields A and B.
    if (record != nullptr && std::find(ids.begin(), ids.end(), record->face) == ids.end()) ids.push_back(record->face);
  }
  return detail::MakeHandles<Face>(GetState(), ids);
}

bool Edge::IsSoft() const {
  return detail::ResolvePayload<detail::EdgeRecord>(*this).soft;
}

bool Edge::IsSmooth() const {
  return detail::ResolvePayload<detail::EdgeRecord>(*this).smooth;
}

std::optional<Material> Edge::GetMaterial() const {
  const std::optional<EntityId>& material = detail::ResolvePayload<detail::EdgeRecord>(*this).attributes->material;
  // The absence of a material is a normal answer, not an error.
  if (!material) return std::nullopt;
  return Material(GetState(), *material);
}

double Edge::GetLength(const cgmath::Affine3<double>& transform) const {
  // The ends are transformed before measuring, since a scale can differ by direction. An edge from
  // (0,0,0) to (1,0,0) has length 2 under a doubling of x, but still 1 under a doubling of y.
  return cgmath::Distance(transform(GetStartPosition()), transform(GetEndPosition()));
}

std::optional<Curve> Edge::GetCurve() const {
  const std::optional<EntityId>& curve = detail::ResolvePayload<detail::EdgeRecord>(*this).curve;
  if (!curve) return std::nullopt;
  const detail::EntityRecord* record = detail::ResolveRecord(GetState(), *curve, false);
  // A reference that no longer resolves, or resolves to another type, counts as no curve instead
  // of failing a CHECK. Two record types are curves, so the handle is given the one actually
  // found.
  if (record == nullptr || (record->type != EntityType::kCurve && record->type != EntityType::kArcCurve)) {
    return std::nullopt;
  }
  return Curve(GetState(), *curve, record->type);
}

std::optional<std::string> Edge::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::EdgeRecord>(*this).attributes->plugin_data, plugin);
}

std::map<std::string, std::string, std::less<>> Edge::GetAllPluginData() const {
  const detail::SharedPluginData& data = detail::ResolvePayload<detail::EdgeRecord>(*this).attributes->plugin_data;
  // The shared map may be null when nothing was stored, which reads as an empty map. The caller
  // gets a copy of its own.
  return data ? *data : detail::PluginDataMap{};
}

namespace {

// The soft and the smooth flag share one edit.
std::expected<void, ModelError> SetFlag(const Edge& edge, const ModelOperation& operation,
                                        bool detail::EdgeRecord::*flag, bool value) {
  // The lock comes before any read of the record, so the comparison and the edit below see the
  // same state.
  auto locked =
      detail::LockActiveState(edge.GetState(), operation, "edge softening requires the active operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // ResolveLivePayload returns null for a deleted edge, which lets this path return an error where
  // ResolvePayload would fail a CHECK.
  const auto* record = detail::ResolveLivePayload<detail::EdgeRecord>(edge.GetState(), edge.GetId(), EntityType::kEdge);
  if (record == nullptr) return std::unexpected(ModelError::InvalidEntity("edge is deleted", edge.GetId()));
  // Setting a flag to the value it already has succeeds without an edit and without a noted
  // change.
  if (record->*flag == value) return {};
  detail::MutationWriter writer(state);
  // The record found above is const and serves only for comparison; the write goes to the payload
  // that the writer hands out.
  writer.Edit(edge.GetId()).payload.Get<detail::EdgeRecord>().*flag = value;
  writer.Finish();
  // Noted after the writer has finished, and only when a value really changed. Both flags use the
  // same category.
  state.NoteOwnerChange(operation.GetToken(), edge.GetId(), ChangeCategory::kVisibility);
  return {};
}

}  // namespace

std::expected<void, ModelError> Edge::SetSoft(const ModelOperation& operation, bool soft) const {
  return SetFlag(*this, operation, &detail::EdgeRecord::soft, soft);
}

std::expected<void, ModelError> Edge::SetSmooth(const ModelOperation& operation, bool smooth) const {
  return SetFlag(*this, operation, &detail::EdgeRecord::smooth, smooth);
}

}  // namespace model
