// Project paths, whole-file reading and atomic replacement of project files.
#include "model/project/ProjectFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/detail/StageScope.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/text/AsciiCase.h"
#include "project/detail/DecodeProjectBytes.h"
#include "project/detail/ProjectEncoder.h"
#include "project/detail/RootListChecks.h"
#include "project/detail/WriteBehind.h"

namespace model::project {
namespace {

// The largest file read: the decoder accepts no larger one, and a size this large is refused before allocating.
constexpr uint64_t kMaxProjectFileSize = 2'147'483'646;
// File buffers and a save's encoder from this size on are given back on a thread of their own, and a replaced file of
// this size has its blocks freed on one; a saved file of this size is read back into the cache on one.
constexpr size_t kReleaseApartBytes = size_t{16} << 20;

// From the last dot of the last component to its end; none for ".", "..", a name without a dot and one whose only
// dot is its first character.
std::optional<std::string> ProjectPathExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name == "..") return std::nullopt;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot);
}

// Reads the file's first `bytes.size()` bytes from several threads at once: a large file's buffer is fresh
// memory, whose first touch costs more than the copy, and the threads take those faults side by side.
bool ReadWhole(int descriptor, std::span<uint8_t> bytes) {
  constexpr size_t kUnitBytes = 64;
  std::atomic<bool> complete = true;
  parallel::ParallelFor((bytes.size() + kUnitBytes - 1) / kUnitBytes, [&](size_t begin, size_t end) {
    size_t offset = begin * kUnitBytes;
    const size_t stop = std::min(bytes.size(), end * kUnitBytes);
    while (offset < stop && complete.load(std::memory_order_relaxed)) {
      const ssize_t read = ::pread(descriptor, bytes.data() + offset, stop - offset, static_cast<off_t>(offset));
      if (read < 0 && errno == EINTR) continue;
      // An error, or the end of a file that shrank since its size was taken.
      if (read <= 0) {
        complete = false;
        return;
      }
      offset += static_cast<size_t>(read);
    }
  });
  return complete;
}

struct FileBytes {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

std::expected<FileBytes, std::string> ReadOpenFile(int descriptor, const std::filesystem::path& path) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::unexpected("Could not open project '" + path.string() + "'");
  if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > kMaxProjectFileSize) {
    return std::unexpected(std::string("Project exceeds the supported file size"));
  }
  FileBytes file;
  file.size = static_cast<size_t>(status.st_size);
  // Left unfilled: the reads write every byte.
  file.bytes = std::make_unique_for_overwrite<uint8_t[]>(file.size);
  if (!ReadWhole(descriptor, std::span(file.bytes.get(), file.size))) {
    return std::unexpected(std::string("Could not read the complete project"));
  }
  return file;
}

// Holds the file a save replaces, so that the last reference to it, which frees its blocks (tens of milliseconds
// for a large file), is dropped on a thread of its own after the rename rather than inside it.
class ReplacedFile {
 public:
  explicit ReplacedFile(const std::filesystem::path& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat status {};
    if (descriptor_ >= 0 && (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) ||
                             static_cast<uint64_t>(status.st_size) < kReleaseApartBytes)) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() {
    if (descriptor_ < 0) return;
    try {
      // Nothing waits for it: the save is complete, and the system frees the blocks at exit if the process ends first.
      std::thread([descriptor = descriptor_] { ::close(descriptor); }).detach();
    } catch (const std::system_error&) {
      ::close(descriptor_);
    }
  }

 private:
  int descriptor_;
};

// Drops what a save no longer needs on a thread of its own, as giving a hundred megabytes back to the system takes
// milliseconds the save need not wait for. Nothing waits for the thread: the system takes the memory back at exit.
template <typename T>
void DropApart(std::unique_ptr<T> held) {
  try {
    std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    // A thread that could not start has dropped it as its start failed.
  }
}

