// Section-plane handle reads and edits: name, symbol, reversal and activation.
#include "model/SectionPlane.h"

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "model/ModelOperation.h"

namespace model {
namespace {

constexpr const char* kSectionPlaneOperation = "invalid section plane operation";

// The common first step of every edit: an inactive operation is reported before a stale plane, and a plane of
// another model fails the lock.
std::expected<std::shared_ptr<detail::ModelState>, ModelError> CheckSectionPlaneOperation(
    const SectionPlane& plane, const ModelOperation& operation) {
  // Covers both a model that no longer exists and an operation that has ended. The model is tested
  // first, so the lookup below starts from a state that was still there.
  if (plane.GetState().expired() || !operation.IsActive()) {
    return std::unexpected(ModelError(ModelError::kInvalidState, kSectionPlaneOperation));
  }
  // A deleted plane, or an id that belongs to another type of entity, ends here with an error
  // about the entity instead of one about the operation.
  if (detail::ResolveLivePayload<detail::SectionPlaneRecord>(plane.GetState(), plane.GetId(),
                                                             EntityType::kSectionPlane) == nullptr) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid section plane"));
  }
  // The caller receives a shared pointer, which keeps the model alive for as long as the edit
  // holds it.
  return detail::LockActiveState(plane.GetState(), operation, kSectionPlaneOperation, true);
}

// Stores `value` into the field unless it already holds the same bytes.
std::expected<void, ModelError> SetPlaneString(const SectionPlane& plane, const ModelOperation& operation,
                                               std::string detail::SectionPlaneRecord::*field, std::string value) {
  auto locked = CheckSectionPlaneOperation(plane, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // An equal value counts as success, and no writer is opened for it.
  if (detail::ResolvePayload<detail::SectionPlaneRecord>(plane).*field == value) return {};
  detail::MutationWriter writer(**locked);
  // The field pointer lets name and symbol share this path. The value is moved here, after the
  // comparison above has made its last use of it.
  writer.Edit(plane.GetId()).payload.Get<detail::SectionPlaneRecord>().*field = std::move(value);
  writer.Finish();
  return {};
}

}  // namespace

// The plane is put together from the stored point and normal at each call, so the result reflects
// an earlier Reverse.
cgmath::Plane3<double> SectionPlane::GetPlane() const {
  const auto& record = detail::ResolvePayload<detail::SectionPlaneRecord>(*this);
  return {record.point, record.normal};
}
std::string SectionPlane::GetName() const {
  return detail::ResolvePayload<detail::SectionPlaneRecord>(*this).name;
}
std::string SectionPlane::GetSymbol() const {
  return detail::ResolvePayload<detail::SectionPlaneRecord>(*this).symbol;
}
bool SectionPlane::IsActive() const {
  return detail::ResolvePayload<detail::SectionPlaneRecord>(*this).active;
}

std::expected<void, ModelError> SectionPlane::SetName(const ModelOperation& operation, std::string name) const {
  return SetPlaneString(*this, operation, &detail::SectionPlaneRecord::name, std::move(name));
}

std::expected<void, ModelError> SectionPlane::SetSymbol(const ModelOperation& operation, std::string symbol) const {
  return SetPlaneString(*this, operation, &detail::SectionPlaneRecord::symbol, std::move(symbol));
}

// Changes the side the plane faces and leaves its point alone, so it still cuts in the same place:
// normal (0,0,1) becomes (0,0,-1). There is no shortcut for an unchanged value, as each call is
// meant to flip the normal.
std::expected<void, ModelError> SectionPlane::Reverse(const ModelOperation& operation) const {
  auto locked = CheckSectionPlaneOperation(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::MutationWriter writer(**locked);
  cgmath::Vector3<double>& normal = writer.Edit(GetId()).payload.Get<detail::SectionPlaneRecord>().normal;
  normal = -normal;  // negation flips the sign bit, so reversing twice restores every bit
  writer.Finish();
  return {};
}

// Activating a plane switches off the others in its context, so one edit leaves this plane as the
// sole active one there. Deactivating touches no other plane. Planes in other contexts keep their
// state either way.
std::expected<void, ModelError> SectionPlane::SetActive(const ModelOperation& operation, bool active) const {
  auto locked = CheckSectionPlaneOperation(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // The owning context sets which planes compete with this one; without it there is no list to
  // walk, so the call fails before a writer exists.
  const std::optional<uint64_t> context = state.FindOwnerContext(GetId());
  if (!context)
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "section plane is not in a drawing context"));
  detail::MutationWriter writer(state);
  // The loop runs over a copied list of ids, so it does not depend on the live list while records
  // are being edited.
  const std::vector<EntityId> annotations = state.contexts[*context].annotations.ToVector();
  for (const EntityId id : annotations) {
    const detail::EntityRecord& record = writer.Read(id);
    const auto* plane = record.payload.GetIf<detail::SectionPlaneRecord>();
    // Annotations can be of other kinds, which yield no section-plane payload and are skipped
    // along with deleted records.
    if (record.deleted || plane == nullptr) continue;
    // With A active and B not, activating B gives A false and B true. Deactivating B instead gives
    // A its present value, so A stays active.
    const bool wanted = id == GetId() ? active : (active ? false : plane->active);
    // Planes that already have the wanted value are not opened for editing, so repeating a call
    // edits no record.
    if (plane->active != wanted) writer.Edit(id).payload.Get<detail::SectionPlaneRecord>().active = wanted;
  }
  writer.Finish();
  return {};
}

}  // namespace model
