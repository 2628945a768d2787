// Reading a whole regular file of a size its caller bounds.
#include "foundation/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {
namespace {

class RegularFileDescriptor {
 public:
  explicit RegularFileDescriptor(int value) : value_(value) {}
  RegularFileDescriptor(const RegularFileDescriptor&) = delete;
  RegularFileDescriptor& operator=(const RegularFileDescriptor&) = delete;
  ~RegularFileDescriptor() {
    if (value_ >= 0) close(value_);
  }
  [[nodiscard]] int get() const { return value_; }

 private:
  int value_;
};

// Reads into `buffer` until it is full or the file ends; the bytes read, or -1 on an error.
ssize_t ReadUntilFullOrEnd(int descriptor, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(descriptor, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// The whole file into a buffer of its size, read through one descriptor, so the file checked is the file read.
template <typename Buffer>
std::expected<Buffer, FileReadFailure> ReadWhole(const std::filesystem::path& path, uint64_t max_bytes,
                                                 bool empty_allowed) {
  const RegularFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::unexpected(FileReadFailure::kOpen);
  }
  const auto size = static_cast<uint64_t>(status.st_size);
  if ((size == 0 && !empty_allowed) || size > max_bytes) return std::unexpected(FileReadFailure::kSize);
  // One byte beyond the promised size tells a file that grew since it was measured.
  Buffer bytes(size + 1, 0);
  const ssize_t got = ReadUntilFullOrEnd(file.get(), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  if (got < 0 || static_cast<uint64_t>(got) != size) return std::unexpected(FileReadFailure::kRead);
  bytes.pop_back();
  return bytes;
}

}  // namespace

std::expected<std::vector<uint8_t>, FileReadFailure> ReadRegularFile(const std::filesystem::path& path,
                                                                     uint64_t max_bytes) {
  return ReadWhole<std::vector<uint8_t>>(path, max_bytes, false);
}

std::expected<std::string, FileReadFailure> ReadRegularFileText(const std::filesystem::path& path, uint64_t max_bytes) {
  return ReadWhole<std::string>(path, max_bytes, true);
}

}  // namespace files
