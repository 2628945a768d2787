// The physically based maps a material may carry beside its colour and texture.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

enum class MaterialMapKind : uint32_t { kMetallic = 0, kRoughness = 1, kNormal = 2, kOpacity = 3 };

inline constexpr uint32_t kMaterialMapKindCount = 4;

// The encoded bytes of one PNG or JPEG map image.
struct MaterialMap {
  std::vector<uint8_t> image;
  friend bool operator==(const MaterialMap&, const MaterialMap&) = default;
};

}  // namespace model
