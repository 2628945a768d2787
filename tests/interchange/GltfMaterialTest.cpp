// glTF materials: linear colour, translucency, the base colour texture from each kind of image (damaged ones left
// out), the opacity map folded into alpha, metallic and roughness maps into one image, and the material cache.
#include <gtest/gtest.h>

#include "GltfTestSupport.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/JpegEncode.h"
#include "foundation/image/PngEncode.h"

namespace interchange::test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

// Repeats one RGBA pixel width times height times before encoding, so a test can predict each
// decoded pixel from the four bytes it passed in.
std::vector<uint8_t> Png(int32_t width, int32_t height, std::array<uint8_t, 4> pixel) {
  image::ImageBitmap bitmap{width, height, {}};
  for (int32_t i = 0; i < width * height; ++i) bitmap.pixels.insert(bitmap.pixels.end(), pixel.begin(), pixel.end());
  return *image::EncodePng(bitmap);
}

// The 16 bytes are four RGBA pixels with 200 in every channel, alpha included. JPEG stores no
// alpha, so a material using this image is expected not to blend.
std::vector<uint8_t> Jpeg() {
  return *image::EncodeJpeg({2, 2, std::vector<uint8_t>(16, 200)}, 90);
}

// A 1 x 1 24-bit BMP, a format the export re-encodes as PNG.
std::vector<uint8_t> Bmp() {
  std::vector<uint8_t> bytes{'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0,  0,  0, 1, 0,
                             0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0,  0,  0, 0, 0,
                             0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 30, 20, 10, 0};
  return bytes;
}

// One face per material, in the order given, in the root.
ExportedGltf ExportMaterials(model::ModelBuilder& builder, const std::vector<model::Material>& materials) {
  // The first argument to Square grows by 2 per material (0, 2, 4 and so on), so no two materials
  // get the same square.
  for (size_t i = 0; i < materials.size(); ++i) {
    AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * static_cast<double>(i), 0, 1)}, materials[i]);
  }
  return ExportGltf(BuildModel(builder));
}

// Returns a reference into the given json, which must outlive it. With duplicate names the first
// match wins.
const Json& MaterialNamed(const Json& json, std::string_view name) {
  for (const Json& material : json["materials"]) {
    if (material["name"] == name) return material;
  }
  // Static because the function returns a reference, which would dangle if it named a local. The
  // failure recorded next is non-fatal, since gtest's fatal assertions need a function returning
  // void.
  static const Json none;
  ADD_FAILURE() << "no material " << name;
  return none;
}

TEST(GltfMaterialTest, TheDefaultMaterialIsOpaqueWhiteAndRough) {
  model::ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
  AddPolygonFace(builder, builder.RootEntities(), {Square(2, 0, 1)});
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  // Comparing the whole array also proves what is absent: there is no alphaMode, and the two faces
  // without a material share a single entry.
  EXPECT_EQ(gltf.json["materials"], Json::parse(R"([{"doubleSided":true,"name":"Default","pbrMetallicRoughness":
      {"baseColorFactor":[1.0,1.0,1.0,1.0],"metallicFactor":0.0,"roughnessFactor":0.7}}])"));
}

TEST(GltfMaterialTest, ColoursBecomeLinearAndAlphaJustBelowOneBlends) {
  model::ModelBuilder builder;
  // The two alphas sit on either side of the blending limit: 0.9989 must blend, while 0.999 must
  // still count as opaque.
  std::vector<model::Material> materials{builder.AddMaterial("Mixed", {0.5f, 0.04f, 1.0f, 0.9989f}),
                                         builder.AddMaterial("Nearly", {0.0f, 1.0f, 0.5f, 0.999f})};
  ASSERT_TRUE(builder.SetMaterialFinish(materials[1], 0.25, 0.5).has_value());
  const ExportedGltf gltf = ExportMaterials(builder, materials);
  const Json& mixed = MaterialNamed(gltf.json, "Mixed");
  const Json& nearly = MaterialNamed(gltf.json, "Nearly");
  const Json& factor = mixed["pbrMetallicRoughness"]["baseColorFactor"];
  // The sRGB curve has two branches, and each gets a value. 0.5 takes the power branch, ((0.5 +
  // 0.055) / 1.055)^2.4 = 0.214041; 0.04 lies under the 0.04045 limit and is divided by 12.92,
  // giving 0.0030960.
  EXPECT_NEAR(factor[0].get<double>(), 0.214041, 1e-6);
  EXPECT_NEAR(factor[1].get<double>(), 0.0030960, 1e-7);
  EXPECT_EQ(factor[2], 1.0);
  // The expected value is widened from float, as the model's colour is; the double literal 0.9989
  // would differ in its last digits and fail this exact comparison.
  EXPECT_EQ(factor[3].get<double>(), static_cast<double>(0.9989f)) << "alpha is not converted";
  EXPECT_EQ(mixed["alphaMode"], "BLEND");
  EXPECT_FALSE(nearly.contains("alphaMode"));
  EXPECT_EQ(nearly["pbrMetallicRoughness"]["metallicFactor"], 0.25);
  EXPECT_EQ(nearly["pbrMetallicRoughness"]["roughnessFactor"], 0.5);
}

