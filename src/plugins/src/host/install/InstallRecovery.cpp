// At load: the installs that a crash or a failed swap cut off are finished when their staging folder was complete,
// superseded journals go, and staging or set-aside folders without a journal are removed.
#include <map>
#include <system_error>

#include "host/install/SystemCalls.h"
#include "plugins/host/PluginInstall.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalSuffix = ".journal";

struct ListedEntries {
  std::vector<fs::path> journals;
  std::vector<fs::path> leftovers;
};

// Paths are collected before anything is renamed or deleted, so the folder isn't changed while it
// is being walked. A listing error ends the walk with what was found so far.
ListedEntries ListInstallerEntries(const fs::path& folder) {
  ListedEntries listed;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() < 8 || !name.starts_with('.')) continue;
    if (name.ends_with(kJournalSuffix)) {
      listed.journals.push_back(entry->path());
    } else if ((name.size() >= 11 && name.ends_with(".installing")) ||
               (name.size() >= 9 && name.ends_with(".replaced"))) {
      listed.leftovers.push_back(entry->path());
    }
  }
  // Directory order is arbitrary; sorting makes the choice between journals with equal sequences
  // repeatable.
  std::ranges::sort(listed.journals);
  return listed;
}

// The journal's name without ".journal", and the folder names made from it.
std::string BaseOf(const fs::path& journal) {
  const std::string name = journal.filename().string();
  return name.substr(0, name.size() - kJournalSuffix.size());
}

// The link itself is examined, so a symbolic link to a folder doesn't count as a staging folder.
bool IsFolderNoLinks(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

}  // namespace

std::vector<std::string> RecoverInterruptedInstalls(const fs::path& plugins_folder) {
  std::error_code error;
  if (!fs::is_directory(plugins_folder, error)) return {};
  // Held until the function returns. A running install has a staging folder before it has a
  // journal, and without the lock the last loop would take that folder for a leftover.
  const std::optional<InstallLock> lock = LockPluginsFolder(plugins_folder);
  if (!lock) {
    return {"Could not lock " + detail::PathText(plugins_folder) +
            ", so installs that were cut off are left as they are"};
  }
  ListedEntries listed = ListInstallerEntries(plugins_folder);
  std::vector<std::string> unreadable;
  std::vector<std::string> finished;
  std::vector<std::pair<fs::path, InstallJournal>> valid;
  // Per plugin folder: the index in `valid` of the journal that counts.
  std::map<std::string, size_t, std::less<>> kept;
  for (const fs::path& path : listed.journals) {
    std::optional<InstallJournal> journal = ReadInstallJournal(path);
    if (!journal) {
      // The journal stays on disk, which also keeps its folders from being removed as leftovers
      // below.
      unreadable.push_back("An install journal is unreadable, so its install was left as it is: " +
                           detail::PathText(path.filename()));
      continue;
    }
    valid.emplace_back(path, std::move(*journal));
    const size_t index = valid.size() - 1;
    const auto [slot, added] = kept.try_emplace(valid[index].second.directory, index);
    // The highest sequence wins, and on a tie the later path. For one folder with sequences 5, 9,
    // 7 the slot ends at the 9.
    if (!added && valid[slot->second].second.sequence <= valid[index].second.sequence) slot->second = index;
  }
  for (size_t index = 0; index < valid.size(); ++index) {
    const auto& [path, journal] = valid[index];
    if (kept.at(journal.directory) != index) {
      DiscardInstallJournal(path);
      continue;
    }
    const std::string base = BaseOf(path);
    const fs::path staging = plugins_folder / (base + ".installing");
    // No staging folder means the rename into place was already done, so only the journal is left
    // to remove.
    if (IsFolderNoLinks(staging)) {
      const std::expected<void, std::string> swapped =
          SwapStagedFolder(staging, plugins_folder / (base + ".replaced"), plugins_folder / journal.directory);
      if (!swapped) {
        finished.push_back("Could not finish installing " + journal.directory + ": " + swapped.error());
        // Skipping the removal keeps the journal, so the next load tries this install again.
        continue;
      }
      finished.push_back("Finished installing " + journal.directory + ", which was cut off");
    }
    // Once the journal is gone, a set-aside folder of the same install counts as a leftover in the
    // next loop.
    fs::remove(path, error);
  }
  for (const fs::path& leftover : listed.leftovers) {
    const std::string name = leftover.filename().string();
    // Cutting at the last dot turns ".demo-0000002a.replaced" into ".demo-0000002a.journal".
    // Entries the swaps have already moved or deleted are still in the list, and removing them
    // again does nothing.
    const fs::path journal = plugins_folder / (name.substr(0, name.rfind('.')) + std::string(kJournalSuffix));
    std::error_code status_error;
    const bool has_journal = fs::symlink_status(journal, status_error).type() != fs::file_type::not_found;
    if (has_journal && !status_error) continue;
    fs::remove_all(leftover, error);
  }
  // Messages about unreadable journals come first, then the outcome of each install that was
  // attempted.
  unreadable.insert(unreadable.end(), std::make_move_iterator(finished.begin()),
                    std::make_move_iterator(finished.end()));
  return unreadable;
}

}  // namespace plugins
