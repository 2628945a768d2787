// Replaces a file's whole content so that readers see either the old or the new bytes, never a torn mix.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace files {

// The steps of a replacement, in the order they run.
enum class ReplaceStep {
  kFollowLinks,
  kCreateTemporary,
  kKeepPermissions,
  kWrite,
  kCheck,
  kFlush,
  kClose,
  kReplace,
  kFlushFolder,
};

// Why a replacement failed: the step and the system's error number.
struct ReplaceFailure {
  std::filesystem::path path;  // the file replaced, symbolic links followed
  ReplaceStep step = ReplaceStep::kWrite;
  int error = 0;

  // Before the folder flush the file at the path is as it was; after it, the new content is in place, but a crash
  // may still bring the old content back.
  [[nodiscard]] bool KeptOldContent() const { return step != ReplaceStep::kFlushFolder; }
  // The step and the system's text: "writing failed (No space left on device)".
  [[nodiscard]] std::string Cause() const;
  // A sentence naming the path and the cause, which says whether the new content is in place.
  [[nodiscard]] std::string Message() const;
};

// The calls that write and flush, which a test replaces to make one of them fail. Each returns 0 or the error
// number it failed with.
struct FileCalls {
  int (*write)(int descriptor, std::string_view bytes);  // writes every byte
  int (*flush)(int descriptor);                          // the file's content to disk
  int (*flush_folder)(const std::filesystem::path& folder);
};

// The system's own calls.
[[nodiscard]] const FileCalls& SystemFileCalls();

// Writes `bytes` to a new temporary file beside the file `path` names, flushes it to disk, renames it over that file
// and flushes the folder. A symbolic link at `path` is followed (through a chain of at most 40 links, relative
// targets from the link's folder), so the file it names is replaced and the link stays; a link to a missing file
// creates that file. On failure the temporary file is removed and the file keeps its old content, unless only the
// final flush of the folder failed. An existing file's permission bits carry over to the new one.
[[nodiscard]] std::expected<void, ReplaceFailure> ReplaceFileAtomically(const std::filesystem::path& path,
                                                                        std::string_view bytes,
                                                                        const FileCalls& calls = SystemFileCalls());

// As ReplaceFileAtomically, with `accept` called on the calling thread while another writes the temporary file: when
// it returns false, the temporary file is removed, the file is left as it was and the failure's step is kCheck.
[[nodiscard]] std::expected<void, ReplaceFailure> ReplaceFileAtomicallyIfAccepted(
    const std::filesystem::path& path, std::string_view bytes, const std::function<bool()>& accept,
    const FileCalls& calls = SystemFileCalls());

// As ReplaceFileAtomically, with `write` filling the temporary file through its descriptor (at any offsets, from
// any threads, all done when it returns): 0, the error number it failed with (the failure's step is kWrite), or
// kRefused, for content the caller refused (the step is kCheck and the error 0).
inline constexpr int kRefused = -1;
[[nodiscard]] std::expected<void, ReplaceFailure> ReplaceFileAtomicallyWith(
    const std::filesystem::path& path, const std::function<int(int descriptor)>& write,
    const FileCalls& calls = SystemFileCalls());

}  // namespace files