TEST(GltfMaterialTest, EachKindOfTextureImageIsEmbeddedOrLeftOut) {
  const std::vector<uint8_t> jpeg = Jpeg();
  // Starts like a JPEG but holds only zeros after that, so recognising the format by its first
  // bytes is not enough to accept it.
  std::vector<uint8_t> damaged_jpeg{0xFF, 0xD8, 0xFF};
  damaged_jpeg.resize(64, 0x00);
  const std::vector<uint8_t> opaque_png = Png(2, 2, {255, 0, 0, 255});
  // Alpha 254 is a single step below opaque. The material's own alpha is 1, so blending in this
  // case can only come from the image's pixels.
  const std::vector<uint8_t> clear_png = Png(2, 2, {255, 0, 0, 254});
  std::vector<uint8_t> broken_png = opaque_png;
  // Forty bytes keep the 8-byte signature and the 25-byte header chunk, then stop 7 bytes into the
  // next chunk: the size can be read but the pixels cannot.
  broken_png.resize(40);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* mime;  // none: no texture
    // True when the embedded bytes must equal the input exactly. It is not consulted for cases
    // without a texture.
    bool copied;
    bool blends;
  } cases[] = {
      {"jpeg", jpeg, "image/jpeg", true, false},
      {"damaged jpeg", damaged_jpeg, nullptr, false, false},
      {"opaque png", opaque_png, "image/png", true, false},
      {"translucent png", clear_png, "image/png", true, true},
      {"undecodable png", broken_png, nullptr, false, false},
      {"bmp", Bmp(), "image/png", false, false},
      {"not an image", {1, 2, 3, 4, 5}, nullptr, false, false},
  };
  model::ModelBuilder builder;
  std::vector<model::Material> materials;
  for (const auto& c : cases) {
    materials.push_back(builder.AddMaterial(c.name, {1, 1, 1, 1}, model::ImageTexture{c.bytes, 1, 1}));
  }
  const ExportedGltf gltf = ExportMaterials(builder, materials);
  for (const auto& c : cases) {
    const Json& material = MaterialNamed(gltf.json, c.name);
    const Json& pbr = material["pbrMetallicRoughness"];
    EXPECT_EQ(pbr.contains("baseColorTexture"), c.mime != nullptr) << c.name;
    EXPECT_EQ(material.contains("alphaMode"), c.blends) << c.name;
    // The expectation above does not stop the test, so a missing texture must be skipped here too;
    // indexing an absent key of a const Json object is not allowed.
    if (!c.mime || !pbr.contains("baseColorTexture")) continue;
    const uint64_t image = gltf.json["textures"][pbr["baseColorTexture"]["index"].get<uint64_t>()]["source"];
    EXPECT_EQ(gltf.json["images"][image]["mimeType"], c.mime) << c.name;
    EXPECT_EQ(gltf.json["images"][image]["name"], c.name);
    const std::vector<uint8_t> embedded = gltf.ImageBytes(image);
    if (c.copied) {
      EXPECT_EQ(embedded, c.bytes) << c.name;
    } else {
      // A re-encoded image cannot be compared byte for byte with its source, so its decoded pixel
      // is compared instead, with alpha filled in as 255.
      EXPECT_EQ(image::DecodeRgba8(embedded)->pixels, (std::vector<uint8_t>{10, 20, 30, 255})) << c.name;
    }
  }
  // Four of the cases produce a texture, yet the file holds one sampler.
  EXPECT_EQ(gltf.json["samplers"], Json::parse(R"([{"magFilter":9729,"minFilter":9987,"wrapS":10497,"wrapT":10497}])"));
}

