// The App's side of the preferences file: one setting rewritten per edit, and units stored by another window.
#include "app/PreferencesStore.h"

#include <spdlog/spdlog.h>

#include <utility>

namespace app {

// Loads and saves preferences at one path; with an empty path, Load gives defaults and Store does
// nothing. The watcher starts from the units already on file, and path_ must be declared before
// it.
PreferencesStore::PreferencesStore(std::filesystem::path path, Reporter report)
    : path_(std::move(path)),
      report_(std::move(report)),
      watcher_(path_, path_.empty() ? std::nullopt : preferences::LoadPreferences(path_).newModelUnits) {}

preferences::UserPreferences PreferencesStore::Load() const {
  return path_.empty() ? preferences::UserPreferences{} : preferences::LoadPreferences(path_);
}

void PreferencesStore::Store(preferences::Setting setting, const preferences::UserPreferences& values) {
  if (path_.empty()) return;
  auto saved = preferences::SavePreference(path_, values, setting);
  if (saved) return;
  // Only the first failed save reaches the reporter; later ones go to the log, so repeated edits
  // do not repeat the message.
  if (std::exchange(failure_reported_, true)) {
    spdlog::warn("{}", saved.error());
  } else {
    report_(std::move(saved.error()));
  }
}

void PreferencesStore::StoreNewModelUnits(const units::UnitSettings& units) {
  Store(preferences::Setting::kNewModelUnits, {.newModelUnits = units});
  // Tells the watcher about this window's own units, as opposed to another window's.
  watcher_.Acknowledge(units);
}

std::optional<units::UnitSettings> PreferencesStore::PollNewModelUnits() {
  return watcher_.Poll();
}

}  // namespace app
