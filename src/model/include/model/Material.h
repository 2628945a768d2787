// The handle of a material: name, colour, optional texture, finish and maps.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Color.h"
#include "model/Entity.h"
#include "model/ImageTexture.h"
#include "model/MaterialMap.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// The physically based finish: 0 to 1 each; a new material has metallic 0 and roughness 0.7.
struct MaterialFinish {
  double metallic = 0.0;
  double roughness = 0.7;
  friend bool operator==(const MaterialFinish&, const MaterialFinish&) = default;
};

// The reads expect a live material (test IsValid first). The edits run inside the model's active operation and
// fail with code 4 "invalid material operation" outside it, code 0 "invalid material" for an erased material and
// code 4 for a refused value; storing the value already held changes nothing.
class Material : public Entity {
 public:
  Material(std::weak_ptr<detail::ModelState> state, EntityId id)
      : Entity(std::move(state), id, EntityType::kMaterial) {}

  std::string GetName() const;
  Color GetColor() const;
  bool HasTexture() const;
  // A copy of the image bytes and repeat size; absent without a texture.
  std::optional<ImageTexture> GetTextureCopy() const;
  // The stored texture, shared and never changed in place; null when there is none.
  std::shared_ptr<const ImageTexture> GetTexture() const;
  MaterialFinish GetFinish() const;
  // Expect a kind below kMaterialMapKindCount.
  bool HasMap(MaterialMapKind kind) const;
  std::shared_ptr<const MaterialMap> GetMap(MaterialMapKind kind) const;
  // A finish other than the new material's, or any map.
  bool HasPbrProperties() const;

  // One plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;

  // Any name, the empty one and duplicates included.
  [[nodiscard]] std::expected<void, ModelError> SetName(const ModelOperation& operation, std::string name) const;
  // Channels in 0 to 1.
  [[nodiscard]] std::expected<void, ModelError> SetColor(const ModelOperation& operation, const Color& color) const;
  // 1 byte to 32 MiB of image with a positive, finite repeat size; none removes the texture.
  [[nodiscard]] std::expected<void, ModelError> SetTexture(const ModelOperation& operation,
                                                           std::optional<ImageTexture> texture) const;
  // Metallic and roughness in 0 to 1.
  [[nodiscard]] std::expected<void, ModelError> SetFinish(const ModelOperation& operation,
                                                          const MaterialFinish& finish) const;
  // `kind` is a MaterialMapKind number; 1 byte to 32 MiB of image, or none to empty the slot.
  [[nodiscard]] std::expected<void, ModelError> SetMap(const ModelOperation& operation, uint32_t kind,
                                                       std::optional<std::vector<uint8_t>> image) const;
};

}  // namespace model
