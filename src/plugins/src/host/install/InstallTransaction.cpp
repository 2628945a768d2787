// The install transaction: lock, stage and flush the files, journal, swap, unlock. Every file and folder that the
// swap depends on is flushed before the step that relies on it, so that after a power cut the journal never names a
// staging folder whose files are not on disk.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/install/SystemCalls.h"
#include "plugins/host/PluginInstall.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;
using detail::PathText;

// Limits the tries, so a parent folder that can't be written ends in an error instead of an
// endless loop.
constexpr int kStagingAttempts = 8;

// The staging folder, the set-aside folder and the journal of one install.
struct InstallNames {
  // All three are siblings in the plugins folder, because a rename only works within one file
  // system.
  fs::path staging;
  fs::path set_aside;
  fs::path journal;
};

std::optional<InstallNames> MakeStagingFolder(const fs::path& parent, std::string_view plugin_id) {
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    uint32_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) continue;
    // The id "demo" with the random value 0x2a gives ".demo-0000002a", the shared base from which
    // recovery pairs folders with their journal.
    const std::string base = fmt::format(".{}-{:08x}", plugin_id, random);
    InstallNames names{.staging = parent / (base + ".installing"),
                       .set_aside = parent / (base + ".replaced"),
                       .journal = parent / (base + ".journal")};
    if (detail::MakeFolder(names.staging, InstallCall::kMakeStaging) == 0) return names;
  }
  return std::nullopt;
}

// Creates (never replaces), writes, flushes and closes one file.
bool WriteNewFile(const fs::path& path, std::string_view bytes, InstallCall create, InstallCall write,
                  InstallCall sync) {
  const int descriptor = detail::CreateNewFile(path, create);
  if (descriptor < 0) return false;
  const bool written = detail::WriteAll(descriptor, bytes, write) == 0 && detail::SyncDescriptor(descriptor, sync) == 0;
  // The close comes first in the condition, so the descriptor is released even after a failed
  // write, and a failing close counts as a failure too.
  return ::close(descriptor) == 0 && written;
}

// Writes the files and the install record into the staging folder and flushes every folder made for them, deepest
// first; the path that failed.
std::expected<void, fs::path> StageFiles(const PluginPackage& package, const fs::path& staging) {
  std::vector<fs::path> folders;
  const auto stage = [&](std::string_view relative, std::string_view bytes) -> std::expected<void, fs::path> {
    const fs::path path = staging / fs::path(std::u8string(relative.begin(), relative.end()));
    // For "a/b/c.js" this notes a/b and then a. It can stop at a folder already noted, since that
    // folder's parents were noted with it. The name must be relative: joining an absolute one
    // would drop the staging folder, and the walk would not meet it.
    for (fs::path folder = path.parent_path(); folder != staging; folder = folder.parent_path()) {
      if (std::ranges::find(folders, folder) != folders.end()) break;
      folders.push_back(folder);
    }
    std::error_code ignored;
    // The error can be ignored because creating the file in a missing folder fails next, and that
    // failure reports the path.
    fs::create_directories(path.parent_path(), ignored);
    if (!WriteNewFile(path, bytes, InstallCall::kCreateFile, InstallCall::kWriteFile, InstallCall::kSyncFile)) {
      return std::unexpected(path);
    }
    return {};
  };
  for (const PackageFile& file : package.files) {
    if (auto staged = stage(file.path, file.contents); !staged) return staged;
  }
  // The record holds the package's digest. As files are never replaced, a package file of the same
  // name makes staging fail here.
  if (auto staged = stage(kInstallRecordName, package.digest); !staged) return staged;
  // A folder's path is longer than its parent's, so sorting by falling length puts a/b before a.
  // The staging folder is the parent of them all and is added last.
  std::ranges::sort(folders,
                    [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
  folders.push_back(staging);
  for (const fs::path& folder : folders) {
    if (detail::SyncFolder(folder, InstallCall::kSyncStaging) != 0) return std::unexpected(folder);
  }
  return {};
}

bool WriteJournal(const InstallNames& names, std::string_view directory) {
  // Nanoseconds since the epoch serve as the sequence, by which recovery picks the newest of
  // several journals for one folder.
  const uint64_t now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  const std::string text = nlohmann::json{{"directory", directory}, {"sequence", now}}.dump();
  // Flushing the parent folder puts the journal's name on disk as well as its content; without
  // that the file could be gone after a power cut.
  return WriteNewFile(names.journal, text, InstallCall::kCreateJournal, InstallCall::kWriteJournal,
                      InstallCall::kSyncJournal) &&
         detail::SyncFolder(names.journal.parent_path(), InstallCall::kSyncJournal) == 0;
}

void RemoveStaging(const InstallNames& names) {
  std::error_code ignored;
  fs::remove_all(names.staging, ignored);
  fs::remove(names.journal, ignored);
}

// Earlier journals for the same folder lose to this one: their installs never finish.
void SupersedeJournals(const fs::path& parent, const InstallNames& names, std::string_view directory) {
  // Runs once the new journal is on disk, so a crash in here still leaves one complete install to
  // finish. The new journal is skipped, and unreadable ones are left alone.
  std::error_code error;
  for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() < 8 || !name.starts_with('.') || !name.ends_with(".journal") || entry->path() == names.journal) {
      continue;
    }
    const std::optional<InstallJournal> journal = ReadInstallJournal(entry->path());
    if (journal && journal->directory == directory) DiscardInstallJournal(entry->path());
  }
}

