// The update check's settings file "updates.txt": automatic checks and the skipped version.
#include <algorithm>

#include "detail/KeyValueLines.h"
#include "foundation/files/RegularFile.h"
#include "foundation/files/WholeFile.h"
#include "services/updates/UpdateService.h"

namespace updates {

// Converts the settings between key=value lines and UpdateSettings, and reads and writes them as a
// file. ParseSettings starts from the defaults and passes over unknown keys, so a missing or
// partial file still gives usable settings.
UpdateSettings ParseSettings(std::string_view text) {
  UpdateSettings settings;
  services::detail::ForEachKeyValueLine(text, [&](std::string_view key, std::string_view value) {
    if (key == "automatic_checks") {
      // Only the exact value "off" turns checks off; any other value turns them on.
      settings.automatic_checks = value != "off";
    } else if (key == "skipped_version" && ParseVersion(value)) {
      settings.skipped_version = value;
    }
  });
  return settings;
}

std::string FormatSettings(const UpdateSettings& settings) {
  std::string text = settings.automatic_checks ? "automatic_checks=on\n" : "automatic_checks=off\n";
  // With checks on and 1.4.2 skipped, the text is "automatic_checks=on" and
  // "skipped_version=1.4.2", each ending in a newline.
  if (!settings.skipped_version.empty()) text += "skipped_version=" + settings.skipped_version + "\n";
  return text;
}

UpdateSettings LoadSettings(const std::filesystem::path& path) {
  // Two short lines; a larger file is not ours.
  const auto bytes = files::ReadRegularFile(path, 64 * 1024);
  if (!bytes) return {};
  return ParseSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void SaveSettings(const std::filesystem::path& path, const UpdateSettings& settings) {
  (void)WriteStringToFile(path, FormatSettings(settings));
}

}  // namespace updates
