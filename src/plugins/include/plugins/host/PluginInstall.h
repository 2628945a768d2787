// Putting a plugin package into the plugins folder so that a failure or a crash at any moment leaves the earlier
// version, the new one, or a journal from which the next load finishes the install. Files are staged in a hidden
// folder beside the plugin folder and flushed, a journal is written and flushed, and two renames swap the staging
// folder into place. A lock file serialises installs and recoveries of every process sharing the plugins folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugins/host/PluginPackage.h"

namespace plugins {

// In every installed plugin folder: the package digest, the last file staged, so it moves with the files it names.
inline constexpr std::string_view kInstallRecordName = ".quarvel-install";
inline constexpr std::string_view kInstallLockName = ".quarvel-install.lock";

struct InstallJournal {
  std::string directory;  // the plugin folder's name, one path component
  uint64_t sequence = 0;  // the system clock at writing, nanoseconds since 1970
  friend bool operator==(const InstallJournal&, const InstallJournal&) = default;
};

struct InstallFailure {
  std::string message;
  // No plugin folder is in place; the journal and staging folder stay for the next load to finish the install.
  bool finishes_at_next_start = false;
};

// Holds the plugins folder's lock until destroyed.
class InstallLock {
 public:
  explicit InstallLock(int descriptor) : descriptor_(descriptor) {}
  InstallLock(InstallLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  InstallLock& operator=(InstallLock&&) = delete;
  InstallLock(const InstallLock&) = delete;
  ~InstallLock();

 private:
  int descriptor_;
};

// Opens or creates the lock file and locks it, waiting as long as another process holds it.
[[nodiscard]] std::optional<InstallLock> LockPluginsFolder(const std::filesystem::path& folder);

// Installs the package as `target` (a folder in the plugins folder), replacing what is there.
[[nodiscard]] std::expected<void, InstallFailure> InstallPackageFolder(const PluginPackage& package,
                                                                       const std::filesystem::path& target);

// Moves `target` aside to `set_aside` (when it exists), then `staging` into its place; puts the earlier folder back
// when the second rename fails. Neither rename replaces anything.
[[nodiscard]] std::expected<void, std::string> SwapStagedFolder(const std::filesystem::path& staging,
                                                                const std::filesystem::path& set_aside,
                                                                const std::filesystem::path& target);

// The journal's text: a JSON object naming one folder other than "." and "..".
[[nodiscard]] std::optional<InstallJournal> ParseInstallJournal(std::string_view text);
[[nodiscard]] std::optional<InstallJournal> ReadInstallJournal(const std::filesystem::path& journal);
// Removes the journal's staging and set-aside folders, then the journal; errors are ignored.
void DiscardInstallJournal(const std::filesystem::path& journal);

// Finishes the installs that were cut off with their staging folder complete, discards superseded journals and
// removes stray staging and set-aside folders; the messages for the log.
[[nodiscard]] std::vector<std::string> RecoverInterruptedInstalls(const std::filesystem::path& plugins_folder);

}  // namespace plugins
