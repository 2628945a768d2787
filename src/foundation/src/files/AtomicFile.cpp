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
#include <thread>

#include "foundation/files/DirectWrite.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// Linux's own bound on the links one lookup follows.
constexpr int kMaxLinks = 40;

// The file a write to `path` lands in: the path itself, or the end of the chain of symbolic links it starts. A
// missing file or one that can't be looked at ends the walk there; creating and renaming report what is wrong.
std::expected<fs::path, int> FollowLinks(fs::path path) {
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return std::unexpected(error.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::unexpected(ELOOP);
}

// What each step does, in the order of ReplaceStep.
constexpr std::string_view kStepFailures[] = {
    "following its symbolic links failed",
    "creating a temporary file failed",
    "keeping the file's permissions failed",
    "writing failed",
    "checking the content failed",
    "flushing to disk failed",
    "closing failed",
    "replacing the file failed",
    "flushing its folder to disk failed",
};

// A name no other writer picks: the process id keeps processes apart, the counter threads and calls of this process,
// and a random part guards against a stale file left by a crash of an earlier process with the same id. Only the
// start of the target's name is kept, so a long but valid target name can't make the temporary name too long.
fs::path TemporaryPathBeside(const fs::path& path) {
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

// The whole blocks of `bytes` that the next direct write takes, at most one bounce buffer's worth.
size_t DirectChunk(std::string_view bytes) {
  return std::min(kDirectChunkBytes, bytes.size() / kDirectBlock * kDirectBlock);
}

// Writes as much of `bytes` as fits whole blocks with direct writes through two aligned bounce buffers, and removes
// what it wrote from `bytes`: while one buffer is written, a thread of its own copies the next chunk into the other.
// Stops without an error where the system or file system refuses direct writes, so that the caller writes the rest
// as usual; the file's flags are as before on return.
int WriteDirectPrefix(int fd, std::string_view& bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return 0;
  const DirectBuffer bounce = AllocateDirectBuffer(2 * kDirectChunkBytes);
  int error = 0;
  size_t chunk = bounce != nullptr ? DirectChunk(bytes) : 0;
  if (chunk != 0) std::memcpy(bounce.get(), bytes.data(), chunk);
  for (size_t filled = 0; chunk != 0; filled = 1 - filled) {
    uint8_t* const buffer = bounce.get() + filled * kDirectChunkBytes;
    const size_t next = DirectChunk(bytes.substr(chunk));
    std::thread copier;
    if (next != 0) {
      try {
        copier = std::thread(
            [&] { std::memcpy(bounce.get() + (1 - filled) * kDirectChunkBytes, bytes.data() + chunk, next); });
      } catch (const std::system_error&) {
        std::memcpy(bounce.get() + (1 - filled) * kDirectChunkBytes, bytes.data() + chunk, next);
      }
    }
    ssize_t written = -1;
    do {
      written = ::write(fd, buffer, chunk);
    } while (written < 0 && errno == EINTR);
    const int write_error = written < 0 ? errno : 0;
    if (copier.joinable()) copier.join();
    if (written < 0) {
      if (write_error != EINVAL) error = write_error;  // EINVAL: direct writes refused here
      break;
    }
    // A short direct write may end inside a block; the rest then goes the usual way from where it stopped.
    bytes.remove_prefix(static_cast<size_t>(written));
    if (static_cast<size_t>(written) != chunk) break;
    chunk = next;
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

int FlushFile(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

int FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = FlushFile(fd);
  ::close(fd);
  return error;
}

}  // namespace

std::string ReplaceFailure::Cause() const {
  return fmt::format("{} ({})", kStepFailures[static_cast<size_t>(step)], std::system_category().message(error));
}

std::string ReplaceFailure::Message() const {
  if (KeptOldContent()) return fmt::format("Could not write '{}': {}", path.string(), Cause());
  return fmt::format("'{}' was written, but {}, so the new content may not survive a crash", path.string(), Cause());
}

const FileCalls& SystemFileCalls() {
  static constexpr FileCalls kSystem{WriteContents, FlushFile, FlushFolder};
  return kSystem;
}

namespace {

// Writes on a thread of its own while `accept` runs here, when there is one to accept; the write's error number.
int WriteAccepting(int fd, std::string_view bytes, const FileCalls& calls, const std::function<bool()>& accept,
                   bool& accepted) {
  accepted = true;
  if (!accept) return calls.write(fd, bytes);
  int error = 0;
  {
    // Joined on leaving the block, also when `accept` throws.
    std::jthread writer;
    try {
      writer = std::jthread([&] { error = calls.write(fd, bytes); });
    } catch (const std::system_error&) {
      error = calls.write(fd, bytes);
    }
    accepted = accept();
  }
  return error;
}

// `write` fills the new temporary file: 0 or the error number it failed with.
std::expected<void, ReplaceFailure> Replace(const fs::path& path, const std::function<int(int fd)>& write,
                                            const FileCalls& calls) {
  const auto failure = [](const fs::path& file, ReplaceStep step, int error) {
    return std::unexpected(ReplaceFailure{file, step, error});
  };
  // A path that ends in a separator names a folder, which a file can't replace.
  if (!path.has_filename()) return failure(path, ReplaceStep::kReplace, EISDIR);
  const std::expected<fs::path, int> followed = FollowLinks(path);
  if (!followed) return failure(path, ReplaceStep::kFollowLinks, followed.error());
  const fs::path& target = *followed;

  constexpr int kAttempts = 16;
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
    temporary = TemporaryPathBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failure(target, ReplaceStep::kCreateTemporary, errno);

  // Every failure from here on removes the temporary file; the target is untouched until the rename.
  const auto fail = [&](ReplaceStep step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return failure(target, step, error);
  };

  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0) {
    return fail(ReplaceStep::kKeepPermissions, errno);
  }
  if (const int error = write(fd)) {
    return error == kRefused ? fail(ReplaceStep::kCheck, 0) : fail(ReplaceStep::kWrite, error);
  }
  if (const int error = calls.flush(fd)) return fail(ReplaceStep::kFlush, error);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(ReplaceStep::kClose, errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(ReplaceStep::kReplace, errno);

  if (const int error = calls.flush_folder(target.parent_path())) {
    return failure(target, ReplaceStep::kFlushFolder, error);
  }
  return {};
}

}  // namespace

std::expected<void, ReplaceFailure> ReplaceFileAtomically(const fs::path& path, std::string_view bytes,
                                                          const FileCalls& calls) {
  return Replace(
      path, [&](int fd) { return calls.write(fd, bytes); }, calls);
}

std::expected<void, ReplaceFailure> ReplaceFileAtomicallyIfAccepted(const fs::path& path, std::string_view bytes,
                                                                    const std::function<bool()>& accept,
                                                                    const FileCalls& calls) {
  return Replace(
      path,
      [&](int fd) {
        bool accepted = true;
        const int error = WriteAccepting(fd, bytes, calls, accept, accepted);
        return error != 0 ? error : accepted ? 0 : kRefused;
      },
      calls);
}

std::expected<void, ReplaceFailure> ReplaceFileAtomicallyWith(const fs::path& path,
                                                              const std::function<int(int descriptor)>& write,
                                                              const FileCalls& calls) {
  return Replace(path, write, calls);
}

}  // namespace files
