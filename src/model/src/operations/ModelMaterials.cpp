// The model's materials: listing, creating and removing the unused ones.
#include <utility>

#include "core/detail/HandleList.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/Model.h"
#include "operations/detail/MaterialUsers.h"
#include "operations/detail/PropertyValues.h"

namespace model {

std::vector<Material> Model::GetMaterials() const {
  return detail::MakeHandles<Material>(state_, state_->materials);
}

std::vector<Material> Model::GetUnusedMaterials() const {
  return detail::MakeHandles<Material>(state_, detail::CollectUnusedMaterials(*state_));
}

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
  writer.SetMember(0, detail::ListNumber::kMaterials, id, true);
  writer.Finish();
  return Material(state_, id);
}

std::expected<uint64_t, ModelError> Model::RemoveUnusedMaterials(const ModelOperation& operation) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::vector<EntityId> unused = detail::CollectUnusedMaterials(*state_);
  if (unused.empty()) return 0;
  detail::MutationWriter writer(*state_);
  for (EntityId id : unused) writer.Delete(id);
  writer.Finish();
  state_->NoteContextChange(operation.GetToken(), 0, ChangeCategory::kMetadata);
  return unused.size();
}

}  // namespace model
