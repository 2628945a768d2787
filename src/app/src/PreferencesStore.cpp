#include "app/PreferencesStore.h"

#include <spdlog/spdlog.h>

#include <utility>

namespace app {

PreferencesStore::PreferencesStore(std::filesystem::path path, Reporter report)
    : path_(std::move(path)),
      report_(std::move(report)),
      watcher_(path_, path_.empty() ? std::nullopt : preferences::LoadPreferences(path_).newModelUnits) {}

preferences::UserPreferences PreferencesStore::Load() const {
  return path_.empty() ? preferences::UserPreferences{} : preferences::LoadPreferences(path_);
}

void PreferencesStore::Update(const std::function<void(preferences::UserPreferences&)>& edit) {
  if (path_.empty()) return;
  preferences::UserPreferences record = preferences::LoadPreferences(path_);
  edit(record);
  auto saved = preferences::SavePreferences(path_, record);
  if (saved) return;
  std::string message = "Preferences were not saved: " + saved.error();
  if (std::exchange(failure_reported_, true)) {
    spdlog::warn("{}", message);
  } else {
    report_(std::move(message));
  }
}

void PreferencesStore::StoreNewModelUnits(const units::UnitSettings& units) {
  Update([&units](preferences::UserPreferences& record) { record.newModelUnits = units; });
  watcher_.Acknowledge(units);
}

std::optional<units::UnitSettings> PreferencesStore::PollNewModelUnits() {
  return watcher_.Poll();
}

}  // namespace app
