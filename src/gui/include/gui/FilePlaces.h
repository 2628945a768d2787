// The folders the file browser offers beside the one it lists: the user's home and XDG user folders, the file
// system's root, and which files count as images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

enum class PlaceKind : int32_t { kHome = 0, kDesktop = 1, kDocuments = 2, kDownloads = 3, kPictures = 4, kDrive = 5 };

struct Place {
  PlaceKind kind = PlaceKind::kHome;
  // UTF-8.
  std::string label;
  std::filesystem::path path;
  friend bool operator==(const Place&, const Place&) = default;
};

// Home, Desktop, Documents, Downloads and Pictures, in that order, each only when its folder exists. Home is HOME
// (else the password database); the others come from XDG_DESKTOP_DIR and its siblings in the environment, else
// from user-dirs.dirs under XDG_CONFIG_HOME (else ~/.config), else the usual folder inside Home.
[[nodiscard]] std::vector<Place> GetPlaces();
// One place: the root folder.
[[nodiscard]] std::vector<Place> GetDrives();
// ".png", ".jpg", ".jpeg" and ".bmp" in any letter case, dot included.
[[nodiscard]] bool IsImageExtension(std::string_view extension);

}  // namespace gui