// A large file is written past the page cache, so that an open soon after the save would read it from the disk. This
// asks the system to read it back into the cache in the background, which goes on after the process ends; nothing
// waits for it, and a file the system cannot read ahead is only read later.
void ReadAheadApart(const std::filesystem::path& path, size_t size) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  try {
    std::thread([descriptor, size] {
      // The system reads ahead at most a few megabytes a call.
      constexpr size_t kStep = size_t{8} << 20;
      for (size_t at = 0; at < size; at += kStep) {
        ::posix_fadvise(descriptor, static_cast<off_t>(at), static_cast<off_t>(kStep), POSIX_FADV_WILLNEED);
      }
      ::close(descriptor);
    }).detach();
  } catch (const std::system_error&) {
    ::close(descriptor);
  }
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

// Replaces a file's content through a temporary file beside `target`, returning how that failed.
using Replacing = std::function<std::expected<void, files::ReplaceFailure>(const std::filesystem::path& target)>;

// Replaces the file as WriteProjectFile does with the `size` bytes `replace` writes; `refusal` is the message of
// content refused in the check step, and `stage` names the stage that ends with the replacement.
std::expected<void, std::string> ReplaceProjectFile(const std::filesystem::path& path, size_t size,
                                                    const Replacing& replace, const std::string& refusal,
                                                    std::string_view stage) {
  std::expected<std::filesystem::path, std::string> target = NormalizeProjectPath(path);
  if (!target) return std::unexpected(std::move(target.error()));
  if (IsReadOnlyFile(*target)) {
    return std::unexpected(
        std::string("Could not write or replace project: the file is read-only; the existing file was preserved"));
  }
  std::error_code error;
  const bool existed = std::filesystem::exists(*target, error);
  const ReplacedFile replaced_file(*target);
  const auto replaced = replace(*target);
  detail::MarkStage(stage);
  if (replaced) {
    if (size >= kReleaseApartBytes) ReadAheadApart(*target, size);
    return {};
  }
  const files::ReplaceFailure& failure = replaced.error();
  if (failure.step == files::ReplaceStep::kCheck) return std::unexpected(refusal);
  // Nothing was written yet: the folder refuses new files (read-only, missing, full of names).
  if (failure.step == files::ReplaceStep::kCreateTemporary) {
    return std::unexpected("Could not create a temporary file beside the project (" +
                           std::system_category().message(failure.error) + ")");
  }
  if (!failure.KeptOldContent()) {
    return std::unexpected("The new project file is in place, but " + failure.Cause() +
                           ", so it may not survive a crash");
  }
  if (!existed) return std::unexpected("Could not write project: " + failure.Cause());
  return std::unexpected("Could not write or replace project: " + failure.Cause() +
                         "; the existing file was preserved");
}

// Files from this size on are written while most of their tables still are: the encoder lays out the whole file,
// which fixes the place of every byte, and leaves the root's long lists to be written beside the disk write.
constexpr uint64_t kWriteBehindBytes = uint64_t{8} << 20;

// Saves through an encoder that defers the root's lists, checking the finished file beside the end of the write;
// none when a list outgrew its room, for the caller to save without deferring.
std::optional<std::expected<void, std::string>> SaveWritingBehind(const std::filesystem::path& path,
                                                                  ProjectEncoder& encoder,
                                                                  const std::optional<camera::Camera>& camera,
                                                                  const files::FileCalls& calls) {
  encoder.DeferRootFills();
  const std::expected<std::span<const uint8_t>, std::string> file = encoder.Build(camera);
  if (!file) {
    if (encoder.Outgrown()) return std::nullopt;
    return std::unexpected(file.error());
  }
  std::string refusal;
  const auto write = [&](int descriptor) {
    WriteBehind writer(descriptor, *file, encoder.FinalFrom());
    RootListChecks checks(*file);
    const std::expected<void, std::string> filled =
        encoder.RunFills([&](size_t final_from) { writer.Finalize(final_from); },
                         [&](ElementList list, uint32_t begin, uint32_t end) { checks.Check(list, begin, end); });
    detail::MarkStage("encode and check records beside the write");
    std::expected<void, std::string> valid = filled;
    if (valid) valid = checks.Verdict();
    detail::MarkStage("check the rest beside the write");
    if (!valid) {
      refusal = std::move(valid.error());
      writer.Abandon();
      return files::kRefused;
    }
    return writer.Finish();
  };
  std::expected<void, std::string> saved = ReplaceProjectFile(
      path, file->size(),
      [&](const std::filesystem::path& target) { return files::ReplaceFileAtomicallyWith(target, write, calls); },
      refusal, "finish the write");
  if (!saved && encoder.Outgrown()) return std::nullopt;
  return saved;
}

}  // namespace

