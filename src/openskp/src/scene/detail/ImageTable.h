// One scene image per distinct texture file: textures are keyed by size and digest, and a hit shares the earlier
// image only when the bytes are the same.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/hash/Sha256.h"
#include "openskp/SceneMaterials.h"

namespace openskp {

struct RawMaterial;

class ImageTable {
 public:
  // The index in `images` of the material's texture, appended on first use; none without a JPEG or PNG texture.
  std::optional<uint64_t> index_of(const std::shared_ptr<RawMaterial>& material, std::vector<SceneImage>& images);

 private:
  std::multimap<std::pair<uint64_t, hash::Sha256Digest>, uint64_t> index_;
};

}  // namespace openskp
