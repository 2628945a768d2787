// The files of a texture set as the material editor finds them: the companion maps beside a chosen colour image, and
// the name of each map kind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace application {

// One path per map kind (metallic, roughness, normal, opacity), found by the files' names in the chosen image's
// folder (Oak_BaseColor.jpg beside Oak_Roughness.png); an unreadable folder gives none.
using TextureSetMaps = std::array<std::optional<std::filesystem::path>, 4>;
[[nodiscard]] TextureSetMaps FindTextureSetMaps(const std::filesystem::path& chosen_image);
// "Metallic", "Roughness", "Normal", "Opacity", or "Map" for any other number.
[[nodiscard]] std::string_view MaterialMapName(uint32_t kind);

}  // namespace application
