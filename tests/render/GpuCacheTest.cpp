// GPU images, materials and meshes on a headless device: what an uploaded image records, how the caches share one
// image per source object, and that the last reference releases the device objects.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "detail/GpuImage.h"
#include "detail/GpuMaterial.h"
#include "detail/GpuMesh.h"
#include "foundation/image/PngEncode.h"
#include "gfx/Device.h"

namespace {

using render::detail::CreateGpuImage;
using render::detail::GpuImage;
using render::detail::GpuImageCache;

// A width x height image whose every pixel is `rgba`, with `odd` at the first pixel.
std::vector<uint8_t> GpuCachePng(int32_t width, int32_t height, std::array<uint8_t, 4> rgba,
                                 std::array<uint8_t, 4> odd) {
  // The bitmap starts without pixels and the loop appends four bytes for each one, so a 5 x 3
  // image ends with 60 bytes.
  image::ImageBitmap bitmap{width, height, {}};
  for (int32_t i = 0; i < width * height; ++i) bitmap.pixels.insert(bitmap.pixels.end(), rgba.begin(), rgba.end());
  // Overwrites bytes 0 to 3, so the image must have at least one pixel.
  std::copy(odd.begin(), odd.end(), bitmap.pixels.begin());
  auto encoded = image::EncodePng(bitmap);
  // ASSERT cannot be used in a function that returns a value, so a failed encode is recorded here
  // and the caller goes on with empty bytes, from which CreateGpuImage makes an image with zero
  // ids.
  EXPECT_TRUE(encoded.has_value());
  return encoded.value_or(std::vector<uint8_t>{});
}

// Serves the tests about sharing and lifetime, where the picture itself does not matter. Repeated
// calls give equal bytes, so two sources built from them differ only as objects.
std::vector<uint8_t> GpuCacheWhitePng() {
  return GpuCachePng(4, 4, {255, 255, 255, 255}, {255, 255, 255, 255});
}

class GpuCacheTest : public gfx_test::GfxTest {};

TEST_F(GpuCacheTest, UploadedImageRecordsTransparencyAndCutout) {
  struct Case {
    std::string name;
    std::array<uint8_t, 4> rgba;
    std::array<uint8_t, 4> first_pixel;
    bool transparent;
    bool cutout;
  };
  // Transparency depends on alpha alone, while cutout is set as soon as one channel of one pixel
  // is below 255. Opaque grey therefore counts as cutout without being transparent, and a single
  // first pixel of {254, 255, 255, 255} sets cutout for the whole 15-pixel image.
  const std::vector<Case> cases{
      {"opaque white", {255, 255, 255, 255}, {255, 255, 255, 255}, false, false},
      {"opaque grey", {128, 128, 128, 255}, {128, 128, 128, 255}, false, true},
      {"white with red below 255 in one pixel", {255, 255, 255, 255}, {254, 255, 255, 255}, false, true},
      {"white with alpha 254 in one pixel", {255, 255, 255, 255}, {255, 255, 255, 254}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags describe the source pixels, so both values of the second argument must record the
    // same ones.
    for (bool byte_wise : {false, true}) {
      const std::shared_ptr<GpuImage> image = CreateGpuImage(GpuCachePng(5, 3, c.rgba, c.first_pixel), byte_wise);
      EXPECT_EQ(image->has_transparent_pixels, c.transparent);
      EXPECT_EQ(image->has_cutout, c.cutout);
      EXPECT_EQ(gfx::QueryState(image->image), gfx::ResourceState::kValid);
      EXPECT_EQ(gfx::QueryState(image->view), gfx::ResourceState::kValid);
    }
  }
}

TEST_F(GpuCacheTest, BytesThatAreNoImageGiveAnAbsentImage) {
  const std::vector<std::vector<uint8_t>> inputs{{}, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}};
  for (const std::vector<uint8_t>& bytes : inputs) {
    // Undecodable bytes still give an object, not a null pointer; the zero ids are what marks the
    // image as absent.
    const std::shared_ptr<GpuImage> image = CreateGpuImage(bytes, false);
    EXPECT_EQ(image->image.id, 0u);
    EXPECT_EQ(image->view.id, 0u);
    EXPECT_FALSE(image->has_transparent_pixels);
    EXPECT_FALSE(image->has_cutout);
  }
}

TEST_F(GpuCacheTest, LastReferenceDestroysViewAndImage) {
  std::shared_ptr<GpuImage> image = CreateGpuImage(GpuCacheWhitePng(), true);
  // The ids are copied out first because the GpuImage is gone after the reset. A copied id keeps
  // nothing alive but can still be queried.
  const gfx::Image id = image->image;
  const gfx::View view = image->view;
  image.reset();
  EXPECT_EQ(gfx::QueryState(id), gfx::ResourceState::kInvalid);
  EXPECT_EQ(gfx::QueryState(view), gfx::ResourceState::kInvalid);
}

TEST_F(GpuCacheTest, CacheSharesOneImagePerSourceObject) {
  GpuImageCache cache(false);
  auto texture = std::make_shared<const model::ImageTexture>(model::ImageTexture{GpuCacheWhitePng(), 1.0, 1.0});
  auto twin = std::make_shared<const model::ImageTexture>(*texture);
  auto absent = std::make_shared<const model::ImageTexture>(model::ImageTexture{{'x'}, 1.0, 1.0});

  // Acquire accepts textures as well as material maps, so the empty pointer carries its type to
  // say which is meant. No source gives a null pointer, unlike a source that cannot be decoded.
  EXPECT_EQ(cache.Acquire(std::shared_ptr<const model::ImageTexture>{}), nullptr);
  const std::shared_ptr<GpuImage> first = cache.Acquire(texture);
  EXPECT_EQ(cache.Acquire(texture), first);
  // Identical bytes in another object are another source.
  EXPECT_NE(cache.Acquire(twin), first);
  // An absent image is cached like a real one.
  const std::shared_ptr<GpuImage> missing = cache.Acquire(absent);
  EXPECT_EQ(missing->view.id, 0u);
  EXPECT_EQ(cache.Acquire(absent), missing);
}

TEST_F(GpuCacheTest, ImageIsUploadedOnceWhileAMaterialUsesItAndReleasedByThePurgeAfterwards) {
  GpuImageCache map_images(true);
  GpuImageCache colour_images(false);
  auto texture = std::make_shared<const model::ImageTexture>(model::ImageTexture{GpuCacheWhitePng(), 1.0, 1.0});
  auto normal_map = std::make_shared<const model::MaterialMap>(model::MaterialMap{GpuCacheWhitePng()});
  // The maps start out empty and only the normal map is filled in below, so the other kinds must
  // stay null in the GPU material.
  drawing::SurfaceMaterial material{
      .texture = texture, .texture_size = {2.0, 3.0}, .metallic = 0.25f, .roughness = 0.5f, .maps = {}};
  material.maps[static_cast<size_t>(model::MaterialMapKind::kNormal)] = normal_map;

  // Held in optionals so that the test can end each material's life at a chosen point. Each image
  // now has three holders: its cache and the two materials.
  std::optional<render::detail::GpuMaterial> gpu_material = MakeGpuMaterial(material, map_images, colour_images);
  std::optional<render::detail::GpuMaterial> second = MakeGpuMaterial(material, map_images, colour_images);
  // Equal pointers, not just equal contents: the second material took the image that the first one
  // had uploaded.
  EXPECT_EQ(second->surface_image, gpu_material->surface_image);
  EXPECT_EQ(gpu_material->maps[static_cast<size_t>(model::MaterialMapKind::kNormal)],
            second->maps[static_cast<size_t>(model::MaterialMapKind::kNormal)]);
  EXPECT_EQ(gpu_material->maps[static_cast<size_t>(model::MaterialMapKind::kMetallic)], nullptr);
  EXPECT_EQ(gpu_material->maps[static_cast<size_t>(model::MaterialMapKind::kOpacity)], nullptr);
  EXPECT_EQ(gpu_material->metallic, 0.25f);
  EXPECT_EQ(gpu_material->roughness, 0.5f);
  EXPECT_EQ(gpu_material->texture_size, (model::TextureSize{2.0, 3.0}));

  const gfx::Image texture_id = gpu_material->surface_image->image;
  const gfx::Image normal_id = gpu_material->maps[static_cast<size_t>(model::MaterialMapKind::kNormal)]->image;
  // With both materials alive a purge must drop nothing, or the materials would be left drawing
  // with destroyed images.
  colour_images.Purge();
  map_images.Purge();
  EXPECT_EQ(gfx::QueryState(texture_id), gfx::ResourceState::kValid);

  gpu_material.reset();
  colour_images.Purge();
  map_images.Purge();
  // The second material still holds both images.
  EXPECT_EQ(gfx::QueryState(texture_id), gfx::ResourceState::kValid);
  EXPECT_EQ(gfx::QueryState(normal_id), gfx::ResourceState::kValid);

  // The holders have gone from three to two to one. The cache's own reference still keeps each
  // image until the purges below find it to be the last.
  second.reset();
  colour_images.Purge();
  map_images.Purge();
  EXPECT_EQ(gfx::QueryState(texture_id), gfx::ResourceState::kInvalid);
  EXPECT_EQ(gfx::QueryState(normal_id), gfx::ResourceState::kInvalid);
}

TEST_F(GpuCacheTest, PurgeErasesImagesThatOnlyTheCacheHolds) {
  GpuImageCache cache(true);
  auto map = std::make_shared<const model::MaterialMap>(model::MaterialMap{GpuCacheWhitePng()});
  std::shared_ptr<GpuImage> image = cache.Acquire(map);
  const gfx::Image id = image->image;
  // Dropping the caller's reference is not enough to free the image, because the cache holds one
  // of its own until Purge.
  image.reset();
  EXPECT_EQ(gfx::QueryState(id), gfx::ResourceState::kValid);
  cache.Purge();
  EXPECT_EQ(gfx::QueryState(id), gfx::ResourceState::kInvalid);
  // The source is decoded anew once its entry is gone.
  EXPECT_EQ(gfx::QueryState(cache.Acquire(map)->image), gfx::ResourceState::kValid);
}

TEST_F(GpuCacheTest, GpuMeshDestroysItsBuffers) {
  const std::vector<float> data{0.0f, 1.0f, 2.0f, 3.0f};
  // Nothing is drawn here, so the same four floats can fill vertex and index buffers alike.
  auto make_buffer = [&](gfx::BufferUsage usage) {
    return gfx::MakeBuffer({.usage = usage, .data = std::as_bytes(std::span(data)), .label = "cache-test"});
  };
  auto mesh = std::make_shared<render::detail::GpuMesh>();
  mesh->surface_vertices = make_buffer(gfx::BufferUsage::kVertex);
  mesh->indices = make_buffer(gfx::BufferUsage::kIndex);
  mesh->edges = {make_buffer(gfx::BufferUsage::kVertex), 1};
  const std::vector<gfx::Buffer> buffers{mesh->surface_vertices, mesh->indices, mesh->edges.buffer};
  // Without this check a buffer that was never created would also be invalid at the end, and the
  // test would pass without proving anything.
  for (gfx::Buffer buffer : buffers) ASSERT_EQ(gfx::QueryState(buffer), gfx::ResourceState::kValid);
  mesh.reset();
  for (gfx::Buffer buffer : buffers) EXPECT_EQ(gfx::QueryState(buffer), gfx::ResourceState::kInvalid);
}

TEST_F(GpuCacheTest, ReleasingAfterTheDeviceIsGoneIsSafe) {
  GpuImageCache cache(false);
  auto texture = std::make_shared<const model::ImageTexture>(model::ImageTexture{GpuCacheWhitePng(), 1.0, 1.0});
  std::shared_ptr<GpuImage> image = cache.Acquire(texture);
  // The device goes first on purpose, so that the releases below run without one. There is nothing
  // to expect afterwards; the test passes if both calls return.
  gfx::Shutdown();
  cache.Clear();
  // Clear gave up only the cache's reference, so this is the last one and the image's destructor
  // runs here.
  image.reset();
}

}  // namespace
