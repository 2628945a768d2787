// The icon atlas: SVG icons rasterised on demand per name, pixel size and stroke width, cached as textures.
#include "gui/IconAtlas.h"

#include <cmath>

#include "detail/Artwork.h"

namespace gui {
namespace {

// Holds a borrowed pointer. Gui::Initialize sets it, and Gui::Shutdown clears it before destroying
// the atlas.
IconAtlas*& ActiveAtlas() {
  static IconAtlas* atlas = nullptr;
  return atlas;
}

// Reads the current Dear ImGui context, so callers check that there is one first.
float FramebufferScale() {
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

// The destructor releases textures through the uploader, so the uploader must outlive the atlas;
// Gui::Shutdown keeps that order.
IconAtlas::IconAtlas(TextureUploader& uploader) : uploader_(uploader) {
  for (const detail::ArtworkDocument& icon : detail::BuiltinIcons()) {
    // The built-in artwork is tested; a document that fails is simply not offered.
    (void)RegisterIcon(icon.name.substr(icon.name.find('/') + 1), icon.text);
  }
}

IconAtlas::~IconAtlas() {
  ReleaseTextures();
}

std::expected<void, std::string> IconAtlas::RegisterIcon(std::string_view name, std::string_view text) {
  const auto found = icons_.find(name);
  // Registering the same text again keeps the textures already made.
  if (found != icons_.end() && found->second.text == text) return {};
  // Parsed before anything is dropped, so a document that fails leaves the earlier icon and its
  // textures in use.
  std::expected<image::SvgDocument, std::string> document = image::ParseSvg(text);
  if (!document) return std::unexpected(std::move(document.error()));
  // Textures of the replaced drawing are stale at every size and stroke, so all those under this
  // name go.
  for (auto texture = textures_.begin(); texture != textures_.end();) {
    if (std::get<2>(texture->first) == name) {
      uploader_.Release(texture->second);
      texture = textures_.erase(texture);
    } else {
      ++texture;
    }
  }
  if (found != icons_.end()) {
    found->second = Icon{std::string(text), std::move(*document)};
  } else {
    icons_.emplace(std::string(name), Icon{std::string(text), std::move(*document)});
  }
  return {};
}

std::optional<TextureId> IconAtlas::GetTexture(std::string_view name, int32_t pixels, std::optional<float> stroke) {
  const auto icon = icons_.find(name);
  if (pixels <= 0 || icon == icons_.end()) return std::nullopt;
  // The stroke is keyed in whole 64ths of a pixel: 1.5 gives 96, and 1.51 gives 96 too and shares
  // that texture. No stroke is keyed as -1.
  TextureKey key{stroke ? static_cast<int32_t>(*stroke * 64.0f) : -1, pixels, std::string(name)};
  if (const auto cached = textures_.find(key); cached != textures_.end()) return cached->second;
  const image::SvgSize size = image::GetSvgSize(icon->second.document);
  // The longer side fills the square: a 24 by 12 drawing at 48 pixels gets scale 2 and covers 48
  // by 24.
  image::SvgRasterOptions options{.scale = pixels / std::max(size.width, size.height)};
  if (stroke) {
    options.stroke_width = *stroke;
    options.use_stroke_width = true;
  }
  image::ImageBitmap bitmap = image::RasterizeSvg(icon->second.document, pixels, pixels, options);
  // A white mask: the draw call's tint gives the colour, so a theme change needs no new texture.
  for (size_t index = 0; index + 3 < bitmap.pixels.size(); index += 4) {
    bitmap.pixels[index] = bitmap.pixels[index + 1] = bitmap.pixels[index + 2] = 255;
  }
  const std::optional<TextureId> texture = uploader_.Upload(bitmap);
  // A failed upload is not cached, so the next call rasterises and tries again.
  if (texture) textures_.emplace(std::move(key), *texture);
  return texture;
}

void IconAtlas::ReleaseTextures() {
  for (const auto& [key, texture] : textures_) uploader_.Release(texture);
  textures_.clear();
}

void SetActiveIconAtlas(IconAtlas* atlas) {
  ActiveAtlas() = atlas;
}

IconAtlas* ActiveIconAtlas() {
  return ActiveAtlas();
}

std::optional<ImTextureID> IconTexture(std::string_view name, float size) {
  IconAtlas* atlas = ActiveAtlas();
  if (atlas == nullptr || ImGui::GetCurrentContext() == nullptr) return std::nullopt;
  // Size is in interface units. Rounding up keeps the texture from being smaller than the area it
  // fills: 15 at scale 1.25 is 18.75, so 19 pixels.
  const auto pixels = static_cast<int32_t>(std::ceil(size * FramebufferScale()));
  const std::optional<TextureId> texture = atlas->GetTexture(name, pixels);
  if (!texture) return std::nullopt;
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*texture));
}

void DrawIcon(ImDrawList& draw_list, std::string_view name, ImVec2 position, float size, ImU32 tint,
              std::optional<float> stroke) {
  IconAtlas* atlas = ActiveAtlas();
  if (atlas == nullptr || ImGui::GetCurrentContext() == nullptr) return;
  const float scale = FramebufferScale();
  const auto pixels = static_cast<int32_t>(std::ceil(size * scale));
  // The stroke grows with the icon: 1.5 at scale 2 is asked for as 3, which keeps its proportion
  // on a dense display.
  const std::optional<TextureId> texture =
      atlas->GetTexture(name, pixels, stroke ? std::optional<float>(*stroke * scale) : std::nullopt);
  if (!texture) return;
  draw_list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*texture)), position,
                     {position.x + size, position.y + size}, {0, 0}, {1, 1}, tint);
}

}  // namespace gui
