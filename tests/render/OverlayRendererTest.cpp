// The overlay renderer on a headless device: its objects, their release, and what its draws leave in a target.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "gfx/Device.h"
#include "render/ModelShaders.h"
#include "render/OverlayRenderer.h"

namespace {

// The objects the renderer lends the overlay pass: the model shader, a white texel, the samplers and a depth image
// for the shadow slot.
struct OverlayBorrowed {
  gfx::Shader model_shader;
  gfx::Image white_image;
  gfx::View white_view;
  gfx::Sampler surface_sampler;
  gfx::Image shadow_image;
  gfx::View shadow_view;
  gfx::Sampler shadow_sampler;

  static OverlayBorrowed Make() {
    OverlayBorrowed b;
    b.model_shader = gfx::MakeShader(render::ModelShaderDesc());
    const std::array<uint8_t, 4> white{255, 255, 255, 255};
    b.white_image = gfx::MakeImage({.width = 1, .height = 1, .levels = {std::as_bytes(std::span(white))}});
    b.white_view = gfx::MakeView({.image = b.white_image});
    b.surface_sampler = gfx::MakeSampler({});
    b.shadow_image = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                     .width = 1,
                                     .height = 1,
                                     .format = gfx::PixelFormat::kDepth});
    b.shadow_view = gfx::MakeView({.image = b.shadow_image});
    b.shadow_sampler = gfx::MakeSampler({.compare = gfx::CompareFunc::kLessEqual});
    return b;
  }

  void Release() const {
    gfx::Destroy(shadow_sampler);
    gfx::Destroy(shadow_view);
    gfx::Destroy(shadow_image);
    gfx::Destroy(surface_sampler);
    gfx::Destroy(white_view);
    gfx::Destroy(white_image);
    gfx::Destroy(model_shader);
  }
};

class OverlayRendererTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (HasFatalFailure()) return;
    borrowed_ = OverlayBorrowed::Make();
    auto created = CreateOverlays(1);
    ASSERT_TRUE(created.has_value()) << created.error().message;
  }

  void TearDown() override {
    overlays_.Destroy();
    borrowed_.Release();
    GfxTest::TearDown();
  }

  std::expected<void, scene::SceneError> CreateOverlays(int sample_count) {
    return overlays_.Create(borrowed_.model_shader, sample_count, borrowed_.white_view, borrowed_.surface_sampler,
                            borrowed_.shadow_view, borrowed_.shadow_sampler);
  }

  std::vector<uint32_t> OwnedIds() const {
    return {overlays_.stipple_shader.id,           overlays_.stipple_world_triangles.id,
            overlays_.stipple_screen_triangles.id, overlays_.overlay_world_triangles.id,
            overlays_.overlay_screen_triangles.id, overlays_.identity_instance.id};
  }

  OverlayBorrowed borrowed_;
  render::OverlayRenderer overlays_;
};

TEST_F(OverlayRendererTest, CreatesItsPipelinesForTheRenderersSampleCount) {
  for (gfx::Pipeline pipeline : {overlays_.overlay_world_triangles, overlays_.overlay_screen_triangles,
                                 overlays_.stipple_world_triangles, overlays_.stipple_screen_triangles}) {
    ASSERT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kValid);
  }
  overlays_.Destroy();
  ASSERT_TRUE(CreateOverlays(4).has_value());
  struct Case {
    gfx::Pipeline pipeline;
    std::string label;
    gfx::CompareFunc compare;
  };
  for (const Case& c :
       {Case{overlays_.overlay_world_triangles, "overlay-world-triangles", gfx::CompareFunc::kGreaterEqual},
        Case{overlays_.overlay_screen_triangles, "overlay-screen-triangles", gfx::CompareFunc::kAlways},
        Case{overlays_.stipple_world_triangles, "stipple-world-triangles", gfx::CompareFunc::kGreaterEqual},
        Case{overlays_.stipple_screen_triangles, "stipple-screen-triangles", gfx::CompareFunc::kAlways}}) {
    SCOPED_TRACE(c.label);
    const auto desc = gfx::QueryDesc(c.pipeline);
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(desc->label, c.label);
    EXPECT_EQ(desc->sample_count, 4);
    EXPECT_EQ(desc->depth.compare, c.compare);
    EXPECT_FALSE(desc->depth.write_enabled);
    EXPECT_EQ(desc->cull_mode, gfx::CullMode::kNone);
    EXPECT_TRUE(desc->color.blend.enabled);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(OverlayRendererTest, CreationWithoutADeviceFailsWithARendererErrorAndKeepsNothing) {
  overlays_.Destroy();
  gfx::Shutdown();
  const auto created = CreateOverlays(1);
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), (scene::SceneError{.code = scene::SceneError::kRenderer,
                                                .message = "failed to create the overlay instance buffer"}));
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

// A model shader that is not valid leaves the triangle pipelines unmade, and what was made is released.
TEST_F(OverlayRendererTest, CreationWithoutAModelShaderFailsAtTheTrianglePipelines) {
  overlays_.Destroy();
  const auto created = overlays_.Create({}, 1, borrowed_.white_view, borrowed_.surface_sampler, borrowed_.shadow_view,
                                        borrowed_.shadow_sampler);
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), (scene::SceneError{.code = scene::SceneError::kRenderer,
                                                .message = "failed to create an overlay render pipeline"}));
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

TEST_F(OverlayRendererTest, DestroyLeavesNoIdsAndIsSafeAfterTheDeviceIsGone) {
  const gfx::Buffer instance = overlays_.identity_instance;
  overlays_.Destroy();
  EXPECT_EQ(gfx::QueryState(instance), gfx::ResourceState::kInvalid);
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
  EXPECT_EQ(overlays_.white_view.id, 0u);
  // The borrowed objects stay alive.
  EXPECT_EQ(gfx::QueryState(borrowed_.white_view), gfx::ResourceState::kValid);

  ASSERT_TRUE(CreateOverlays(1).has_value());
  gfx::Shutdown();
  overlays_.Destroy();
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

}  // namespace
