// The cache of faces by id: built-in faces from the program's data, installed ones from their checked files.
#include <algorithm>

#include "fonts/detail/BuiltInFonts.h"
#include "foundation/files/RegularFile.h"
#include "foundation/fonts/FontResolution.h"

namespace fonts {
namespace {

// Larger than any font in use (the biggest CJK collections are a few hundred megabytes at most) and well below the
// 1 GiB the outline library can address.
constexpr uint64_t kMaxFontFileBytes = uint64_t{512} << 20;

}  // namespace

FontCache::FontCache(std::function<std::span<const InstalledFont>()> installed) : installed_(std::move(installed)) {}

const FontFace* FontCache::Load(std::string_view id) {
  if (id.empty()) return DefaultFontFace();
  const std::lock_guard lock(mutex_);
  if (const auto found = faces_.find(id); found != faces_.end()) return found->second.get();
  std::unique_ptr<const FontFace> face;
  if (const auto builtIn = detail::BuiltInFontData(id)) {
    face = OpenBuiltInFace(*builtIn);
  } else {
    const std::span<const InstalledFont> installed = installed_();
    const auto entry = std::ranges::find(installed, id, &InstalledFont::id);
    if (entry != installed.end()) {
      // Read without blocking, so a FIFO put in a font folder cannot stall the caller.
      if (auto bytes = files::ReadRegularFile(entry->path, kMaxFontFileBytes))
        face = OpenInstalledFace(std::move(*bytes), uint32_t(entry->faceIndex));
    }
  }
  return faces_.emplace(std::string(id), std::move(face)).first->second.get();
}

}  // namespace fonts
