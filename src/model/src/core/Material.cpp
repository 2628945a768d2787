// Material handle reads.
#include "model/Material.h"

#include "core/detail/TypedAccess.h"

namespace model {

// Resolves the handle to its material record on each call and reads the color or shared texture
// there.
Color Material::GetColor() const {
  return detail::ResolvePayload<detail::MaterialRecord>(*this).color;
}

std::shared_ptr<const ImageTexture> Material::GetTexture() const {
  return detail::ResolvePayload<detail::MaterialRecord>(*this).texture;
}

}  // namespace model
