// Scene images by content.
#include "scene/detail/ImageTable.h"

#include "openskp/SceneLookups.h"
#include "records/detail/RawParsed.h"

namespace openskp {

// Gives each distinct picture one place in the caller's image list, looked up by byte count and
// SHA-256 digest, so materials with equal bytes share an index; a material without texture bytes
// of a recognised image type gets none.
std::optional<uint64_t> ImageTable::index_of(const std::shared_ptr<RawMaterial>& material,
                                             std::vector<SceneImage>& images) {
  if (!material || !material->texture || !material->texture->data || material->texture->data->empty()) {
    return std::nullopt;
  }
  const std::vector<uint8_t>& bytes = *material->texture->data;
  std::optional<std::string> mime_type = image_mime_type(bytes);
  if (!mime_type) return std::nullopt;
  hash::Sha256 hasher;
  hasher.Update(bytes);
  const std::pair<uint64_t, hash::Sha256Digest> key{bytes.size(), hasher.Finish()};
  const auto [first, last] = index_.equal_range(key);
  for (auto entry = first; entry != last; ++entry) {
    // The digest only narrows the search, the bytes decide; the stored indices hold only while
    // every call passes the same list.
    if (images[entry->second].data == bytes) return entry->second;
  }
  const uint64_t index = images.size();
  images.push_back({bytes, std::move(*mime_type), material->texture->file_name});
  index_.emplace(key, index);
  return index;
}

}  // namespace openskp
