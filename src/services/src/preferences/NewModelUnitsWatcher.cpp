// Noticing new-model units that another window of the program saved.
#include <utility>

#include "services/preferences/Preferences.h"

namespace preferences {

// Reports the new-model units when the file's value differs from the one last seen. Poll records
// each change before returning it, so a change is told once; Acknowledge marks units as seen when
// the file already holds them.
NewModelUnitsWatcher::NewModelUnitsWatcher(std::filesystem::path path, std::optional<units::UnitSettings> last_seen)
    : path_(std::move(path)), last_seen_(last_seen) {}

std::optional<units::UnitSettings> NewModelUnitsWatcher::Poll() {
  if (path_.empty()) return std::nullopt;
  const std::optional<units::UnitSettings> current = LoadPreferences(path_).newModelUnits;
  if (current == last_seen_) return std::nullopt;
  last_seen_ = current;
  return current;
}

void NewModelUnitsWatcher::Acknowledge(const units::UnitSettings& units) {
  if (LoadPreferences(path_).newModelUnits == units) last_seen_ = units;
}

}  // namespace preferences
