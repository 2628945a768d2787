// The cache of faces by id: built-in faces from the program's data, installed ones from their checked files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "fonts/detail/BuiltInFonts.h"
#include "foundation/fonts/FontResolution.h"

namespace fonts {
namespace {

// Larger than any font in use (the biggest CJK collections are a few hundred megabytes at most) and well below the
// 1 GiB the outline library can address.
constexpr off_t kMaxFontFileBytes = off_t{512} << 20;

// The whole file, if it is a regular file of at most kMaxFontFileBytes that reads to its end. Opened without
// blocking, so a FIFO put in a font folder cannot stall the caller.
std::optional<std::vector<uint8_t>> ReadWholeFontFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxFontFileBytes) {
    std::vector<uint8_t> content(size_t(status.st_size));
    size_t filled = 0;
    while (filled < content.size()) {
      const ssize_t got = read(fd, content.data() + filled, content.size() - filled);
      if (got <= 0) break;
      filled += size_t(got);
    }
    if (filled == content.size()) bytes = std::move(content);
  }
  close(fd);
  return bytes;
}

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
      if (auto bytes = ReadWholeFontFile(entry->path))
        face = OpenInstalledFace(std::move(*bytes), uint32_t(entry->faceIndex));
    }
  }
  return faces_.emplace(std::string(id), std::move(face)).first->second.get();
}

}  // namespace fonts
