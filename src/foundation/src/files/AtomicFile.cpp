// Replaces a file's whole content through a temporary file beside it and a rename.
#include "foundation/files/AtomicFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

namespace files {
namespace {

std::string Failure(const std::filesystem::path& path, std::string_view step, int error) {
  return fmt::format("Could not write '{}': {} ({})", path.string(), step, std::system_category().message(error));
}

// A name no other writer picks: the process id keeps processes apart, the counter threads and calls of this process,
// and a random part guards against a stale file left by a crash of an earlier process with the same id. Only the
// start of the target's name is kept, so a long but valid target name can't make the temporary name too long.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& path) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr size_t kNameStart = 64;
  const std::string name = fmt::format(".{}.{}-{}-{:08x}.tmp", path.filename().string().substr(0, kNameStart),
                                       ::getpid(), counter.fetch_add(1), static_cast<uint32_t>(random()));
  return path.parent_path() / name;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Contents this large go to the disk past the page cache: they are flushed at once anyway, and on virtual machines
// filling a hundred megabytes of fresh page-cache memory costs several times the disk write itself.
constexpr size_t kDirectWriteThreshold = size_t{8} << 20;
// Direct writes need addresses, offsets and lengths in whole blocks; this is a multiple of every common block size.
constexpr size_t kDirectBlock = 4096;
constexpr size_t kBounceBytes = size_t{4} << 20;

struct FreeAligned {
  void operator()(char* block) const { std::free(block); }
};

// Writes as much of `bytes` as fits whole blocks with direct writes through an aligned bounce buffer, and removes
// what it wrote from `bytes`. Stops without an error where the system or file system refuses direct writes, so that
// the caller writes the rest as usual; the file's flags are as before on return.
int WriteDirectPrefix(int fd, std::string_view& bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return 0;
  const std::unique_ptr<char, FreeAligned> bounce(static_cast<char*>(std::aligned_alloc(kDirectBlock, kBounceBytes)));
  int error = 0;
  while (bounce != nullptr && bytes.size() >= kDirectBlock) {
    const size_t chunk = std::min(kBounceBytes, bytes.size() / kDirectBlock * kDirectBlock);
    std::memcpy(bounce.get(), bytes.data(), chunk);
    const ssize_t written = ::write(fd, bounce.get(), chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EINVAL) break;  // direct writes refused here
    if (written < 0) {
      error = errno;
      break;
    }
    // A short direct write may end inside a block; the rest then goes the usual way from where it stopped.
    bytes.remove_prefix(static_cast<size_t>(written));
    if (static_cast<size_t>(written) != chunk) break;
  }
  if (::fcntl(fd, F_SETFL, flags) != 0 && error == 0) error = errno;
  return error;
}

int WriteContents(int fd, std::string_view bytes) {
  if (bytes.size() >= kDirectWriteThreshold) {
    if (const int error = WriteDirectPrefix(fd, bytes)) return error;
  }
  return WriteAll(fd, bytes);
}

int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

std::expected<void, std::string> ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (!path.has_filename()) return std::unexpected(Failure(path, "the path names no file", EISDIR));

  constexpr int kAttempts = 16;
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
    temporary = TemporaryPathBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return std::unexpected(Failure(path, "creating a temporary file failed", errno));

  // Every failure from here on removes the temporary file; the target is untouched until the rename.
  const auto fail = [&](std::string_view step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(Failure(path, step, error));
  };

  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0) {
    return fail("keeping the file's permissions failed", errno);
  }
  if (const int error = WriteContents(fd, bytes)) return fail("writing failed", error);
  if (::fsync(fd) != 0) return fail("flushing to disk failed", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("closing failed", errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replacing the file failed", errno);

  if (const int error = SyncFolder(path.parent_path())) {
    return std::unexpected(Failure(path, "flushing its folder to disk failed", error));
  }
  return {};
}

}  // namespace files
