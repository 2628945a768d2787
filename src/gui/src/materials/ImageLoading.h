// Loading an image file chosen for a material on a background task: the file read within 32 MiB, checked by
// decoding it, and, for a texture, the maps of its texture set found beside it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gui::detail {

// The largest image file a material takes, 32 MiB.
inline constexpr uint64_t kMaxMaterialImageBytes = 33'554'432;

struct LoadedImage {
  std::vector<uint8_t> bytes;  // encoded, as the file holds it
  int32_t pixel_width = 0;
  int32_t pixel_height = 0;
  // By map kind, only for a texture: the set's metallic, roughness, normal and opacity images that were readable.
  std::array<std::optional<std::vector<uint8_t>>, 4> maps;
};

// The file's bytes, or "Could not open ...", the size message, or "Could not read ...".
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> ReadMaterialImageFile(const std::filesystem::path& path);

// The job of a load; runs on its own thread. Every failure is a message naming the file.
[[nodiscard]] std::expected<LoadedImage, std::string> LoadMaterialImage(const std::filesystem::path& path,
                                                                        bool with_texture_set);

}  // namespace gui::detail
