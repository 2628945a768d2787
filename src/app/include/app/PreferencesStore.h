// The App's side of "preferences.json": every edit rewrites one setting in what the file holds then, so settings
// another window wrote meanwhile survive; and new-model units that another window stored reach new documents of
// this one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "foundation/units/UnitSettings.h"
#include "services/preferences/Preferences.h"

namespace app {

class PreferencesStore {
 public:
  using Reporter = std::function<void(std::string message)>;

  // With an empty path (no usable data folder) nothing is read or written: settings last for this run only.
  PreferencesStore(std::filesystem::path path, Reporter report);

  [[nodiscard]] preferences::UserPreferences Load() const;
  // Writes one setting from `values` into the file, leaving every other key as the file holds it. The first failed
  // write of a run is reported; later ones would only repeat it and go to the log.
  void Store(preferences::Setting setting, const preferences::UserPreferences& values);
  // Stores the units chosen in this program, which therefore never come back as another window's change.
  void StoreNewModelUnits(const units::UnitSettings& units);
  // The units the file holds when another window changed them since the last call; none otherwise.
  std::optional<units::UnitSettings> PollNewModelUnits();

 private:
  std::filesystem::path path_;
  Reporter report_;
  bool failure_reported_ = false;
  preferences::NewModelUnitsWatcher watcher_;
};

}  // namespace app
