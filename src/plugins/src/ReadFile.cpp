// Bounded whole-file reads for the plugins' own files and packages.
#include "detail/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace plugins::detail {

ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t limit) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return {};
  ReadResult result;
  struct stat status {};
  if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
    if (static_cast<uint64_t>(status.st_size) > limit) {
      result.failure = ReadFailure::kTooLarge;
    } else {
      std::string bytes;
      std::array<char, 65536> chunk{};
      bool failed = false;
      for (;;) {
        const ssize_t got = ::read(file, chunk.data(), chunk.size());
        if (got == 0) break;
        // A file that grew past the limit while read is unreadable: its size said otherwise.
        if (got < 0 || bytes.size() + static_cast<uint64_t>(got) > limit) {
          failed = true;
          break;
        }
        bytes.append(chunk.data(), static_cast<size_t>(got));
      }
      if (!failed) result.bytes = std::move(bytes);
    }
  }
  ::close(file);
  return result;
}

bool IsPlainRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

}  // namespace plugins::detail
