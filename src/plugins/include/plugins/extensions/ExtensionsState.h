// The user's decisions about plugins, kept in "extensions.json": which are off, what each was granted, which panels
// are open, the package digests seen and installed, and the catalog URL.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/PluginPermissions.h"

namespace extensions {

// Sets and maps order their keys byte by byte, as the file writes them.
struct ExtensionsState {
  std::set<std::string, std::less<>> disabled;     // plugin ids
  plugins::GrantedPermissions granted;             // by plugin id; no entry: nothing granted
  std::set<std::string, std::less<>> open_panels;  // plugin id, "/", panel id
  bool reload_on_change = false;
  // Plugin id to version to the digest of the package installed under them.
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> pins;
  std::map<std::string, std::string, std::less<>> installed;  // plugin folder name to package digest
  std::string catalog;                                        // the catalog URL, empty for none

  friend bool operator==(const ExtensionsState&, const ExtensionsState&) = default;
};

// Never fails: a missing or unreadable file gives the default state quietly. A regular file that is not a JSON
// object is set aside under its name with ".damaged" appended and one warning says so. Values of the wrong type are
// skipped one by one.
[[nodiscard]] ExtensionsState ReadExtensionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings);

// Writes all seven keys, sorted, through WriteFileAtomically; the message is its message.
[[nodiscard]] std::expected<void, std::string> WriteExtensionsFile(const std::filesystem::path& path,
                                                                   const ExtensionsState& state);

// The digest pinned for the plugin id and version.
[[nodiscard]] std::optional<std::string> FindPin(const ExtensionsState& state, std::string_view plugin_id,
                                                 std::string_view version);

}  // namespace extensions
