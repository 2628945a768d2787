/*
 * Follows a renderer through construction, Initialize, Shutdown and a failed start by reading the
 * object ids in its RendererState. An id of 0 means that no object is held, so HeldIds lets one
 * loop show that nothing is left. The fixture tests run with a graphics device, while the two
 * plain tests at the end do without the fixture. One of those checks which surfaces the plain
 * shaders accept, the other that Initialize without a device reports an error and keeps nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GfxTestSupport.h"
#include "detail/RendererState.h"
#include "gfx/Device.h"
#include "render/Renderer.h"

namespace {

using render::Renderer;
using render::detail::RendererState;

class RendererLifecycleTest : public gfx_test::GfxTest {};

// Joins the four surface pipeline arrays so that HeldIds covers them all. An array added to
// RendererState has to be added here too, or the tests would not notice pipelines of it that
// outlive Shutdown.
std::vector<gfx::Pipeline> SurfacePipelines(const RendererState& s) {
  std::vector<gfx::Pipeline> all(s.model_pipelines.begin(), s.model_pipelines.end());
  all.insert(all.end(), s.plain_model_pipelines.begin(), s.plain_model_pipelines.end());
  all.insert(all.end(), s.sunlit_plain_model_pipelines.begin(), s.sunlit_plain_model_pipelines.end());
  all.insert(all.end(), s.pbr_pipelines.begin(), s.pbr_pipelines.end());
  return all;
}

// Every id the renderer holds directly, so tests can see that all of them are live or all of them are gone.
std::vector<uint32_t> HeldIds(const RendererState& s) {
  // The shadow_map is not in this list, because its image does not exist yet after Initialize and
  // so follows another lifetime than these ids.
  std::vector<uint32_t> ids = {s.model_shader.id,
                               s.plain_model_shader.id,
                               s.sunlit_plain_model_shader.id,
                               s.white_image.id,
                               s.white_view.id,
                               s.surface_sampler.id,
                               s.placeholder_sampler.id,
                               s.pbr_shader.id,
                               s.flat_normal_image.id,
                               s.flat_normal_view.id,
                               s.shadow_shader.id,
                               s.shadow_pipeline.id,
                               s.plain_shadow_shader.id,
                               s.plain_shadow_pipeline.id,
                               s.shadow_sampler.id,
                               s.fallback_shadow_map.image.id,
                               s.fallback_shadow_map.texture_view.id,
                               s.fallback_shadow_map.depth_view.id};
  for (gfx::Pipeline pipeline : SurfacePipelines(s)) ids.push_back(pipeline.id);
  return ids;
}

TEST_F(RendererLifecycleTest, ConstructionMakesNoGpuObjects) {
  const Renderer renderer;
  const RendererState& s = renderer.State();
  EXPECT_FALSE(s.initialized);
  EXPECT_TRUE(s.clip_depth_zero_to_one);
  for (uint32_t id : HeldIds(s)) EXPECT_EQ(id, 0u);
  EXPECT_EQ(s.shadow_texture_matrix, render::kIdentityMatrix);
  EXPECT_FALSE(s.uploaded_scene.has_value());
}

TEST_F(RendererLifecycleTest, InitializeCreatesEveryObjectWithItsStates) {
  Renderer renderer;
  ASSERT_TRUE(renderer.Initialize(4).has_value());
  const RendererState& s = renderer.State();
  EXPECT_TRUE(s.initialized);
  EXPECT_TRUE(gfx::IsUsable(s.model_shader) && gfx::IsUsable(s.plain_model_shader) &&
              gfx::IsUsable(s.sunlit_plain_model_shader) && gfx::IsUsable(s.pbr_shader) &&
              gfx::IsUsable(s.shadow_shader) && gfx::IsUsable(s.plain_shadow_shader) &&
              gfx::IsUsable(s.plain_shadow_pipeline));
  EXPECT_TRUE(gfx::IsUsable(s.white_view) && gfx::IsUsable(s.flat_normal_view) && gfx::IsUsable(s.surface_sampler) &&
              gfx::IsUsable(s.placeholder_sampler) && gfx::IsUsable(s.shadow_sampler));
  EXPECT_TRUE(gfx::IsUsable(s.fallback_shadow_map.texture_view) && gfx::IsUsable(s.fallback_shadow_map.depth_view));
  EXPECT_EQ(s.shadow_map.image.id, 0u);  // made by the first shadow pass that needs it

  // Front sides cull back faces, back sides cull front faces, both sides cull nothing.
  const gfx::CullMode culled[] = {gfx::CullMode::kBack, gfx::CullMode::kFront, gfx::CullMode::kNone};
  // The loops cover 2 x sides x 2 combinations, each in three pipeline arrays. The culled array is
  // indexed by sides, so it needs one entry for each value below kSurfacePipelineSides, in the
  // same order.
  for (const bool blended : {false, true}) {
    for (int sides = 0; sides < render::detail::kSurfacePipelineSides; ++sides) {
      for (const bool clockwise : {false, true}) {
        const int index = render::detail::SurfacePipelineIndex(blended, sides, clockwise);
        for (const gfx::Pipeline pipeline :
             {s.model_pipelines[index], s.plain_model_pipelines[index], s.pbr_pipelines[index]}) {
          const std::optional<gfx::PipelineDesc> desc = gfx::QueryDesc(pipeline);
          // An empty description must end the test here, since the lines below dereference it.
          ASSERT_TRUE(desc.has_value()) << index;
          EXPECT_EQ(desc->label, "model-surface-pipeline");
          EXPECT_EQ(desc->sample_count, 4);
          // A greater depth value wins, and an equal one passes, so a surface drawn again at the
          // same depth is kept.
          EXPECT_EQ(desc->depth.compare, gfx::CompareFunc::kGreaterEqual);
          // Blended surfaces are tested against the depth buffer but do not write to it. Otherwise
          // a translucent surface would hide what is drawn behind it later.
          EXPECT_EQ(desc->depth.write_enabled, !blended) << index;
          EXPECT_EQ(desc->color.blend.enabled, blended) << index;
          EXPECT_EQ(desc->cull_mode, culled[sides]) << index;
          EXPECT_EQ(desc->face_winding, clockwise ? gfx::FaceWinding::kClockwise : gfx::FaceWinding::kCounterClockwise)
              << index;
        }
      }
    }
  }
  const std::optional<gfx::PipelineDesc> shadow = gfx::QueryDesc(s.shadow_pipeline);
  ASSERT_TRUE(shadow.has_value());
  EXPECT_EQ(shadow->label, "shadow-map-pipeline");
  // The shadow pipeline stays at one sample although Initialize was given 4, and it has no colour
  // target because it writes depth alone.
  EXPECT_EQ(shadow->sample_count, 1);
  EXPECT_EQ(shadow->color_count, 0);
  EXPECT_EQ(shadow->depth.format, gfx::PixelFormat::kDepth);
}

TEST_F(RendererLifecycleTest, InitializeTwiceKeepsTheFirstObjects) {
  Renderer renderer;
  ASSERT_TRUE(renderer.Initialize(1).has_value());
  const std::vector<uint32_t> first = HeldIds(renderer.State());
  ASSERT_TRUE(renderer.Initialize(1).has_value());
  // Equal ids show that the second call succeeds without making the objects again. Replacing them
  // would lose the handles of the first set while those objects were still alive.
  EXPECT_EQ(HeldIds(renderer.State()), first);
}

TEST_F(RendererLifecycleTest, ShutdownReleasesEverythingAndCanRepeat) {
  Renderer renderer;
  ASSERT_TRUE(renderer.Initialize(4).has_value());
  // This reference stays bound to the renderer's live state, so the same name shows the values
  // after Shutdown and after the next Initialize.
  const RendererState& s = renderer.State();
  // These two handles are copied before Shutdown because the state's own ids become 0. Only the
  // copies can still ask the device whether the objects are gone.
  const gfx::Pipeline pipeline = s.model_pipelines[0];
  const gfx::View white = s.white_view;
  renderer.Shutdown();
  EXPECT_FALSE(s.initialized);
  for (uint32_t id : HeldIds(s)) EXPECT_EQ(id, 0u);
  EXPECT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kInvalid);
  EXPECT_EQ(gfx::QueryState(white), gfx::ResourceState::kInvalid);
  renderer.Shutdown();
  EXPECT_FALSE(s.initialized);

  // A renderer shut down can be initialised again.
  ASSERT_TRUE(renderer.Initialize(4).has_value());
  EXPECT_TRUE(gfx::IsUsable(s.model_pipelines[7]));
}

TEST_F(RendererLifecycleTest, ShutdownAfterTheDeviceIsGoneStillClearsEveryId) {
  Renderer renderer;
  ASSERT_TRUE(renderer.Initialize(4).has_value());
  // The device goes first, so the renderer's ids no longer name anything when it shuts down. It
  // still has to zero them, or its state would go on naming objects of a device that has ended.
  gfx::Shutdown();
  renderer.Shutdown();
  EXPECT_FALSE(renderer.State().initialized);
  for (uint32_t id : HeldIds(renderer.State())) EXPECT_EQ(id, 0u);
}

TEST(PlainModelShaderTest, PlainShadersTakeOnlySurfacesWithNoImageAndNoSectionCut) {
  render::ClipPlanes one_cut{};
  // A plane of four zeros counts as no cut. Only slot 3 is set here, so a check that stopped at
  // the first empty plane would miss this one.
  one_cut[3] = {0.0f, 0.0f, 1.0f, -2.0f};
  struct Case {
    const char* name;
    bool textured;
    bool shadow_lookup;
    render::ClipPlanes clip_planes;
    bool plain;
    bool sunlit_plain;
  };
  // A shadow lookup alone rules out the plain shader but not the sunlit plain one, whose check
  // does not even take that flag. An image or a cut rules out both.
  const Case cases[] = {
      {"plain colour", false, false, {}, true, true},
      {"image", true, false, {}, false, false},
      {"shadow lookup", false, true, {}, false, true},
      {"an image with a shadow lookup", true, true, {}, false, false},
      {"a section cut in the last slot", false, false, one_cut, false, false},
      {"a section cut with a shadow lookup", false, true, one_cut, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render::detail::UsesPlainModelShader(c.textured, c.shadow_lookup, c.clip_planes), c.plain) << c.name;
    EXPECT_EQ(render::detail::UsesSunlitPlainModelShader(c.textured, c.clip_planes), c.sunlit_plain) << c.name;
  }
}

// Needs that no device is running, hence TEST instead of TEST_F with the fixture. The model shader
// is the object reported as failing, and the ids show that the failed call leaves none behind.
TEST(RendererWithoutDevice, InitializeFailsAtTheModelShaderAndLeavesNothing) {
  Renderer renderer;
  const auto result = renderer.Initialize(4);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, 2);
  EXPECT_EQ(result.error().message, "failed to create the model shader");
  EXPECT_FALSE(renderer.State().initialized);
  for (uint32_t id : HeldIds(renderer.State())) EXPECT_EQ(id, 0u);
  renderer.Shutdown();  // harmless on a renderer whose Initialize failed
}

}  // namespace