// A dangling symbolic link counts as existing, because the link itself is examined. An error while
// looking gives false.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

}  // namespace

InstallLock::~InstallLock() {
  // Closing the descriptor releases the lock; a negative one means that nothing is held.
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<InstallLock> LockPluginsFolder(const fs::path& folder) {
  if (detail::InjectedFault(InstallCall::kLock) != 0) return std::nullopt;
  // The lock file is created on first use and stays in the folder. O_CLOEXEC keeps the descriptor
  // out of programs started meanwhile, which would otherwise hold the lock on after this process
  // lets go.
  const int descriptor = ::open((folder / kInstallLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return std::nullopt;
  // Wrapped before waiting, so a failing flock closes the descriptor on return.
  InstallLock lock(descriptor);
  // Waits for as long as another holder keeps the lock; a signal only restarts the wait.
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return lock;
}

// The caller must hold the folder's lock. Between the two renames the target doesn't exist, and
// the journal is what lets recovery finish from that point.
std::expected<void, std::string> SwapStagedFolder(const fs::path& staging, const fs::path& set_aside,
                                                  const fs::path& target) {
  const bool existed = Exists(target);
  // A failure here leaves the installed version where it was.
  if (existed && detail::RenameNoReplace(target, set_aside, InstallCall::kRenameAside) != 0) {
    return std::unexpected(fmt::format("Could not replace {}: {}", PathText(target), detail::ErrorText(errno)));
  }
  if (detail::RenameNoReplace(staging, target, InstallCall::kRenameIntoPlace) != 0) {
    std::string message = fmt::format("Could not write {}: {}", PathText(target), detail::ErrorText(errno));
    // Tries to restore the earlier version. If this fails as well, the target is missing, which
    // InstallPackageFolder takes as the sign to keep the staged files.
    if (existed && detail::RenameNoReplace(set_aside, target, InstallCall::kRenameBack) != 0) {
      message += "; the earlier version couldn't be put back either: " + detail::ErrorText(errno);
    }
    return std::unexpected(std::move(message));
  }
  // The renames reach the disk before the earlier version is gone; a failed flush leaves the next load to finish.
  (void)detail::SyncFolder(target.parent_path(), InstallCall::kSyncAfterSwap);
  std::error_code ignored;
  // A failed removal doesn't fail the install: once the journal is gone, the next recovery deletes
  // what remains.
  fs::remove_all(set_aside, ignored);
  return {};
}

// The order is fixed: the files are staged before the journal names them, and the journal is
// written before the swap touches the installed version.
std::expected<void, InstallFailure> InstallPackageFolder(const PluginPackage& package, const fs::path& target) {
  const fs::path parent = target.parent_path();
  const std::string directory = detail::PathText(target.filename());
  std::error_code ignored;
  fs::create_directories(parent, ignored);
  const auto fail = [](std::string message, bool finishes_at_next_start = false) {
    return std::unexpected(InstallFailure{std::move(message), finishes_at_next_start});
  };
  // Held to the end of the function, so recovery or another install can't touch the staging folder
  // meanwhile.
  const std::optional<InstallLock> lock = LockPluginsFolder(parent);
  if (!lock) return fail(fmt::format("Could not lock {} for installing", PathText(parent)));
  const std::optional<InstallNames> names = MakeStagingFolder(parent, package.manifest.id);
  if (!names) return fail("Could not write to " + PathText(parent));
  if (std::expected<void, fs::path> staged = StageFiles(package, names->staging); !staged) {
    RemoveStaging(*names);
    return fail("Could not write " + PathText(staged.error()));
  }
  if (!WriteJournal(*names, directory)) {
    RemoveStaging(*names);
    return fail("Could not write " + PathText(names->journal));
  }
  SupersedeJournals(parent, *names, directory);
  std::expected<void, std::string> swapped = SwapStagedFolder(names->staging, names->set_aside, target);
  if (swapped) {
    // A crash just before this leaves a journal without a staging folder, which recovery simply
    // deletes.
    fs::remove(names->journal, ignored);
    return {};
  }
  // With nothing at the target, the staged copy is complete and may be the only usable one, so it
  // stays with its journal for RecoverInterruptedInstalls. This also covers a first install whose
  // rename failed.
  if (!Exists(target)) return fail(swapped.error() + "; Quarvel finishes installing it at its next start", true);
  // Something is still at the target, so the new files and their journal go, and the next start
  // doesn't retry a failure already reported.
  RemoveStaging(*names);
  return fail(std::move(swapped.error()));
}

}  // namespace plugins
