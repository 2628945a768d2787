// The textures of the pictures plugins show in their widgets and over the 3D view. A picture keeps its texture while
// something asks for it in every frame; the cache never holds a picture itself, only a weak reference by which it
// notices that the picture at an address is gone or was replaced.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "gui/TextureUploader.h"

namespace image {
struct ImageBitmap;
}

namespace gui {

class PluginImageCache {
 public:
  // Without an uploader nothing is ever uploaded.
  explicit PluginImageCache(TextureUploader* uploader) : uploader_(uploader) {}
  ~PluginImageCache();
  PluginImageCache(const PluginImageCache&) = delete;
  PluginImageCache& operator=(const PluginImageCache&) = delete;

  // The picture's texture, uploaded at its first use; none for an empty picture or when the upload fails.
  [[nodiscard]] std::optional<TextureId> Find(const std::shared_ptr<const image::ImageBitmap>& image);
  // At the start of a frame: gives back the textures nobody asked for since the last sweep.
  void Sweep();
  void Clear();
  [[nodiscard]] size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const image::ImageBitmap> image;
    TextureId texture = 0;
    bool used = false;
  };

  TextureUploader* uploader_ = nullptr;
  std::unordered_map<const image::ImageBitmap*, Entry> entries_;
};

// The cache the interface publishes for the widgets it draws this frame; null when there is none.
PluginImageCache* CurrentPluginImageCache();
void SetCurrentPluginImageCache(PluginImageCache* cache);

}  // namespace gui
