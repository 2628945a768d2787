// Finding a texture set's companion maps beside a chosen image with the material files' name matching.
#include "application/materials/TextureSetFiles.h"

#include <string>

#include "interchange/materialfile/SiblingMaps.h"

namespace application {

TextureSetMaps FindTextureSetMaps(const std::filesystem::path& chosen_image) {
  const materialfile::SiblingMaps siblings = materialfile::FindSiblingMaps(chosen_image);
  TextureSetMaps maps;
  for (size_t kind = 0; kind < siblings.size(); ++kind) {
    if (!siblings[kind]) continue;
    maps[kind] = chosen_image.parent_path() /
                 std::filesystem::path(std::u8string(siblings[kind]->begin(), siblings[kind]->end()));
  }
  return maps;
}

std::string_view MaterialMapName(uint32_t kind) {
  return materialfile::MaterialMapKindName(kind);
}

}  // namespace application