TEST(GltfMaterialTest, MapsAreFoldedIntoTheBaseColourAndTheMetallicRoughnessImages) {
  model::ModelBuilder builder;
  // An opacity map without a texture: white, with the map's red times its alpha as alpha.
  const model::Material veiled = builder.AddMaterial("Veiled", {1, 1, 1, 1});
  // In these calls slot 1 is roughness, 2 is normal and 3 is opacity. Red 128 times alpha 255/255
  // gives the alpha of 128 expected below.
  ASSERT_TRUE(builder.SetMaterialMap(veiled, 3, Png(2, 1, {128, 0, 0, 255})).has_value());
  // A roughness map alone: the finish's metallic fills blue, both factors become 1.
  const model::Material rough = builder.AddMaterial("Rough", {1, 1, 1, 1});
  ASSERT_TRUE(builder.SetMaterialFinish(rough, 0.25, 0.5).has_value());
  ASSERT_TRUE(builder.SetMaterialMap(rough, 1, Png(3, 2, {77, 0, 0, 255})).has_value());
  // A normal map that does not decode is left out; a damaged opacity map leaves the texture as it is.
  const model::Material odd = builder.AddMaterial("Odd", {1, 1, 1, 1}, model::ImageTexture{Jpeg(), 1, 1});
  ASSERT_TRUE(builder.SetMaterialMap(odd, 2, std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2}).has_value());
  ASSERT_TRUE(builder.SetMaterialMap(odd, 3, std::vector<uint8_t>{9, 9, 9}).has_value());
  // A normal map that reads.
  const model::Material bumpy = builder.AddMaterial("Bumpy", {1, 1, 1, 1});
  ASSERT_TRUE(builder.SetMaterialMap(bumpy, 2, Png(1, 1, {128, 128, 255, 255})).has_value());
  const ExportedGltf gltf = ExportMaterials(builder, {veiled, rough, odd, bumpy});

  // Follows a texture reference through its texture to the image and decodes it. It also expects
  // PNG, so it suits only images the export has built itself, not copied JPEGs.
  const auto pixels_of = [&gltf](const Json& texture_reference) {
    const uint64_t image = gltf.json["textures"][texture_reference["index"].get<uint64_t>()]["source"];
    EXPECT_EQ(gltf.json["images"][image]["mimeType"], "image/png");
    return *image::DecodeRgba8(gltf.ImageBytes(image));
  };
  const Json& veiled_json = MaterialNamed(gltf.json, "Veiled");
  EXPECT_EQ(veiled_json["alphaMode"], "BLEND");
  // The image takes the opacity map's 2 x 1 size, as there is no texture to set another.
  EXPECT_EQ(pixels_of(veiled_json["pbrMetallicRoughness"]["baseColorTexture"]),
            (image::ImageBitmap{2, 1, {255, 255, 255, 128, 255, 255, 255, 128}}));

  const Json& rough_pbr = MaterialNamed(gltf.json, "Rough")["pbrMetallicRoughness"];
  // glTF multiplies the factors by the texture's values, so leaving 0.25 and 0.5 here would apply
  // the finish on top of the map.
  EXPECT_EQ(rough_pbr["metallicFactor"], 1.0);
  EXPECT_EQ(rough_pbr["roughnessFactor"], 1.0);
  EXPECT_FALSE(rough_pbr.contains("baseColorTexture"));
  const image::ImageBitmap packed = pixels_of(rough_pbr["metallicRoughnessTexture"]);
  EXPECT_EQ(packed.width, 3);
  EXPECT_EQ(packed.height, 2);
  for (size_t i = 0; i < packed.pixels.size(); i += 4) {
    // Green holds roughness, the map's red 77 unchanged by the finish's 0.5; blue holds metallic,
    // 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(std::vector<uint8_t>(packed.pixels.begin() + i, packed.pixels.begin() + i + 4),
              (std::vector<uint8_t>{255, 77, 64, 255}));
  }

  const Json& odd_json = MaterialNamed(gltf.json, "Odd");
  EXPECT_FALSE(odd_json.contains("normalTexture"));
  EXPECT_FALSE(odd_json.contains("alphaMode"));
  const uint64_t odd_image =
      gltf.json["textures"][odd_json["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<uint64_t>()]["source"];
  // Still JPEG, which shows the texture was not rebuilt as a PNG the way folding in an opacity map
  // would have done.
  EXPECT_EQ(gltf.json["images"][odd_image]["mimeType"], "image/jpeg");
  const Json& bumpy_json = MaterialNamed(gltf.json, "Bumpy");
  // Fatal, because the lines after it index into normalTexture.
  ASSERT_TRUE(bumpy_json.contains("normalTexture"));
  const uint64_t normal_image = gltf.json["textures"][bumpy_json["normalTexture"]["index"].get<uint64_t>()]["source"];
  EXPECT_EQ(gltf.json["images"][normal_image]["name"], "Bumpy normal");
}

TEST(GltfMaterialTest, MaterialsAreWrittenOnceButTheirImagesAreNotShared) {
  model::ModelBuilder builder;
  const std::vector<uint8_t> png = Png(1, 1, {1, 2, 3, 255});
  const model::Material first = builder.AddMaterial("First", {1, 1, 1, 1}, model::ImageTexture{png, 1, 1});
  const model::Material second = builder.AddMaterial("Second", {1, 1, 1, 1}, model::ImageTexture{png, 1, 1});
  const model::ComponentDefinition definition = builder.AddComponentDefinition("D");
  // First is used here inside a definition and again in the root, so it is reached from two meshes
  // but must be written once.
  AddPolygonFace(builder, definition.GetEntities(), {Square(0, 0, 1)}, first);
  builder.AddGroup(builder.RootEntities(), "G", definition, {}, std::nullopt, false);
  const ExportedGltf gltf = ExportMaterials(builder, {first, second});
  EXPECT_EQ(gltf.json["meshes"].size(), 2u);
  EXPECT_EQ(gltf.json["materials"].size(), 2u);
  // Both textures hold identical bytes, yet each material keeps an image of its own: images are
  // not merged by content.
  EXPECT_EQ(gltf.json["images"].size(), 2u);
  EXPECT_EQ(gltf.json["textures"].size(), 2u);
}

}  // namespace
}  // namespace interchange::test
