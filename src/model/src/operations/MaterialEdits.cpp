// Material handle edits: name, colour, texture, finish and maps.
#include <memory>
#include <optional>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/validation/detail/PropertyValues.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "operations/detail/MaterialUsers.h"

namespace model {
namespace {

using detail::MaterialRecord;
using detail::MaterialUserKinds;

// The steps every material edit shares: lock the handle's model, find the live material, report the argument's
// refusal (null when it is accepted), skip an unchanged value, then store it in one writer scope and note
// metadata for the model plus appearance where `users` show the change.
template <typename Unchanged, typename Store>
std::expected<void, ModelError> EditMaterial(const Material& material, const ModelOperation& operation,
                                             const char* refusal, Unchanged unchanged, Store store,
                                             std::optional<MaterialUserKinds> users) {
  // The third argument is the message for a refused operation. From here to the return the lock
  // stays held, so the record that is compared is also the one that gets stored.
  auto locked = detail::LockActiveState(material.GetState(), operation, "invalid material operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = state.entities.FindLive(material.GetId());
  // The type is tested before the payload is read, so an id that now names another kind of entity
  // ends up as null, the same as a deleted material.
  const MaterialRecord* current =
      record == nullptr || record->type != EntityType::kMaterial ? nullptr : record->payload.GetIf<MaterialRecord>();
  if (current == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid material"));
  // The argument's refusal waits until the handle has proved good, so a dead material given a bad
  // value reports kInvalidEntity rather than kInvalidState.
  if (refusal != nullptr) return std::unexpected(ModelError(ModelError::kInvalidState, refusal));
  // An equal value returns success before a writer exists, so nothing is edited and no change is
  // noted.
  if (unchanged(*current)) return {};

  detail::MutationWriter writer(state);
  store(writer.Edit(material.GetId()).payload.Get<MaterialRecord>());
  writer.Finish();
  // Metadata is noted under context 0, whichever contexts use the material. Appearance is noted
  // separately, per context, by the call below.
  state.NoteContextChange(operation.GetToken(), 0, ChangeCategory::kMetadata);
  // An empty `users` means the edit can't be seen on elements, as with a rename, and skips the
  // scan of the element lists.
  if (users) detail::NoteMaterialUsersChanged(state, operation.GetToken(), material.GetId(), *users);
  return {};
}

// Null and nullopt both mean no texture and match each other; one present and one absent is a
// change. Two present textures are compared by content, so setting an equal copy again leaves the
// stored pointer in place.
bool SameTexture(const std::shared_ptr<const ImageTexture>& stored, const std::optional<ImageTexture>& given) {
  if (stored == nullptr || !given) return stored == nullptr && !given;
  return *stored == *given;
}

// Follows the same rule as SameTexture, but compares the raw image bytes, since the stored side
// wraps them in a MaterialMap and the given side doesn't.
bool SameMap(const std::shared_ptr<const MaterialMap>& stored, const std::optional<std::vector<uint8_t>>& given) {
  if (stored == nullptr || !given) return stored == nullptr && !given;
  return stored->image == *given;
}

}  // namespace

// Passes no refusal, so any string is accepted here, the empty one included. Both lambdas refer to
// the same `name`; this works because the comparison runs before the store moves the string away.
std::expected<void, ModelError> Material::SetName(const ModelOperation& operation, std::string name) const {
  return EditMaterial(
      *this, operation, nullptr, [&](const MaterialRecord& record) { return record.name == name; },
      [&](MaterialRecord& record) { record.name = std::move(name); }, std::nullopt);
}

// Color uses kAllElements where the other visible edits leave edges out, so a context in which
// only edges carry the material is noted as changed too.
std::expected<void, ModelError> Material::SetColor(const ModelOperation& operation, const Color& color) const {
  return EditMaterial(
      *this, operation, detail::IsNormalizedColor(color) ? nullptr : "material color must be finite and normalized",
      [&](const MaterialRecord& record) { return record.color == color; },
      [&](MaterialRecord& record) { record.color = color; }, MaterialUserKinds::kAllElements);
}

std::expected<void, ModelError> Material::SetTexture(const ModelOperation& operation,
                                                     std::optional<ImageTexture> texture) const {
  // Clearing with nullopt needs no check and is accepted as usable.
  const bool usable = !texture || detail::IsUsableTexture(*texture);
  return EditMaterial(
      *this, operation, usable ? nullptr : "invalid material texture",
      [&](const MaterialRecord& record) { return SameTexture(record.texture, texture); },
      [&](MaterialRecord& record) {
        // The record holds a pointer to a const texture, so an edit swaps the pointer and leaves
        // the old texture as it was for anyone still sharing it. nullopt stores null.
        record.texture = texture ? std::make_shared<const ImageTexture>(std::move(*texture)) : nullptr;
      },
      MaterialUserKinds::kFacesAndContainers);
}

std::expected<void, ModelError> Material::SetFinish(const ModelOperation& operation,
                                                    const MaterialFinish& finish) const {
  // Both values must pass before either is stored: metallic 0.5 with roughness 1.2 is refused
  // whole, and the material keeps its old pair.
  const bool usable = detail::IsUnitInterval(finish.metallic) && detail::IsUnitInterval(finish.roughness);
  return EditMaterial(
      *this, operation, usable ? nullptr : "material metallic and roughness must be 0 to 1",
      [&](const MaterialRecord& record) {
        // Both must match to count as unchanged. If just one differs, the store writes the pair
        // and a single change is noted.
        return record.metallic == finish.metallic && record.roughness == finish.roughness;
      },
      [&](MaterialRecord& record) {
        record.metallic = finish.metallic;
        record.roughness = finish.roughness;
      },
      MaterialUserKinds::kFacesAndContainers);
}

std::expected<void, ModelError> Material::SetMap(const ModelOperation& operation, uint32_t kind,
                                                 std::optional<std::vector<uint8_t>> image) const {
  // The refusal is worked out before the lock but reported by EditMaterial after its own checks on
  // the operation and the handle.
  const char* refusal = nullptr;
  // This test guards the `maps[kind]` indexing in both lambdas below. EditMaterial returns on a
  // refusal before it calls either, so an out-of-range kind is not used as an index.
  if (kind >= kMaterialMapKindCount) {
    refusal = "unknown material map";
  } else if (image && !detail::IsUsableImageSize(*image)) {
    refusal = "invalid material map image";
  }
  return EditMaterial(
      *this, operation, refusal, [&](const MaterialRecord& record) { return SameMap(record.maps[kind], image); },
      [&](MaterialRecord& record) {
        // Replaces just the map of this kind; the others stay as they are. nullopt clears it to
        // null, which SameMap later treats as absent.
        record.maps[kind] = image ? std::make_shared<const MaterialMap>(MaterialMap{std::move(*image)}) : nullptr;
      },
      MaterialUserKinds::kFacesAndContainers);
}

}  // namespace model
