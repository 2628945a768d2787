// The sun's shadow map end to end: a floating box darkens the ground beside it while shadows are on.
#include <cmath>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "SolidShapes.h"
#include "detail/RendererState.h"
#include "detail/ShadowFrameKey.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using gfx_test::Rgba;

// A 10 x 10 ground face and a 2 x 2 x 1 box floating half a unit above its middle.
model::Model ShadowScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  model::test::AddPolygonFace(builder, root, {model::test::Square(-5, -5, 10)});
  model::test::SolidShapes(builder, root).AddBox({-1, -1, 0.5}, {1, 1, 1.5});
  return end_to_end::BuildModel(builder);
}

class EndToEndShadowTest : public EndToEndTest {
 protected:
  // Seen from straight above with the sun 45 degrees up in the +x direction: its shadow falls toward -x, from under
  // the box to x = -2.5.
  drawing::FrameSnapshot SunFrame(const model::Model& model, bool sun) const {
    drawing::FrameSnapshot frame = Frame(model, {0, 0, 20});
    frame.sun = sun;
    frame.sun_direction = {std::sqrt(0.5), 0, std::sqrt(0.5)};
    return frame;
  }
};

TEST_F(EndToEndShadowTest, BoxShadowDarkensTheGroundOnlyWithShadowsOn) {
  const model::Model model = ShadowScene();
  Upload(model);
  // One pixel is about 0.26 units: x = 25 sees the ground at x = -1.8, x = 38 at x = 1.8, both on the middle row.
  const int row = end_to_end::kViewSize / 2;
  const std::vector<uint8_t> with_sun = Render(SunFrame(model, true));
  const Rgba shadowed = At(with_sun, 25, row);
  const Rgba lit = At(with_sun, 38, row);
  // Lit ground: 0.4 + 0.1 + 0.55 cos 45 of white; in shadow the sun term drops out.
  EXPECT_TRUE(end_to_end::Near(lit, {227, 227, 227, 255})) << lit;
  EXPECT_TRUE(end_to_end::Near(shadowed, {128, 128, 128, 255})) << shadowed;

  const std::vector<uint8_t> headlight = Render(SunFrame(model, false));
  EXPECT_EQ(At(headlight, 25, row), At(headlight, 38, row));
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
}

TEST_F(EndToEndShadowTest, PhysicallyBasedShadingReceivesTheShadowToo) {
  const model::Model model = ShadowScene();
  Upload(model);
  drawing::FrameSnapshot frame = SunFrame(model, true);
  frame.shading_mode = 1;
  const std::vector<uint8_t> pixels = Render(frame);
  const int row = end_to_end::kViewSize / 2;
  const Rgba shadowed = At(pixels, 25, row);
  const Rgba lit = At(pixels, 38, row);
  EXPECT_LT(shadowed.r + 40, lit.r) << shadowed << " against " << lit;
  EXPECT_EQ(shadowed.a, 255);
  // Every draw was accepted: the physically based blocks and maps fit the pipelines.
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
}

TEST_F(EndToEndShadowTest, ShadowMapIsCachedForItsFrameDroppedByAnUploadAndReleasedByShutdown) {
  const model::Model model = ShadowScene();
  Upload(model);
  const render::detail::RendererState& state = renderer_.State();
  drawing::FrameSnapshot frame = SunFrame(model, true);
  renderer_.RenderShadowMap(frame);
  EXPECT_EQ(state.cached_shadow_key, render::detail::MakeShadowKey(frame, false));
  EXPECT_EQ(state.shadow_map_size, 4096);
  const gfx::Image map = state.shadow_map.image;

  // A turned camera keeps the map of a scene without camera-facing instances; another sun renders it anew into the
  // same image.
  frame.camera.SetEye({3, 4, 20});
  renderer_.RenderShadowMap(frame);
  EXPECT_EQ(state.cached_shadow_key, render::detail::MakeShadowKey(frame, false));
  frame.sun_direction = {0, 0, 1};
  renderer_.RenderShadowMap(frame);
  EXPECT_EQ(state.cached_shadow_key, render::detail::MakeShadowKey(frame, false));
  EXPECT_EQ(state.shadow_map.image.id, map.id);

  Upload(model);
  EXPECT_FALSE(state.cached_shadow_key.has_value());
  renderer_.Shutdown();
  EXPECT_FALSE(gfx::IsUsable(map));
}

TEST_F(EndToEndShadowTest, NoMapIsRenderedWithoutSunOrCastersOrForAnotherRevision) {
  const model::Model model = ShadowScene();
  const model::Model empty;
  struct Case {
    const char* name;
    const model::Model& uploaded;
    bool sun;
    uint64_t revision_offset;
  };
  const std::vector<Case> cases{
      {"headlight", model, false, 0},
      {"nothing casts", empty, true, 0},
      {"another revision", model, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Upload(c.uploaded);
    drawing::FrameSnapshot frame = SunFrame(c.uploaded, c.sun);
    frame.model_revision += c.revision_offset;
    renderer_.RenderShadowMap(frame);
    EXPECT_FALSE(renderer_.State().cached_shadow_key.has_value());
  }
}

TEST_F(EndToEndShadowTest, TranslucentSquareCastsNoShadow) {
  struct Case {
    const char* name;
    float alpha;
    bool shadowed;
  };
  const std::vector<Case> cases{{"opaque", 1.0f, true}, {"translucent", 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 2 x 2 square one unit above the ground: the sun throws its shadow over x from -2 to 0.
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    model::test::AddPolygonFace(builder, root, {model::test::Square(-5, -5, 10)});
    model::test::AddPolygonFace(builder, root, {model::test::Square(-1, -1, 2, 1.0)},
                                builder.AddMaterial("glass", {0.2f, 0.4f, 0.9f, c.alpha}));
    auto model = builder.Build();
    ASSERT_TRUE(model.has_value()) << model.error().message;
    Upload(*model);
    const std::vector<uint8_t> pixels = Render(SunFrame(*model, true));
    // Column 26 sees the ground at x = -1.55, beside the square; column 38 sees lit ground.
    const int row = end_to_end::kViewSize / 2;
    EXPECT_EQ(At(pixels, 26, row).r < At(pixels, 38, row).r - 40, c.shadowed)
        << At(pixels, 26, row) << " against " << At(pixels, 38, row);
  }
}

}  // namespace
