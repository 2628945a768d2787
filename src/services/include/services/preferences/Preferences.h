// The user's preferences, kept in "preferences.json" in the data folder. The file is the only store: every change
// rewrites one setting's key in what the file holds then, so settings another window wrote meanwhile survive, and so
// do keys and values this build cannot read.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/theme/ThemeMode.h"
#include "foundation/units/UnitSettings.h"

namespace preferences {

enum class Backdrop : int32_t { kStudio = 0, kSky = 1, kPlain = 2 };

struct Environment {
  Backdrop backdrop = Backdrop::kStudio;
  std::array<uint8_t, 3> studioColor{0xC9, 0xCC, 0xCF};
  bool pbr = false;
  friend bool operator==(const Environment&, const Environment&) = default;
};

// Each setting is present with a valid value or absent; consumers apply their own defaults.
struct UserPreferences {
  std::optional<units::UnitSettings> newModelUnits;
  std::optional<Environment> environment;
  std::optional<std::string> feedbackEmail;
  std::map<std::string, std::string> shortcuts;
  std::optional<bool> recoveryFiles;
  std::optional<theme::ThemeMode> theme;
  std::optional<bool> showWelcome;
  friend bool operator==(const UserPreferences&, const UserPreferences&) = default;
};

// One per key of the file and member of the record.
enum class Setting { kNewModelUnits, kEnvironment, kFeedbackEmail, kShortcuts, kRecoveryFiles, kTheme, kShowWelcome };

// Never fails: a missing, unreadable or malformed file reads as every setting absent.
UserPreferences LoadPreferences(const std::filesystem::path& path);
UserPreferences ParsePreferences(std::string_view text);
// The file's text with one setting taken from the record: its key written anew, or removed when the record holds
// none or a value the file has no name for. Every other key keeps its value, also one this build cannot read or a
// key it does not know. Text that is not a JSON object counts as an empty object.
std::string MergePreference(const UserPreferences& record, Setting setting, std::string_view current_text);
// Merges one setting into the file's current contents and replaces the file atomically (the file a symbolic link
// names, when the path is one). An existing file that cannot be read or does not hold a JSON object is never
// overwritten (a blank one holds no settings yet). Fails with a message for the user that says why and whether the
// file changed.
[[nodiscard]] std::expected<void, std::string> SavePreference(const std::filesystem::path& path,
                                                              const UserPreferences& record, Setting setting);

// Notices new-model units that another window of the program wrote to the file.
class NewModelUnitsWatcher {
 public:
  NewModelUnitsWatcher(std::filesystem::path path, std::optional<units::UnitSettings> last_seen);
  // The file's units when they differ from the last seen; none otherwise, or with an empty path.
  std::optional<units::UnitSettings> Poll();
  // The program saved these units itself; they do not count as an outside change.
  void Acknowledge(const units::UnitSettings& units);

 private:
  std::filesystem::path path_;
  std::optional<units::UnitSettings> last_seen_;
};

}  // namespace preferences
