// Material handle reads.
#include "model/Material.h"

#include <algorithm>

#include "core/detail/Check.h"
#include "core/detail/TypedAccess.h"

namespace model {
namespace {

// Reads a material's properties from its stored record and changes nothing. Each read goes through
// MaterialRecordOf, and map reads also go through MapSlot, which checks the kind before using it
// as an index. The texture and the maps are shared pointers to const data, where null means the
// material has none.
const detail::MaterialRecord& MaterialRecordOf(const Material& material) {
  return detail::ResolvePayload<detail::MaterialRecord>(material);
}

const std::shared_ptr<const MaterialMap>& MapSlot(const Material& material, MaterialMapKind kind) {
  const auto index = static_cast<uint32_t>(kind);
  QUARVEL_CHECK(index < kMaterialMapKindCount, "src\\model\\src\\Material", "unknown material map kind {}",
                uint64_t{index});
  return MaterialRecordOf(material).maps[index];
}

}  // namespace

std::string Material::GetName() const {
  return MaterialRecordOf(*this).name;
}

Color Material::GetColor() const {
  return MaterialRecordOf(*this).color;
}

bool Material::HasTexture() const {
  return MaterialRecordOf(*this).texture != nullptr;
}

// Copies the texture object out of the record, while GetTexture shares the stored one.
std::optional<ImageTexture> Material::GetTextureCopy() const {
  const std::shared_ptr<const ImageTexture>& texture = MaterialRecordOf(*this).texture;
  if (texture == nullptr) return std::nullopt;
  return *texture;
}

std::shared_ptr<const ImageTexture> Material::GetTexture() const {
  return MaterialRecordOf(*this).texture;
}

MaterialFinish Material::GetFinish() const {
  const detail::MaterialRecord& record = MaterialRecordOf(*this);
  return {record.metallic, record.roughness};
}

bool Material::HasMap(MaterialMapKind kind) const {
  return MapSlot(*this, kind) != nullptr;
}

std::shared_ptr<const MaterialMap> Material::GetMap(MaterialMapKind kind) const {
  return MapSlot(*this, kind);
}

// True when the finish differs from a default MaterialFinish or at least one map is set. A finish
// explicitly set to the default values does not count.
bool Material::HasPbrProperties() const {
  const detail::MaterialRecord& record = MaterialRecordOf(*this);
  return !(MaterialFinish{record.metallic, record.roughness} == MaterialFinish{}) ||
         std::ranges::any_of(record.maps, [](const auto& map) { return map != nullptr; });
}

}  // namespace model
