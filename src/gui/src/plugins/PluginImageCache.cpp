// Textures of plugin pictures, kept while asked for every frame and dropped when the picture goes.
#include "gui/PluginImageCache.h"

#include <iterator>

#include "foundation/image/ImageBitmap.h"

namespace gui {
namespace {

PluginImageCache* g_current = nullptr;

}  // namespace

PluginImageCache* CurrentPluginImageCache() {
  return g_current;
}

void SetCurrentPluginImageCache(PluginImageCache* cache) {
  g_current = cache;
}

PluginImageCache::~PluginImageCache() {
  Clear();
}

std::optional<TextureId> PluginImageCache::Find(const std::shared_ptr<const image::ImageBitmap>& image) {
  if (!image || image->width <= 0 || image->height <= 0) return std::nullopt;
  const auto found = entries_.find(image.get());
  if (found != entries_.end()) {
    // Another picture may have been made at the address of one that is gone: only the same object is a hit.
    if (found->second.image.lock() == image) {
      found->second.used = true;
      return found->second.texture;
    }
    if (uploader_ != nullptr) uploader_->Release(found->second.texture);
    entries_.erase(found);
  }
  if (uploader_ == nullptr) return std::nullopt;
  const std::optional<TextureId> texture = uploader_->Upload(*image);
  if (!texture) return std::nullopt;
  entries_.emplace(image.get(), Entry{.image = image, .texture = *texture, .used = true});
  return texture;
}

void PluginImageCache::Sweep() {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (entry->second.used) {
      entry->second.used = false;
      ++entry;
      continue;
    }
    if (uploader_ != nullptr) uploader_->Release(entry->second.texture);
    entry = entries_.erase(entry);
  }
}

void PluginImageCache::Clear() {
  if (uploader_ != nullptr) {
    for (const auto& [address, entry] : entries_) uploader_->Release(entry.texture);
  }
  entries_.clear();
}

}  // namespace gui
