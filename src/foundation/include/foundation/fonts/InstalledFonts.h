// The font faces installed on the computer: where they are looked for, the scan that lists them, and the list
// built once per process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fonts {

struct InstalledFont {
  std::string id;     // "system/" + family + "/" + style
  std::string label;  // family + " " + style
  std::filesystem::path path;
  int32_t faceIndex = 0;  // the face's position in a collection, 0 for a single face
  friend bool operator==(const InstalledFont&, const InstalledFont&) = default;
};

// The folders of QUARVEL_FONT_DIRS (";" between them, empty pieces skipped) when it is set and not empty; otherwise
// the font folders fontconfig is configured with.
std::vector<std::filesystem::path> FontDirectories();

// Walks the folders (no symbolic links followed or listed) for .ttf, .otf, .ttc and .otc files and lists each face
// whose header, table directory and name table read well, sorted by label without regard to ASCII case and without
// repeated ids. Nothing is validated beyond that and nothing is reported.
std::vector<InstalledFont> ScanFontFiles(std::span<const std::filesystem::path> directories);

// The scan of FontDirectories without the faces that the built-in fonts cover.
std::vector<InstalledFont> LoadInstalledFonts();

// LoadInstalledFonts, run by the first caller and kept for the rest of the process.
const std::vector<InstalledFont>& InstalledFonts();

}  // namespace fonts
