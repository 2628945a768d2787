// Keeping the last lettering outline the dialog preview built, so glyphs are not outlined every frame.
#include "application/text3d/TextOutlineCache.h"

#include "application/text3d/Text3d.h"

namespace application {

const std::vector<cgmath::Point3<double>>* TextOutlineCache::Get(const Text3dPreview& preview) {
  if (!key_ || !(*key_ == preview.parameters)) {
    auto outline = Build3dTextOutline(preview.parameters);
    outline_ = outline ? std::optional(std::move(*outline)) : std::nullopt;
    key_ = preview.parameters;
  }
  return outline_ ? &*outline_ : nullptr;
}

}  // namespace application
