// The model's materials: listing, creating, erasing and removing the unused ones.
#include <utility>

#include "core/detail/ElementAttributes.h"
#include "core/detail/HandleList.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "core/validation/detail/PropertyValues.h"
#include "model/Model.h"
#include "operations/detail/MaterialUsers.h"

namespace model {

std::vector<Material> Model::GetMaterials() const {
  return detail::MakeHandles<Material>(state_, state_->materials);
}

// Works out the answer anew by scanning all contexts on each call, so the cost grows with the
// number of elements, not of materials.
std::vector<Material> Model::GetUnusedMaterials() const {
  return detail::MakeHandles<Material>(state_, detail::CollectUnusedMaterials(*state_));
}

// Color and texture are both checked before the record is built, so a refusal creates nothing. The
// name isn't compared with existing ones, and a missing texture leaves the record's pointer null.
std::expected<Material, ModelError> Model::CreateMaterial(const ModelOperation& operation, std::string name,
                                                          const Color& color, std::optional<ImageTexture> texture) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!detail::IsNormalizedColor(color)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "material color must be finite and normalized"));
  }
  if (texture && !detail::IsUsableTexture(*texture)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "invalid material texture"));
  }
  detail::MaterialRecord record;
  record.name = std::move(name);
  record.color = color;
  if (texture) record.texture = std::make_shared<const ImageTexture>(std::move(*texture));
  detail::MutationWriter writer(*state_);
  const EntityId id = writer.Create(EntityType::kMaterial, std::move(record));
  // Enters the id in the material list, from which both GetMaterials and the search for unused
  // ones work. A new material has no users yet, so RemoveUnusedMaterials would remove it until
  // something is painted with it.
  writer.SetMember(0, detail::ListNumber::kMaterials, id, true);
  writer.Finish();
  return Material(state_, id);
}

// Returns how many materials were deleted: with five in the model and three in use, it returns 2.
std::expected<uint64_t, ModelError> Model::RemoveUnusedMaterials(const ModelOperation& operation) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // Collected under the lock, so the list matches the state being edited. No slot in any context's
  // elements holds these ids, so they can be deleted without clearing anything first.
  const std::vector<EntityId> unused = detail::CollectUnusedMaterials(*state_);
  if (unused.empty()) return 0;
  detail::MutationWriter writer(*state_);
  for (EntityId id : unused) writer.Delete(id);
  writer.Finish();
  // Only metadata is noted: no element showed these materials, so no context looks different.
  state_->NoteContextChange(operation.GetToken(), 0, ChangeCategory::kMetadata);
  return unused.size();
}

// Unlike RemoveUnusedMaterials, this accepts a material in use. It finds the users, empties their
// slots and then deletes the material.
std::expected<void, ModelError> Model::EraseMaterial(const ModelOperation& operation, const Material& material) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const EntityId id = material.GetId();
  const detail::EntityRecord* record = state_->entities.FindLive(id);
  // The id was looked up in this model, so a handle from another model might match an unrelated
  // material here; the owner test refuses it.
  if (!detail::SameOwner(material.GetState(), state_) || record == nullptr || record->type != EntityType::kMaterial) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "material must belong to this model"));
  }
  detail::ModelState& state = *state_;

  // The users, by context (live or not) and element order; every one shows no material afterwards.
  std::vector<std::pair<uint64_t, EntityId>> users;
  // All users are found before any is edited. The context is stored beside each one so that the
  // change can be noted where the element lives.
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    for (const EntityId element : state.contexts[context].elements) {
      const detail::EntityRecord* user = state.entities.FindLive(element);
      const detail::OptionalId* slot = user == nullptr ? nullptr : detail::MaterialSlot(*user);
      // Edges count as users here along with every other element that has a slot, because any slot
      // left holding the id would name a deleted material.
      if (slot != nullptr && *slot == id) users.emplace_back(context, element);
    }
  }
  detail::MutationWriter writer(state);
  for (const auto& [context, user] : users) {
    detail::SetMaterial(writer.Edit(user), std::nullopt);
    // Noted per user, so a context with three users is noted three times under the same token and
    // category. A context without users gets no appearance note.
    state.NoteContextChange(operation.GetToken(), context, ChangeCategory::kAppearance);
  }
  writer.Delete(id);
  state.NoteContextChange(operation.GetToken(), 0, ChangeCategory::kMetadata);
  writer.Finish();
  return {};
}

}  // namespace model
