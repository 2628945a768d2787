// Finding the companion maps of a chosen colour image by their file names: Oak_BaseColor.jpg beside
// Oak_Roughness.png and Oak_Normal.png.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace materialfile {

// One bare file name per map kind (metallic, roughness, normal, opacity), as the folder spells it.
using SiblingMaps = std::array<std::optional<std::string>, 4>;

// Lists the chosen image's folder (regular files only, links followed, no sub-folders) and matches its names. An
// unreadable folder gives no maps.
[[nodiscard]] SiblingMaps FindSiblingMaps(const std::filesystem::path& chosen_image);

// The matching alone: the chosen name's colour word (base_color, diffuse, albedo, ...) replaced by each kind's map
// words in turn, compared without regard to ASCII case against the listed image files.
[[nodiscard]] SiblingMaps MatchSiblingMaps(std::string_view chosen_name, std::span<const std::string> folder_names);

// "Metallic", "Roughness", "Normal", "Opacity", or "Map" for any other number.
[[nodiscard]] std::string_view MaterialMapKindName(uint32_t kind);

}  // namespace materialfile
