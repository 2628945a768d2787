// Model materials as glTF metallic-roughness materials: linear colour, finish, and the texture and maps embedded as
// images (an opacity map folded into the base colour's alpha, metallic and roughness maps into one image).
#include <algorithm>
#include <cmath>

#include "detail/GltfExportContext.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/ImagePixels.h"
#include "foundation/image/PngEncode.h"

namespace interchange::detail {
namespace {

// Turns a material into a glTF material object once per export and returns its index, which the
// cache gives to later calls with the same id. Pictures travel either as their own encoded bytes
// or decoded to RGBA, combined pixel by pixel and encoded again as PNG. Both ways end in a buffer
// view, an image and a texture, whose index goes into the material. A picture that cannot be read
// is left out and the export goes on without it.
constexpr std::string_view kPng = "image/png";
constexpr std::string_view kJpeg = "image/jpeg";

bool IsJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool IsPng(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47;
}

// glTF colour factors are linear, so the sRGB curve is undone: 0.5 becomes about 0.214. Values
// near black take the curve's straight part.
float SrgbToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// A missing map and one that does not decode give the same empty result, so a damaged map counts
// as none.
std::optional<image::ImageBitmap> DecodeMap(const model::Material& material, model::MaterialMapKind kind) {
  const auto map = material.GetMap(kind);
  if (!map) return std::nullopt;
  auto decoded = image::DecodeRgba8(map->image);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// The pixel of `source` that pixel (x, y) of a width x height image samples, nearest below.
const uint8_t* Sample(const image::ImageBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Multiplied in 64 bits, since the product of two image sides can exceed 32. A source 2 wide
  // sampled across 4 pixels gives columns 0, 0, 1, 1; as x stays below width, the result stays
  // inside the source.
  const int64_t sx = int64_t{x} * source.width / width;
  const int64_t sy = int64_t{y} * source.height / height;
  return &source.pixels[static_cast<size_t>((sy * source.width + sx) * 4)];
}

image::ImageBitmap BlankImage(int32_t width, int32_t height) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
}

// The texture's colour with alpha texture alpha x opacity red x opacity alpha / 255^2, at the larger of both sizes.
image::ImageBitmap CombineOpacity(const image::ImageBitmap& texture, const image::ImageBitmap& opacity) {
  // Each side takes its own maximum: a 4 x 1 texture with a 1 x 4 opacity map gives 4 x 4.
  image::ImageBitmap combined =
      BlankImage(std::max(texture.width, opacity.width), std::max(texture.height, opacity.height));
  uint8_t* out = combined.pixels.data();
  for (int32_t y = 0; y < combined.height; ++y) {
    for (int32_t x = 0; x < combined.width; ++x, out += 4) {
      const uint8_t* t = Sample(texture, x, y, combined.width, combined.height);
      const uint8_t* o = Sample(opacity, x, y, combined.width, combined.height);
      std::copy(t, t + 3, out);
      // Three bytes multiply to at most 16581375, which fits 32 bits. Texture alpha 200, opacity
      // red 128 and opacity alpha 255 give 100, the fraction dropped.
      out[3] = static_cast<uint8_t>(uint32_t{t[3]} * o[0] * o[3] / 65025);
    }
  }
  return combined;
}

// Red 255, green roughness, blue metallic (each from its map's red channel, or the finish's value), alpha 255.
image::ImageBitmap CombineMetallicRoughness(const std::optional<image::ImageBitmap>& metallic,
                                            const std::optional<image::ImageBitmap>& roughness,
                                            const model::MaterialFinish& finish) {
  // An absent map counts as 0 here, so at least one of the two must be present for the image to
  // have any pixels.
  const int32_t width = std::max(metallic ? metallic->width : 0, roughness ? roughness->width : 0);
  const int32_t height = std::max(metallic ? metallic->height : 0, roughness ? roughness->height : 0);
  // Rounds to the nearest byte: 0.5 gives 127.5 and so 128.
  const auto constant = [](double value) { return static_cast<uint8_t>(std::lround(value * 255)); };
  const uint8_t metallic_value = constant(finish.metallic);
  const uint8_t roughness_value = constant(finish.roughness);
  image::ImageBitmap combined = BlankImage(width, height);
  uint8_t* out = combined.pixels.data();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x, out += 4) {
      out[0] = 255;
      out[1] = roughness ? Sample(*roughness, x, y, width, height)[0] : roughness_value;
      out[2] = metallic ? Sample(*metallic, x, y, width, height)[0] : metallic_value;
      out[3] = 255;
    }
  }
  return combined;
}

// Encoding comes first, so a failure leaves no image or texture entry behind in the context.
std::optional<uint64_t> AddPng(GltfExportContext& context, std::string name, const image::ImageBitmap& pixels) {
  auto png = image::EncodePng(pixels);
  if (!png) return std::nullopt;
  return AddGltfImageTexture(context, std::move(name), *png, kPng);
}

// A place in the context's textures, and whether the material needs blending because of it.
struct BaseTexture {
  uint64_t index = 0;
  bool transparent = false;
};

