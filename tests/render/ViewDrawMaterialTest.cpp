// Which surface ranges draw blended and which cast shadows, by their own or their instance's material, on a
// headless device (only images with a live texture view count).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "PlacedInstances.h"
#include "detail/ShadowCasting.h"
#include "detail/UploadedScene.h"
#include "detail/ViewDrawMaterial.h"
#include "detail/ViewDrawSurfaces.h"
#include "foundation/image/PngEncode.h"

namespace {

using render::detail::GpuImage;
using render::detail::GpuMaterial;
using render::detail::GpuMesh;

// A 2 x 2 image, white and opaque but for `first` at the first pixel.
std::shared_ptr<GpuImage> MaterialTestImage(std::array<uint8_t, 4> first, bool byte_wise) {
  // Four pixels of four bytes each: the loop writes 16 bytes of 255, then the copy overwrites
  // bytes 0 to 3 with the first pixel.
  image::ImageBitmap bitmap{2, 2, {}};
  for (int i = 0; i < 4; ++i) bitmap.pixels.insert(bitmap.pixels.end(), {255, 255, 255, 255});
  std::copy(first.begin(), first.end(), bitmap.pixels.begin());
  auto encoded = image::EncodePng(bitmap);
  // An ASSERT cannot be used in a function that returns a value. After a failed encoding the test
  // is marked as failed and goes on with empty bytes.
  EXPECT_TRUE(encoded.has_value());
  return render::detail::CreateGpuImage(encoded.value_or(std::vector<uint8_t>{}), byte_wise);
}

GpuMaterial MaterialWithOpacityMap(std::shared_ptr<GpuImage> map) {
  GpuMaterial material;
  material.maps[static_cast<size_t>(model::MaterialMapKind::kOpacity)] = std::move(map);
  // The size is deliberately not square and is checked again as the caster's instance texture
  // size, so swapped sides would show.
  material.texture_size = {4.0, 2.0};
  return material;
}

// The values index the mesh's materials, so their number must match the resize to 6 in SetUp. A
// new slot also moves the first index past the end, which one case writes as a plain 6.
enum MaterialTestMeshSlot {
  kPlain,
  kOpaqueTexture,
  kTransparentTexture,
  kViewlessTexture,
  kCutoutMap,
  kWhiteOpacityMap
};
// The values index instance_materials_, whose size of 3 must follow them. Slot 0 is left empty and
// yields a null material.
enum MaterialTestInstanceSlot { kNoInstanceMaterial, kInstanceTransparentTexture, kInstanceCutoutMap };
// Casting is separate from blending: a cut-out range is drawn blended and still casts, through its
// opacity map, while the other blended ranges cast nothing.
enum MaterialTestCast { kCastsNothing, kCastsWhole, kCastsCutout };

class ViewDrawMaterialTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, as the images below are created on its device.
    gfx_test::GfxTest::SetUp();
    // One pixel with alpha 254, one step below opaque, must be enough to make the whole texture
    // count as transparent.
    const std::shared_ptr<GpuImage> transparent = MaterialTestImage({255, 255, 255, 254}, false);
    // Alpha stays at 255 and only the red of one pixel drops to 100, so this map counts as a
    // cut-out only if opacity is read from its colour rather than its alpha.
    const std::shared_ptr<GpuImage> cutout = MaterialTestImage({100, 255, 255, 255}, true);
    mesh_ = std::make_shared<GpuMesh>();
    mesh_->materials.resize(6);
    mesh_->materials[kOpaqueTexture].surface_image = MaterialTestImage({255, 255, 255, 255}, false);
    mesh_->materials[kTransparentTexture].surface_image = transparent;
    // Flagged as transparent but never given a texture view. The cases expect it to draw as opaque
    // and cast whole, so the flag alone must not decide.
    auto viewless = std::make_shared<GpuImage>();
    viewless->has_transparent_pixels = true;
    mesh_->materials[kViewlessTexture].surface_image = viewless;
    mesh_->materials[kCutoutMap] = MaterialWithOpacityMap(cutout);
    mesh_->materials[kWhiteOpacityMap] = MaterialWithOpacityMap(MaterialTestImage({255, 255, 255, 255}, true));
    instance_materials_[kInstanceTransparentTexture] = std::make_shared<GpuMaterial>();
    instance_materials_[kInstanceTransparentTexture]->surface_image = transparent;
    instance_materials_[kInstanceCutoutMap] = std::make_shared<GpuMaterial>(MaterialWithOpacityMap(cutout));
  }

  void TearDown() override {
    // The mesh and the instance materials share the transparent and cut-out images, so both owners
    // must let go before the base fixture shuts down.
    mesh_.reset();
    instance_materials_ = {};
    gfx_test::GfxTest::TearDown();
  }

  std::shared_ptr<GpuMesh> mesh_;
  std::array<std::shared_ptr<GpuMaterial>, 3> instance_materials_;  // none at kNoInstanceMaterial
};

