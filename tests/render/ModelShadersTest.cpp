// Vertex layouts of the model programs and the values written into their uniform blocks.
#include <gtest/gtest.h>

#include "render/ModelUniforms.h"
#include "render/SurfaceVertex.h"

namespace {

using render::Vec4;

// Consecutive elements differ by 1, so a transposed or shifted copy compares unequal. Starting
// from 1, the first elements are 1, 2, 3 and so on. Small whole numbers are exact in float, which
// lets the tests compare matrices with EXPECT_EQ.
render::Matrix4 UniformTestMatrix(float first) {
  render::Matrix4 m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = first + static_cast<float>(i);
  return m;
}

// Leaves the sun flag at its default. The tests below count on that for the 0 in the fourth
// component of the light direction, and set the flag themselves where they need it.
render::FrameLight UniformTestHeadlight() {
  return {.direction = {0.0f, -0.6f, 0.8f},
          .color = {2.4f, 2.4f, 2.4f},
          .sky_zenith = {0.62f, 0.63f, 0.65f},
          .sky_horizon = {0.52f, 0.53f, 0.55f},
          .ground = {0.14f, 0.14f, 0.14f}};
}

TEST(ModelShadersTest, LayoutsReadTheSurfaceVertexAtItsLocations) {
  struct Attribute {
    int location;
    int offset;
    gfx::VertexFormat format;
  };
  struct Case {
    const char* name;
    void (*add)(gfx::PipelineDesc&);
    std::vector<Attribute> attributes;
  };
  // Offsets are in bytes and follow from the formats: three floats take 12, four take 16 and the
  // unsigned integer 4, so location 3 starts at 24 + 16 = 40 and location 4 at 44, ending at the
  // stride of 56. The shadow program steps through the same vertices, so it keeps that stride and
  // takes its second input from byte 44, though at location 1.
  const Case cases[] = {
      {"surface",
       render::AddSurfaceVertexLayout,
       {{0, 0, gfx::VertexFormat::kFloat3},
        {1, 12, gfx::VertexFormat::kFloat3},
        {2, 24, gfx::VertexFormat::kFloat4},
        {3, 40, gfx::VertexFormat::kUInt},
        {4, 44, gfx::VertexFormat::kFloat3}}},
      {"shadow",
       render::AddShadowVertexLayout,
       {{0, 0, gfx::VertexFormat::kFloat3}, {1, 44, gfx::VertexFormat::kFloat3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new description for each case, so that the check for an unused location can't see
    // attributes written by the case before.
    gfx::PipelineDesc desc;
    c.add(desc);
    EXPECT_EQ(desc.layout.buffers[0].stride, 56);
    EXPECT_EQ(desc.layout.buffers[0].step, gfx::VertexStep::kPerVertex);
    for (const Attribute& expected : c.attributes) {
      SCOPED_TRACE(expected.location);
      const gfx::VertexAttribute& attribute = desc.layout.attributes[static_cast<size_t>(expected.location)];
      EXPECT_EQ(attribute.buffer_slot, 0);
      EXPECT_EQ(attribute.offset, expected.offset);
      EXPECT_EQ(attribute.format, expected.format);
    }
    // Nothing beyond the vertex's own locations is read from slot 0.
    EXPECT_EQ(desc.layout.attributes[c.attributes.size()].format, gfx::VertexFormat::kInvalid);
  }
}

TEST(ModelShadersTest, VertexBlocksFollowTheDraw) {
  struct Case {
    const char* name;
    render::SurfaceDraw draw;
    Vec4 options;
    Vec4 reveal_params;
    Vec4 texture_scale;
  };
  // Hiding turns the second option from 1 to 2, and the fourth carries the context fade. The first
  // reveal parameter is the pixel scale; the second is zero except for the x-ray draw. Texture
  // scale is the reciprocal of the instance texture's size: 4 by 0.5 gives 0.25 and 2, and without
  // a size it stays 1 by 1.
  const Case cases[] = {
      {"lit", {}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}},
      {"hidden outside the context",
       {.hidden = true, .context_fade = 0.65f},
       {0, 2, 0, 0.65f},
       {1, 0, 0, 0},
       {1, 1, 0, 0}},
      {"x-ray at pixel scale 2", {.pixel_scale = 2, .xray = true}, {0, 1, 0, 0}, {2, 0.5f, 0, 0}, {1, 1, 0, 0}},
      {"instance material's texture",
       {.instance_texture_size = model::TextureSize{4, 0.5}},
       {0, 1, 0, 0},
       {1, 0, 0, 0},
       {0.25f, 2, 0, 0}},
  };
  const render::FrameLight light = UniformTestHeadlight();
  // Taken by value because the loop body fills in the matrix and a clip plane that all cases
  // share.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.draw.view_projection = UniformTestMatrix(1);
    // Plane 1 rather than plane 0, so the comparison also notices planes that change their
    // position in the array.
    c.draw.clip_planes[1] = {0, 0, 1, -0.5f};
    const render::ModelVsParams model = render::MakeModelVsParams(c.draw, light);
    EXPECT_EQ(model.view_projection, UniformTestMatrix(1));
    EXPECT_EQ(model.options, c.options);
    EXPECT_EQ(model.reveal_params, c.reveal_params);
    EXPECT_EQ(model.light_direction, (Vec4{0.0f, -0.6f, 0.8f, 0.0f}));
    EXPECT_EQ(model.texture_scale, c.texture_scale);
    EXPECT_EQ(model.clip_planes, c.draw.clip_planes);

    const render::PbrVsParams pbr = render::MakePbrVsParams(c.draw, light);
    EXPECT_EQ(pbr.view_projection, UniformTestMatrix(1));
    EXPECT_EQ(pbr.options, c.options);
    EXPECT_EQ(pbr.reveal_params, c.reveal_params);
    EXPECT_EQ(pbr.texture_scale, c.texture_scale);
    EXPECT_EQ(pbr.clip_planes, c.draw.clip_planes);
  }
}

TEST(ModelShadersTest, ShadowValuesOnlyWhileTheMapApplies) {
  // The map size is a power of two, so its reciprocal is exact in float and can be compared with
  // EXPECT_EQ.
  const render::ShadowLookup lookup{.texture_matrix = UniformTestMatrix(10), .normal_offset = 0.03f, .map_size = 2048};
  struct Case {
    const char* name;
    std::optional<render::ShadowLookup> shadow;
    bool sun;
    render::Matrix4 matrix;
    Vec4 params;
  };
  // The parameters read: map applies, normal offset, one over the map size, sun. The middle case
  // keeps the two flags apart: the light is already the sun, but without a lookup the matrix and
  // the first three values stay zero.
  const Case cases[] = {
      {"headlight", std::nullopt, false, {}, {0, 0, 0, 0}},
      {"sun before its map matches", std::nullopt, true, {}, {0, 0, 0, 1}},
      {"sun with its map", lookup, true, UniformTestMatrix(10), {1, 0.03f, 1.0f / 2048, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::FrameLight light = UniformTestHeadlight();
    light.sun = c.sun;
    const render::SurfaceDraw draw{.shadow = c.shadow};
    const render::ModelVsParams model = render::MakeModelVsParams(draw, light);
    EXPECT_EQ(model.shadow_matrix, c.matrix);
    EXPECT_EQ(model.shadow_params, c.params);
    const render::PbrVsParams pbr = render::MakePbrVsParams(draw, light);
    EXPECT_EQ(pbr.shadow_matrix, c.matrix);
    EXPECT_EQ(pbr.shadow_params, c.params);
  }
}

TEST(ModelShadersTest, PbrFragmentBlockCarriesTheLightAndTheMaterial) {
  // The three channels of each colour differ here, unlike those of the headlight's light and
  // ground, so a swapped channel shows up.
  render::FrameLight light{.direction = {0.0f, 0.6f, 0.8f},
                           .color = {3.2f, 3.0f, 2.8f},
                           .sky_zenith = {0.2f, 0.36f, 0.7f},
                           .sky_horizon = {0.62f, 0.72f, 0.82f},
                           .ground = {0.2f, 0.19f, 0.18f},
                           .sun = true};
  // The fourth component of the light direction is the sun flag. The map switches become 1 or 0 in
  // their given order, and the two finish values fill the first two components.
  const render::PbrFsParams with_maps = render::MakePbrFsParams(
      {1, 2, 3}, light, {.finish = std::array<float, 2>{0.9f, 0.2f}, .maps = {true, false, true, false}});
  EXPECT_EQ(with_maps.eye, (Vec4{1, 2, 3, 1}));
  EXPECT_EQ(with_maps.light_direction, (Vec4{0.0f, 0.6f, 0.8f, 1}));
  EXPECT_EQ(with_maps.light_color, (Vec4{3.2f, 3.0f, 2.8f, 1}));
  EXPECT_EQ(with_maps.finish, (Vec4{0.9f, 0.2f, 0, 0}));
  EXPECT_EQ(with_maps.maps, (Vec4{1, 0, 1, 0}));
  EXPECT_EQ(with_maps.sky_zenith, (Vec4{0.2f, 0.36f, 0.7f, 1}));
  EXPECT_EQ(with_maps.sky_horizon, (Vec4{0.62f, 0.72f, 0.82f, 1}));
  EXPECT_EQ(with_maps.ground, (Vec4{0.2f, 0.19f, 0.18f, 1}));
  EXPECT_EQ(with_maps.tone, (Vec4{1, 0, 0, 0}));

  // Without a material the surface is a plain dielectric; the headlight leaves the sun flag clear.
  light.sun = false;
  // Apart from the flag the light is unchanged, so the zero checked below must come from the flag
  // and not from the direction.
  const render::PbrFsParams plain = render::MakePbrFsParams({0, 0, 0}, light, {});
  EXPECT_EQ(plain.finish, (Vec4{0, 0.7f, 0, 0}));
  EXPECT_EQ(plain.maps, (Vec4{0, 0, 0, 0}));
  EXPECT_EQ(plain.light_direction[3], 0);
}

TEST(ModelShadersTest, ShadowBlockScalesCutoutsToTheirTexture) {
  struct Case {
    const char* name;
    bool cutout;
    std::optional<model::TextureSize> instance_texture_size;
    Vec4 texture_scale;
  };
  // The third component is the cutout flag, and the texture size counts only when it is set: 2 by
  // 8 gives 0.5 and 0.125 for a cutout, but stays 1 by 1 without one. A cutout without an instance
  // size keeps 1 by 1 as well.
  const Case cases[] = {
      {"no cutout", false, std::nullopt, {1, 1, 0, 0}},
      {"no cutout on an instance material", false, model::TextureSize{2, 8}, {1, 1, 0, 0}},
      {"cutout of the range's own material", true, std::nullopt, {1, 1, 1, 0}},
      {"cutout of the instance's material", true, model::TextureSize{2, 8}, {0.5f, 0.125f, 1, 0}},
  };
  render::ClipPlanes planes{};
  planes[0] = {1, 0, 0, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const render::ShadowVsParams params =
        render::MakeShadowVsParams(UniformTestMatrix(3), planes, c.cutout, c.instance_texture_size);
    EXPECT_EQ(params.light_view_projection, UniformTestMatrix(3));
    EXPECT_EQ(params.clip_planes, planes);
    EXPECT_EQ(params.texture_scale, c.texture_scale);
  }
}

}  // namespace