// Tries the opacity map combined with the colour first. When the map, the texture or the encoding
// fails there, it falls through to the texture alone, so a bad opacity map costs only the
// transparency.
std::optional<BaseTexture> AddBaseColorTexture(GltfExportContext& context, const model::Material& material) {
  const std::shared_ptr<const model::ImageTexture> texture = material.GetTexture();
  if (const auto opacity = DecodeMap(material, model::MaterialMapKind::kOpacity)) {
    // Without a texture the colour is one opaque white pixel.
    auto colour =
        texture ? image::DecodeRgba8(texture->image)
                : std::expected<image::ImageBitmap, image::DecodeError>(image::ImageBitmap{1, 1, {255, 255, 255, 255}});
    if (colour) {
      if (const auto index = AddPng(context, material.GetName(), CombineOpacity(*colour, *opacity))) {
        // Any usable opacity map counts as transparent, without a look at the resulting pixels.
        return BaseTexture{*index, true};
      }
    }
  }
  if (!texture) return std::nullopt;
  // A JPEG has no alpha channel, so it is embedded without decoding and reported opaque.
  if (IsJpeg(texture->image)) {
    const auto index = AddGltfEncodedImage(context, material.GetName(), texture->image);
    if (!index) return std::nullopt;
    return BaseTexture{*index, false};
  }
  // Decoded even when a PNG's own bytes will be embedded, because only the pixels tell whether it
  // is transparent.
  const auto decoded = image::DecodeRgba8(texture->image);
  if (!decoded) return std::nullopt;
  const auto index = IsPng(texture->image) ? AddGltfEncodedImage(context, material.GetName(), texture->image)
                                           : AddPng(context, material.GetName(), *decoded);
  if (!index) return std::nullopt;
  return BaseTexture{*index, image::HasTransparency(*decoded)};
}

}  // namespace

uint64_t EncodeGltfMaterial(GltfExportContext& context, const std::optional<model::Material>& material) {
  // No material is a key of its own, so all faces without one share a single "Default" entry.
  const std::optional<uint64_t> key = material ? std::optional<uint64_t>(material->GetId().GetValue()) : std::nullopt;
  if (const auto known = context.material_cache.find(key); known != context.material_cache.end()) {
    return known->second;
  }
  const model::Color colour = material ? material->GetColor() : model::Color{1.0f, 1.0f, 1.0f, 1.0f};
  const model::MaterialFinish finish = material ? material->GetFinish() : model::MaterialFinish{};
  // Alpha is passed as it is: the sRGB curve applies to colour only.
  Json pbr = {{"baseColorFactor",
               {SrgbToLinear(colour.red), SrgbToLinear(colour.green), SrgbToLinear(colour.blue), colour.alpha}},
              {"metallicFactor", finish.metallic},
              {"roughnessFactor", finish.roughness}};
  Json object = {{"name", material ? material->GetName() : "Default"}, {"doubleSided", true}};
  // Leaves room for rounding: an alpha of 0.9995 still counts as opaque, 0.99 does not.
  bool translucent = colour.alpha < 0.999f;
  if (material) {
    if (const auto base = AddBaseColorTexture(context, *material)) {
      pbr["baseColorTexture"] = {{"index", base->index}};
      translucent = translucent || base->transparent;
    }
    const auto metallic = DecodeMap(*material, model::MaterialMapKind::kMetallic);
    const auto roughness = DecodeMap(*material, model::MaterialMapKind::kRoughness);
    if (metallic || roughness) {
      if (const auto index = AddPng(context, material->GetName() + " metallic roughness",
                                    CombineMetallicRoughness(metallic, roughness, finish))) {
        pbr["metallicRoughnessTexture"] = {{"index", *index}};
        // glTF multiplies the texture by these factors, and the image already holds the finish's
        // value for a channel without a map. Keeping a roughness of 0.5 here would apply it twice
        // and give about 0.25. When no image could be made, the finish's factors stand.
        pbr["metallicFactor"] = 1.0;
        pbr["roughnessFactor"] = 1.0;
      }
    }
    if (const auto normal = material->GetMap(model::MaterialMapKind::kNormal)) {
      if (const auto index = AddGltfEncodedImage(context, material->GetName() + " normal", normal->image)) {
        object["normalTexture"] = {{"index", *index}};
      }
    }
  }
  object["pbrMetallicRoughness"] = std::move(pbr);
  // Without this glTF takes the material as opaque and ignores its alpha.
  if (translucent) object["alphaMode"] = "BLEND";
  context.materials.push_back(std::move(object));
  const uint64_t index = context.materials.size() - 1;
  // The empty key is stored like any other, and materials whose pictures were left out are cached
  // too, so they are not tried again.
  context.material_cache.emplace(key, index);
  return index;
}

// The bytes must already be in the format that mime_type names. Each call adds a new image and
// texture, even for bytes added before. The view gets no target, as it holds no vertex data, and
// sampler 0 is the single one the document writes when there are images.
uint64_t AddGltfImageTexture(GltfExportContext& context, std::string name, std::span<const uint8_t> bytes,
                             std::string_view mime_type) {
  const uint64_t view = AddGltfBufferView(context, bytes, std::nullopt);
  context.images.push_back({{"name", std::move(name)}, {"bufferView", view}, {"mimeType", mime_type}});
  context.textures.push_back({{"sampler", 0}, {"source", context.images.size() - 1}});
  return context.textures.size() - 1;
}

// Returns the texture's index, not the image's. Formats other than PNG and JPEG are decoded and
// stored as PNG, since core glTF images are limited to those two.
std::optional<uint64_t> AddGltfEncodedImage(GltfExportContext& context, std::string name,
                                            std::span<const uint8_t> bytes) {
  const bool jpeg = IsJpeg(bytes);
  if (jpeg || IsPng(bytes)) {
    // Copied without decoding, so at least the header must read: a damaged one would make the file invalid.
    if (!image::ReadImageSize(bytes)) return std::nullopt;
    return AddGltfImageTexture(context, std::move(name), bytes, jpeg ? kJpeg : kPng);
  }
  const auto decoded = image::DecodeRgba8(bytes);
  if (!decoded) return std::nullopt;
  return AddPng(context, std::move(name), *decoded);
}

}  // namespace interchange::detail