TEST_F(ViewDrawMaterialTest, RangesBlendAndCastByTheirMaterial) {
  struct Case {
    std::string name;
    int32_t kind;
    int32_t material_index;
    MaterialTestInstanceSlot instance_material;
    float instance_alpha;  // negative: no instance colour
    bool physically_based;
    bool transparent;
    MaterialTestCast cast;
  };
  // An opaque range goes by the mesh's own material, an unpainted one by the colour and material
  // of its instance. The same material can thus give different results under the two kinds.
  const int32_t kOwn = drawing::kSurfaceOpaque;
  const int32_t kInherit = drawing::kSurfaceUnpainted;
  const std::vector<Case> cases{
      {"own, no material", kOwn, -1, kNoInstanceMaterial, -1, false, false, kCastsWhole},
      {"own, index past the materials", kOwn, 6, kNoInstanceMaterial, -1, false, false, kCastsWhole},
      {"own, plain material", kOwn, kPlain, kNoInstanceMaterial, -1, false, false, kCastsWhole},
      {"own, opaque texture", kOwn, kOpaqueTexture, kNoInstanceMaterial, -1, false, false, kCastsWhole},
      {"own, transparent texture", kOwn, kTransparentTexture, kNoInstanceMaterial, -1, false, true, kCastsNothing},
      {"own, transparent texture without view", kOwn, kViewlessTexture, kNoInstanceMaterial, -1, false, false,
       kCastsWhole},
      {"own, opacity map in standard shading", kOwn, kCutoutMap, kNoInstanceMaterial, -1, false, false, kCastsWhole},
      {"own, opacity map in physically based shading", kOwn, kCutoutMap, kNoInstanceMaterial, -1, true, true,
       kCastsCutout},
      {"own, white opacity map", kOwn, kWhiteOpacityMap, kNoInstanceMaterial, -1, true, false, kCastsWhole},
      {"own, translucent instance colour", kOwn, kPlain, kNoInstanceMaterial, 0.5f, false, false, kCastsWhole},
      {"translucent material", drawing::kSurfaceTranslucent, -1, kNoInstanceMaterial, -1, false, true, kCastsNothing},
      {"inherited, instance alpha 0.5", kInherit, -1, kNoInstanceMaterial, 0.5f, false, true, kCastsNothing},
      {"inherited, instance alpha 0.999", kInherit, -1, kNoInstanceMaterial, 0.999f, false, false, kCastsWhole},
      {"inherited, transparent texture", kInherit, -1, kInstanceTransparentTexture, -1, false, true, kCastsNothing},
      {"inherited, opacity map", kInherit, -1, kInstanceCutoutMap, -1, true, true, kCastsCutout},
      // The mesh's material at the range's index plays no part for a range that takes its instance's.
      {"inherited, no instance material", kInherit, kTransparentTexture, kNoInstanceMaterial, -1, false, false,
       kCastsWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::SurfaceRange range{.kind = c.kind, .material_index = c.material_index};
    std::optional<std::array<float, 4>> color;
    // A negative alpha leaves the colour empty, which differs from a colour with alpha 0. Of the
    // alphas used, 0.5 blends an inheriting range while 0.999 still counts as opaque, and an own
    // range ignores 0.5.
    if (c.instance_alpha >= 0) color = std::array<float, 4>{1, 0, 0, c.instance_alpha};
    const GpuMaterial* instance_material = instance_materials_[c.instance_material].get();

    const std::optional<render::detail::ShadowCaster> caster =
        render::detail::ShadowCasterOf(*mesh_, range, color, instance_material, c.physically_based);
    EXPECT_EQ(caster.has_value(), c.cast != kCastsNothing);
    // An empty caster has been judged by the check above and must not be dereferenced.
    if (caster) {
      EXPECT_EQ(caster->cutout_map != nullptr, c.cast == kCastsCutout);
      // Only a cut-out inherited range scales its coordinates to the instance material's texture.
      const bool scaled = c.cast == kCastsCutout && c.kind == kInherit;
      // The own cut-out map has the same 4 by 2 size, yet nothing is expected there, because the
      // size is wanted only when it comes from the instance's material.
      EXPECT_EQ(caster->instance_texture_size, scaled ? std::optional(model::TextureSize{4.0, 2.0}) : std::nullopt);
    }

    render::detail::UploadedScene scene;
    render::test::PlacedInstance instance;
    instance.color = color;
    // The same case again, now through a scene: IsRangeTransparent takes no colour or material
    // directly and has to find them in the scene's instance data.
    scene.instances = render::test::PlacementsOf({instance});
    scene.instance_materials = {instance_materials_[c.instance_material]};
    drawing::FrameSnapshot frame;
    // Mode 1 is physically based shading. Opacity maps count only there, so the own cut-out range
    // is opaque with 0 and blended with 1.
    frame.shading_mode = c.physically_based ? 1 : 0;
    const render::detail::DrawBatch batch{};
    EXPECT_EQ(render::detail::IsRangeTransparent(scene, *mesh_, batch, range, frame), c.transparent);
    frame.face_style = 1;  // x-ray blends everything
    EXPECT_TRUE(render::detail::IsRangeTransparent(scene, *mesh_, batch, range, frame));
  }
}

TEST_F(ViewDrawMaterialTest, DrawnMaterialIsTheInstancesOnlyForInheritingRanges) {
  const GpuMaterial* instance = instance_materials_[kInstanceCutoutMap].get();
  // Points into the mesh's material vector, so the vector must not be resized while the cases hold
  // this address.
  const GpuMaterial* own = &mesh_->materials[kOpaqueTexture];
  struct Case {
    std::string name;
    int32_t kind;
    int32_t index;
    const GpuMaterial* instance_material;
    const GpuMaterial* drawn;
  };
  const std::vector<Case> cases{
      {"own range", drawing::kSurfaceOpaque, kOpaqueTexture, instance, own},
      {"inheriting range", drawing::kSurfaceUnpainted, -1, instance, instance},
      {"inheriting range without instance material", drawing::kSurfaceUnpainted, kOpaqueTexture, nullptr, own},
      {"translucent range", drawing::kSurfaceTranslucent, kOpaqueTexture, instance, own},
      {"index out of range", drawing::kSurfaceOpaque, 99, instance, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::SurfaceRange range{.kind = c.kind, .material_index = c.index};
    // Compares addresses, not contents. An inheriting range without an instance material falls
    // back to the mesh's material at its index, although the blending and shadow cases above
    // ignore that material. Index 99 lies past the six materials and gives null.
    EXPECT_EQ(render::detail::DrawnRangeMaterial(*mesh_, range, c.instance_material), c.drawn);
  }
}

}  // namespace