bool HasProjectExtension(const std::filesystem::path& path) {
  const std::optional<std::string> extension = ProjectPathExtension(path);
  return extension && AsciiLower(*extension) == ".qrvl";
}

std::expected<std::filesystem::path, std::string> NormalizeProjectPath(std::filesystem::path path) {
  if (path.empty() || path.filename().empty()) return std::unexpected(std::string("A project filename is required"));
  if (!ProjectPathExtension(path)) {
    path += ".qrvl";
  } else if (!HasProjectExtension(path)) {
    return std::unexpected(std::string("Project output must use the .qrvl extension"));
  }
  return path;
}

std::expected<DecodedProject, std::string> ReadProjectFile(const std::filesystem::path& path) {
  std::error_code error;
  const int descriptor = std::filesystem::is_directory(path, error) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::unexpected("Could not open project '" + path.string() + "'");
  std::expected<FileBytes, std::string> file = ReadOpenFile(descriptor, path);
  ::close(descriptor);
  if (!file) return std::unexpected(std::move(file.error()));
  detail::MarkStage("read file");
  // Handing a large buffer back to the system takes milliseconds: a thread of its own does it while the model is
  // validated, and is joined before the model is returned.
  std::jthread release;
  const auto done_reading = [&] {
    if (file->size < kReleaseApartBytes) {
      file->bytes.reset();
      return;
    }
    try {
      release = std::jthread([bytes = std::move(file->bytes)]() mutable { bytes.reset(); });
    } catch (const std::system_error&) {
      // A thread that could not start has given the buffer back as its start failed.
    }
  };
  return DecodeProject(std::span(file->bytes.get(), file->size), done_reading);
}

std::expected<void, std::string> WriteProjectFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                                  const files::FileCalls& calls) {
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return ReplaceProjectFile(
      path, bytes.size(),
      [&](const std::filesystem::path& target) { return files::ReplaceFileAtomically(target, content, calls); }, "",
      "write file");
}

std::expected<void, std::string> SaveProjectFile(const std::filesystem::path& path, const model::Model& model,
                                                 const std::optional<camera::Camera>& camera,
                                                 const files::FileCalls& calls) {
  // A path the save would refuse is refused before encoding.
  if (std::expected<std::filesystem::path, std::string> target = NormalizeProjectPath(path); !target) {
    return std::unexpected(std::move(target.error()));
  }
  if (model.GetState() == nullptr) return std::unexpected(std::string("Could not encode project: model is not valid"));
  auto encoder = std::make_unique<ProjectEncoder>(*model.GetState(), kMaxProjectFileBytes, false);
  // A write call of the caller's own takes the whole content at once, as it expects.
  if (encoder->EstimatedBytes() >= kWriteBehindBytes && calls.write == files::SystemFileCalls().write) {
    if (std::optional<std::expected<void, std::string>> saved = SaveWritingBehind(path, *encoder, camera, calls)) {
      DropApart(std::move(encoder));
      return *saved;
    }
    encoder = std::make_unique<ProjectEncoder>(*model.GetState(), kMaxProjectFileBytes, false);
  }
  const std::expected<std::span<const uint8_t>, std::string> file = encoder->Build(camera);
  if (!file) return std::unexpected(file.error());
  std::string refusal;
  const auto accept = [&] {
    std::expected<void, std::string> valid = ProjectEncoder::CheckFile(*file);
    if (!valid) refusal = std::move(valid.error());
    return valid.has_value();
  };
  const std::string_view content(reinterpret_cast<const char*>(file->data()), file->size());
  std::expected<void, std::string> saved = ReplaceProjectFile(
      path, file->size(),
      [&](const std::filesystem::path& target) {
        return files::ReplaceFileAtomicallyIfAccepted(target, content, accept, calls);
      },
      refusal, "check and write file");
  if (file->size() >= kReleaseApartBytes) DropApart(std::move(encoder));
  return saved;
}

}  // namespace model::project
