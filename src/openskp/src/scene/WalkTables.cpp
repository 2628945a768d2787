// Numbering scene materials by mesh key, and refusing a definition that places itself.
#include "scene/detail/WalkTables.h"

#include <optional>

#include "openskp/ParseError.h"

namespace openskp {

// The index handed out is the material's place in the list, so the same list must be passed on
// each call and nothing else may reorder it.
uint64_t MaterialTable::index_of(const MeshKey& key, std::vector<SceneMaterial>& materials) {
  const auto [entry, added] = indices_.try_emplace(key, materials.size());
  if (added) {
    // Dividing by 255.0 maps 0 to 255 onto 0 to 1, so 136 becomes about 0.533.
    materials.push_back(
        {.base_color = {key.colour[0] / 255.0, key.colour[1] / 255.0, key.colour[2] / 255.0, key.colour[3] / 255.0},
         .image = key.texture,
         .double_sided = key.double_sided});
  }
  return entry->second;
}

// Has to run before the definition is entered; the error carries its id.
void OpenDefinitions::check_not_open(int64_t id) const {
  if (open_.contains(id)) {
    throw SkpParseError("Recursive component definition", ParseStage::build_scene, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, id);
  }
}

}  // namespace openskp
