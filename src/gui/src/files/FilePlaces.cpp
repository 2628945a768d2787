// The places the file browser offers: home, the XDG user folders and the file system's root.
#include "gui/FilePlaces.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "files/detail/FileFilter.h"
#include "files/detail/PathText.h"
#include "foundation/text/AsciiCase.h"

namespace gui {
namespace {

// Finds the folders offered as shortcuts and keeps those that exist. Home is worked out first
// because the other folders may be relative to it. A user folder is looked up in the environment,
// then in the user-dirs.dirs file, and last as a fixed name under home. The file system's root is
// the one drive, and a separate check recognises image extensions.
struct UserFolder {
  PlaceKind kind;
  const char* label;
  const char* variable;
  const char* fallback;
};

// The table's order is the order in which the places are returned, after home.
constexpr std::array<UserFolder, 4> kUserFolders = {{
    {PlaceKind::kDesktop, "Desktop", "XDG_DESKTOP_DIR", "Desktop"},
    {PlaceKind::kDocuments, "Documents", "XDG_DOCUMENTS_DIR", "Documents"},
    {PlaceKind::kDownloads, "Downloads", "XDG_DOWNLOAD_DIR", "Downloads"},
    {PlaceKind::kPictures, "Pictures", "XDG_PICTURES_DIR", "Pictures"},
}};

// HOME takes precedence over the password database. The result is an empty path when neither gives
// a folder, and callers must allow for that.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? std::filesystem::path(entry->pw_dir) : std::filesystem::path();
}

// "$HOME/x" is relative to Home; any other value must be absolute.
std::optional<std::filesystem::path> ExpandUserFolder(std::string_view value, const std::filesystem::path& home) {
  constexpr std::string_view kHome = "$HOME";
  if (value.starts_with(kHome)) {
    // Leading slashes are removed because joining an absolute path would discard home: home /
    // "/Music" is "/Music". A value of just "$HOME" gives home itself.
    std::string_view rest = value.substr(kHome.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.empty() ? home : home / rest;
  }
  if (value.starts_with('/')) return std::filesystem::path(value);
  return std::nullopt;
}

// The value of `variable` in user-dirs.dirs (lines of VARIABLE="value").
std::optional<std::string> ReadUserDirsEntry(const char* variable, const std::filesystem::path& home) {
  // A relative XDG_CONFIG_HOME is ignored in favour of the .config folder under home.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path folder =
      config != nullptr && *config == '/' ? std::filesystem::path(config) : home / ".config";
  // If the file cannot be opened, the loop reads no line and the function returns nothing.
  std::ifstream file(folder / "user-dirs.dirs");
  // The quote is part of the prefix, so commented lines and unquoted values do not match.
  // XDG_MUSIC_DIR="$HOME/Music" would yield $HOME/Music, still unexpanded.
  const std::string prefix = std::string(variable) + "=\"";
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with(prefix)) continue;
    const size_t end = line.find('"', prefix.size());
    if (end != std::string::npos) return line.substr(prefix.size(), end - prefix.size());
  }
  return std::nullopt;
}

std::filesystem::path UserFolderPath(const UserFolder& folder, const std::filesystem::path& home) {
  std::optional<std::string> value;
  // A variable that is set but empty counts as unset, so the file is consulted.
  if (const char* variable = std::getenv(folder.variable); variable != nullptr && *variable != '\0') {
    value = variable;
  } else {
    value = ReadUserDirsEntry(folder.variable, home);
  }
  if (value) {
    // A value that is neither absolute nor based on $HOME is dropped for the fallback name. The
    // file is not tried after an unusable environment value.
    if (std::optional<std::filesystem::path> path = ExpandUserFolder(*value, home)) return *path;
  }
  return home.empty() ? std::filesystem::path() : home / folder.fallback;
}

}  // namespace

std::vector<Place> GetPlaces() {
  std::vector<Place> places;
  const std::filesystem::path home = HomeFolder();
  // A home folder that does not exist is left out, but its path still serves to resolve the
  // others.
  if (detail::IsExistingDirectory(home)) places.push_back({PlaceKind::kHome, "Home", home});
  for (const UserFolder& folder : kUserFolders) {
    std::filesystem::path path = UserFolderPath(folder, home);
    // This check also drops an empty path, which is what remains when there is neither a home nor
    // a usable value.
    if (detail::IsExistingDirectory(path)) places.push_back({folder.kind, folder.label, std::move(path)});
  }
  return places;
}

std::vector<Place> GetDrives() {
  return {{PlaceKind::kDrive, "/", "/"}};
}

// Expects the leading dot and ignores case: ".PNG" is an image extension, "png" is not.
bool IsImageExtension(std::string_view extension) {
  const std::string lower = AsciiLower(extension);
  return lower == ".png" || lower == ".jpg" || lower == ".jpeg" || lower == ".bmp";
}

}  // namespace gui
