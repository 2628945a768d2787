// Interface icons: SVG documents registered by name, rasterised on demand at the exact pixel size they are drawn
// at, as white masks the draw call tints. One texture is cached per name, pixel size and stroke width.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "foundation/image/Svg.h"
#include "gui/TextureUploader.h"

namespace gui {

class IconAtlas {
 public:
  // Registers the built-in icons. The uploader must outlive the atlas.
  explicit IconAtlas(TextureUploader& uploader);
  ~IconAtlas();
  IconAtlas(const IconAtlas&) = delete;
  IconAtlas& operator=(const IconAtlas&) = delete;

  // The same text again keeps the cached textures; another valid text drops them; an invalid one changes nothing.
  std::expected<void, std::string> RegisterIcon(std::string_view name, std::string_view text);
  // Empty for an unknown name, a size below 1 pixel or a failed upload (retried on the next request).
  [[nodiscard]] std::optional<TextureId> GetTexture(std::string_view name, int32_t pixels,
                                                    std::optional<float> stroke = std::nullopt);
  // Gives every texture back; the documents stay.
  void ReleaseTextures();

 private:
  struct Icon {
    std::string text;
    image::SvgDocument document;
  };
  // {stroke width x 64 or -1, pixels, name}
  using TextureKey = std::tuple<int32_t, int32_t, std::string>;

  TextureUploader& uploader_;
  std::map<std::string, Icon, std::less<>> icons_;
  std::map<TextureKey, TextureId> textures_;
};

// The atlas DrawIcon uses; null draws nothing.
void SetActiveIconAtlas(IconAtlas* atlas);
// Null while the interface is not set up; plugin icons are registered through it.
[[nodiscard]] IconAtlas* ActiveIconAtlas();
// The icon in a square of `size` logical pixels at `position`, tinted; nothing when the name is unknown.
void DrawIcon(ImDrawList& draw_list, std::string_view name, ImVec2 position, float size, ImU32 tint,
              std::optional<float> stroke = std::nullopt);
// The texture of the icon at `size` logical pixels for the current frame's scale, for widgets that take an image.
[[nodiscard]] std::optional<ImTextureID> IconTexture(std::string_view name, float size);

}  // namespace gui
