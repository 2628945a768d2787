#include "scripting/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace scripting {

// A script may name any path: a folder or a FIFO must give "cannot be read", not a stream error thrown out of the
// read or a wait for a writer that never comes, so only a regular file is read, opened without blocking.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat status {};
  if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
    text.emplace();
    std::array<char, 65536> chunk{};
    for (;;) {
      const ssize_t got = ::read(file, chunk.data(), chunk.size());
      if (got == 0) break;
      if (got < 0) {
        text.reset();
        break;
      }
      text->append(chunk.data(), static_cast<size_t>(got));
    }
  }
  ::close(file);
  return text;
}

}  // namespace scripting
