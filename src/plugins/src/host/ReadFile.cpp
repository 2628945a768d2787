// Bounded whole-file reads for the plugins' own files and packages.
#include "detail/ReadFile.h"

#include "foundation/files/RegularFile.h"

namespace plugins::detail {

// Only the size failure keeps its own kind, so that a caller can name the limit; every other
// failure becomes kUnreadable.
ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t limit) {
  auto read = files::ReadRegularFileText(path, limit);
  if (read) return {std::move(*read)};
  return {std::nullopt,
          read.error() == files::FileReadFailure::kSize ? ReadFailure::kTooLarge : ReadFailure::kUnreadable};
}

// Looks at the path itself without following a link, so a link to a regular file gives false, as
// does a missing path.
bool IsPlainRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

}  // namespace plugins::detail
