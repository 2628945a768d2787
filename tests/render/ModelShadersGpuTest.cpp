// The model programs on a headless device: they compile and link against their declared blocks and slots, and a
// face drawn with `model_shader` through the surface and placement layouts shows the colour its inputs give.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "gfx/Device.h"
#include "render/ModelUniforms.h"
#include "render/PlacementInstance.h"
#include "render/SurfaceVertex.h"

namespace {

// Sixteen pixels hold a whole number of hidden-pattern cells at both tested scales, 4 pixels wide
// at scale 1 and 8 at scale 2. The even size also puts clip x = 0 between pixels 7 and 8, so no
// pixel centre lies on the section plane through the middle.
constexpr int kShaderTargetSize = 16;
// Clear colour of the colour target. In bytes it reads back as about {26, 51, 77, 255}, the values
// the tests compare with, so a change here must be carried into them.
constexpr std::array<float, 4> kSkyColor{0.1f, 0.2f, 0.3f, 1.0f};

// Adds nothing to its base. The messages the tests check through log_ are inherited from there.
class ModelShadersGpuTest : public gfx_test::GfxTest {};

// A depth-only pipeline over the surface vertices and their placements, as the shadow pass draws them.
gfx::Pipeline MakeShadowPipeline(gfx::Shader shader, gfx::CompareFunc compare) {
  // The pass that uses this pipeline has a depth attachment and no colour attachment, hence the
  // colour count of 0. The caller keeps ownership of the shader and destroys both it and the
  // returned pipeline.
  gfx::PipelineDesc desc{.shader = shader,
                         .index_type = gfx::IndexType::kUInt32,
                         .depth = {.compare = compare, .write_enabled = true, .format = gfx::PixelFormat::kDepth},
                         .color_count = 0,
                         .sample_count = 1};
  render::AddShadowVertexLayout(desc);
  // Placements are read from vertex buffer 1, which is where ShadowHalfOfMap binds them. The two
  // -1 arguments stand where the surface pipeline gives locations for normal axes and instance
  // colour, which a depth-only draw does without.
  render::AddPlacementInstanceLayout(desc, 1, render::kShadowPlacementLocation, -1, -1);
  return gfx::MakePipeline(desc);
}

// The physically based material of a draw: its inputs and the views of its metallic, roughness, normal and opacity
// maps (0 binds the white image).
struct ShaderTestPbrMaterial {
  render::PbrMaterialInputs inputs;
  // The index picks the slot: DrawSquare pairs entry i with the i-th of its metallic, roughness,
  // normal and opacity slots. Binding a view here goes together with setting the same entry of the
  // maps flags in the inputs, as the roughness and normal map cases do.
  std::array<gfx::View, 4> views{};
};

// The objects one model draw binds besides its geometry, and the target it draws into.
struct ModelDrawSetup {
  // Chooses the shader in Make and later the texture slots and uniform blocks in DrawSquare. It
  // has to keep describing the shader that was built, so it is set once and not changed
  // afterwards.
  bool physically_based = false;
  gfx::Shader shader;
  gfx::Pipeline pipeline;
  gfx::Image white;
  gfx::View white_view;
  gfx::Sampler surface_sampler;
  // One depth image with two views: shadow_depth_view writes it in the shadow passes, and
  // shadow_view reads it in DrawSquare.
  gfx::Image shadow_map;
  gfx::View shadow_view;
  gfx::View shadow_depth_view;
  gfx::Sampler shadow_sampler;
  gfx::Image color;
  gfx::View color_view;
  gfx::Image depth;
  gfx::View depth_view;

  // Builds all objects of a setup but puts no depth into the shadow map, so a test that passes a
  // shadow lookup first calls ClearShadowMap or ShadowHalfOfMap. One texel is enough while the
  // whole map holds a single depth; a test of shadow edges needs a larger size.
  static ModelDrawSetup Make(bool physically_based, int shadow_map_size = 1) {
    ModelDrawSetup made{.physically_based = physically_based};
    made.shader = gfx::MakeShader(physically_based ? render::PbrShaderDesc() : render::ModelShaderDesc());
    // Depth runs in reverse here: the test is greater-or-equal and DrawSquare clears to 0, so the
    // square at 0.5 passes. Culling is off because a mirrored placement turns the square's back to
    // the viewer and it must still be drawn. No blending is set up, so the target keeps the alpha
    // the fragment wrote.
    gfx::PipelineDesc pipeline{.shader = made.shader,
                               .index_type = gfx::IndexType::kUInt32,
                               .cull_mode = gfx::CullMode::kNone,
                               .depth = {.compare = gfx::CompareFunc::kGreaterEqual,
                                         .write_enabled = true,
                                         .format = gfx::PixelFormat::kDepth},
                               .color = {.format = gfx::PixelFormat::kRgba8},
                               .sample_count = 1,
                               .label = "test-model-surface"};
    render::AddSurfaceVertexLayout(pipeline);
    render::AddPlacementInstanceLayout(pipeline, 1, render::kSurfacePlacementLocation,
                                       render::kSurfaceNormalAxesLocation, render::kSurfaceInstanceColorLocation);
    made.pipeline = gfx::MakePipeline(pipeline);
    // White leaves a colour it multiplies unchanged, so a surface without an image of its own
    // shows its plain colour.
    const std::vector<uint8_t> white_texel{255, 255, 255, 255};
    made.white = gfx::MakeImage({.width = 1, .height = 1, .levels = {gfx_test::Bytes(white_texel)}});
    made.white_view = gfx::MakeView({.image = made.white});
    made.surface_sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear, .mag_filter = gfx::Filter::kLinear});
    made.shadow_map = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                      .width = shadow_map_size,
                                      .height = shadow_map_size,
                                      .format = gfx::PixelFormat::kDepth});
    made.shadow_view = gfx::MakeView({.image = made.shadow_map});
    made.shadow_depth_view = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = made.shadow_map});
    // A comparison sampler yields lit where the looked-up depth is at most the stored one: 0.5
    // against a stored 1 is lit, against a stored 0 it is shadowed. Linear filtering blends the
    // results of neighbouring comparisons, not the depths, and this gives the fractional weights
    // in the shadow edge test.
    made.shadow_sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear,
                                            .mag_filter = gfx::Filter::kLinear,
                                            .wrap_u = gfx::Wrap::kClampToEdge,
                                            .wrap_v = gfx::Wrap::kClampToEdge,
                                            .compare = gfx::CompareFunc::kLessEqual});
    made.color = gfx::MakeImage(
        {.usage = gfx::ImageUsage::kColorAttachment, .width = kShaderTargetSize, .height = kShaderTargetSize});
    made.color_view = gfx::MakeView({.kind = gfx::ViewKind::kColorAttachment, .image = made.color});
    made.depth = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                 .width = kShaderTargetSize,
                                 .height = kShaderTargetSize,
                                 .format = gfx::PixelFormat::kDepth});
    made.depth_view = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = made.depth});
    return made;
  }

  // Called by hand at the end of a test, once per setup, because the struct holds plain handles
  // and has no destructor. The pipeline goes before its shader and the views before their images,
  // so nothing is destroyed while another object still refers to it.
  void Release() const {
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    for (gfx::View view : {white_view, shadow_view, shadow_depth_view, color_view, depth_view}) gfx::Destroy(view);
    for (gfx::Image image : {white, shadow_map, color, depth}) gfx::Destroy(image);
    gfx::Destroy(surface_sampler);
    gfx::Destroy(shadow_sampler);
  }

  // Fills the whole shadow map with one depth.
  void ClearShadowMap(float depth) const {
    gfx::PassDesc pass;
    // The pass draws nothing; its load action does the filling. The result has to be stored
    // because a later pass samples it.
    pass.action.depth = {.load = gfx::LoadAction::kClear, .store = gfx::StoreAction::kStore, .clear_value = depth};
    pass.attachments.depth_stencil = shadow_depth_view;
    gfx::BeginPass(pass);
    gfx::EndPass();
  }

  // Clears the whole shadow map to depth 1, then writes depth 0 over its left half (texture u below 0.5) or its
  // bottom half (v below 0.5), through the plain shadow program.
  void ShadowHalfOfMap(bool left) const {
    gfx::Shader shader = gfx::MakeShader(render::PlainShadowShaderDesc());
    // With a comparison that always passes, the square's depth replaces the cleared value whatever
    // that value is.
    gfx::Pipeline pipeline = MakeShadowPipeline(shader, gfx::CompareFunc::kAlways);
    std::vector<render::SurfaceVertex> vertices(4);
    // Clip coordinates from -1 to 1 map to texture coordinates from 0 to 1, so stopping at 0
    // covers exactly half. For the left half x ends at 0 and y at 1; for the bottom half it is the
    // other way round. On an 8 x 8 map that shadows columns 0 to 3 or rows 0 to 3.
    const float xs[] = {-1, left ? 0.0f : 1.0f, left ? 0.0f : 1.0f, -1};
    const float ys[] = {-1, -1, left ? 1.0f : 0.0f, left ? 1.0f : 0.0f};
    for (size_t i = 0; i < 4; ++i) vertices[i].position = {xs[i], ys[i], 0.0f};
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    const render::PlacementInstance instance = render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
    gfx::Bindings bindings;
    bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = gfx_test::Bytes(vertices)});
    bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = gfx_test::Bytes(instance)});
    bindings.index_buffer = gfx::MakeBuffer({.usage = gfx::BufferUsage::kIndex, .data = gfx_test::Bytes(indices)});
    bindings.textures[render::kCutoutMapSlot] = white_view;
    bindings.samplers[render::kCutoutSamplerSlot] = surface_sampler;
    gfx::PassDesc pass;
    // Clearing on each call removes the half an earlier call wrote, so one setup can serve cases
    // that shadow different halves.
    pass.action.depth = {.load = gfx::LoadAction::kClear, .store = gfx::StoreAction::kStore, .clear_value = 1.0f};
    pass.attachments.depth_stencil = shadow_depth_view;
    gfx::BeginPass(pass);
    gfx::ApplyPipeline(pipeline);
    gfx::ApplyBindings(bindings);
    const render::ShadowVsParams params = render::MakeShadowVsParams(render::kIdentityMatrix, {}, false, std::nullopt);
    gfx::ApplyUniforms(render::kVsParamsSlot, gfx_test::Bytes(params));
    gfx::Draw(0, static_cast<int>(indices.size()), 1);
    gfx::EndPass();
    // Only the objects made in this call are destroyed. The white view, the sampler and the map
    // belong to the setup and are used again.
    for (gfx::Buffer buffer : {bindings.vertex_buffers[0], bindings.vertex_buffers[1], bindings.index_buffer}) {
      gfx::Destroy(buffer);
    }
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
  }

  // Draws the square from -extent to extent (clip space, depth 0.5, facing +z) with one placement and reads back.
  std::vector<uint8_t> DrawSquare(float extent, const render::SurfaceVertex& corner,
                                  const render::PlacementInstance& instance, const render::SurfaceDraw& draw,
                                  const render::FrameLight& light, const ShaderTestPbrMaterial& material = {}) const {
    // Each vertex is a copy of the given corner, so normal, colour and texture coordinates are
    // constant over the face and only the position differs. Any position set in the corner is
    // overwritten. An extent of 0.5 covers pixels 4 to 11 in each direction, an extent of 1 the
    // whole target.
    std::vector<render::SurfaceVertex> vertices(4, corner);
    const float xs[] = {-extent, extent, extent, -extent};
    const float ys[] = {-extent, -extent, extent, extent};
    for (size_t i = 0; i < 4; ++i) vertices[i].position = {xs[i], ys[i], 0.5f};
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    gfx::Bindings bindings;
    bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = gfx_test::Bytes(vertices)});
    bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = gfx_test::Bytes(instance)});
    bindings.index_buffer = gfx::MakeBuffer({.usage = gfx::BufferUsage::kIndex, .data = gfx_test::Bytes(indices)});
    bindings.textures[render::kSurfaceImageSlot] = white_view;
    bindings.samplers[render::kSurfaceSamplerSlot] = surface_sampler;
    bindings.textures[render::kShadowMapSlot] = shadow_view;
    bindings.samplers[render::kShadowSamplerSlot] = shadow_sampler;
    // The four additional maps are bound only for the physically based program. A view left at its
    // default has id 0 and is replaced by the white one, so each of these slots has a texture even
    // when the material uses no maps.
    if (physically_based) {
      const int slots[] = {render::kMetallicMapSlot, render::kRoughnessMapSlot, render::kNormalMapSlot,
                           render::kOpacityMapSlot};
      for (size_t map = 0; map < 4; ++map) {
        gfx::View view = material.views[map];
        bindings.textures[static_cast<size_t>(slots[map])] = view.id != 0 ? view : white_view;
      }
    }

    gfx::PassDesc pass;
    pass.action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = kSkyColor};
    // Must be the far end for the greater-or-equal test. Clearing to 1 would reject the square at
    // depth 0.5.
    pass.action.depth = {.load = gfx::LoadAction::kClear, .clear_value = 0.0f};
    pass.attachments.colors[0] = color_view;
    pass.attachments.depth_stencil = depth_view;
    gfx::BeginPass(pass);
    gfx::ApplyPipeline(pipeline);
    gfx::ApplyBindings(bindings);
    // The uniform blocks have to match the shader of the pipeline applied above. The physically
    // based program takes a vertex and a fragment block, the plain one only a vertex block.
    if (physically_based) {
      const render::PbrVsParams vertex_params = render::MakePbrVsParams(draw, light);
      gfx::ApplyUniforms(render::kVsParamsSlot, gfx_test::Bytes(vertex_params));
      const render::PbrFsParams fragment_params = render::MakePbrFsParams({0, 0, 5}, light, material.inputs);
      gfx::ApplyUniforms(render::kPbrFsParamsSlot, gfx_test::Bytes(fragment_params));
    } else {
      const render::ModelVsParams vertex_params = render::MakeModelVsParams(draw, light);
      gfx::ApplyUniforms(render::kVsParamsSlot, gfx_test::Bytes(vertex_params));
    }
    gfx::Draw(0, static_cast<int>(indices.size()), 1);
    gfx::EndPass();
    for (gfx::Buffer buffer : {bindings.vertex_buffers[0], bindings.vertex_buffers[1], bindings.index_buffer}) {
      gfx::Destroy(buffer);
    }
    // Reading back comes after the pass has ended, when the target is complete.
    auto pixels = gfx::ReadPixels(color);
    // The streamed error is evaluated only when the expectation fails, so error() is not reached
    // on a result that holds pixels. After a failure the caller gets an empty vector and has to
    // check for it before looking up a pixel.
    EXPECT_TRUE(pixels.has_value()) << pixels.error();
    return pixels.value_or(std::vector<uint8_t>{});
  }
};

// Rows are stored from the top, four bytes per pixel: pixel (8, 8) starts at byte (8 * 16 + 8) * 4
// = 544. There is no range check, so x and y must lie in 0 to 15 and the read-back must not be
// empty. The channels are returned as int so that differences can be negative.
std::array<int, 4> ShaderTestPixel(const std::vector<uint8_t>& pixels, int x, int y_from_top) {
  const size_t at = (static_cast<size_t>(y_from_top) * kShaderTargetSize + static_cast<size_t>(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// Allows a difference of one in each channel, alpha included, because a value such as 0.5 * 255 =
// 127.5 may be stored as 127 or 128.
bool ShaderTestNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected) {
  for (size_t i = 0; i < 4; ++i) {
    if (std::abs(actual[i] - expected[i]) > 1) return false;
  }
  return true;
}

// The direction points from the face toward the light: (0, 0, 1) lights a face with normal +z
// fully. ExpectSunlitCentre turns the result into a sun by setting its flag; the other tests use
// it as it is.
render::FrameLight ShaderTestLightAlong(std::array<float, 3> direction) {
  return {.direction = direction, .color = {2.4f, 2.4f, 2.4f}};
}

// Draws an unpainted upward square in sunlight along `toward`, looking its shadow up through `shadow`, and checks the
// grey at its centre.
void ExpectSunlitCentre(const ModelDrawSetup& setup, std::array<float, 3> toward,
                        const std::optional<render::ShadowLookup>& shadow, int grey) {
  // Without paint or an instance colour the face is white, so the grey that is read back is the
  // light share itself times 255.
  const render::SurfaceVertex unpainted{.normal = {0, 0, 1}};
  const render::PlacementInstance instance = render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
  render::FrameLight light = ShaderTestLightAlong(toward);
  // Sunlight has a different base share from the headlight: 0.5 on this upward face instead of
  // 0.28.
  light.sun = true;
  const render::SurfaceDraw draw{.view_projection = render::kIdentityMatrix, .shadow = shadow};
  const std::vector<uint8_t> pixels = setup.DrawSquare(0.5f, unpainted, instance, draw, light);
  // A fatal assertion in a helper leaves only the helper. The calling test goes on with its next
  // case and still reaches its Release.
  ASSERT_FALSE(pixels.empty());
  const std::array<int, 4> centre = ShaderTestPixel(pixels, kShaderTargetSize / 2, kShaderTargetSize / 2);
  EXPECT_TRUE(ShaderTestNear(centre, {grey, grey, grey, 255}))
      << centre[0] << ", " << centre[1] << ", " << centre[2] << ", " << centre[3];
}

TEST_F(ModelShadersGpuTest, ProgramsCompileAndLinkAgainstTheirDescriptions) {
  struct Case {
    const char* name;
    gfx::ShaderDesc desc;
  };
  const Case cases[] = {{"model", render::ModelShaderDesc()},
                        {"plain model", render::PlainModelShaderDesc()},
                        {"sunlit plain model", render::SunlitPlainModelShaderDesc()},
                        {"pbr", render::PbrShaderDesc()},
                        {"shadow", render::ShadowShaderDesc()},
                        {"plain shadow", render::PlainShadowShaderDesc()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case so that a message is reported under the program that caused it.
    log_.clear();
    gfx::Shader shader = gfx::MakeShader(c.desc);
    EXPECT_EQ(gfx::QueryState(shader), gfx::ResourceState::kValid);
    // A shader can be valid and still have produced messages, so both are checked.
    EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
    gfx::Destroy(shader);
  }
}

TEST_F(ModelShadersGpuTest, ShadowPipelinesReadTheSurfaceVerticesDepthOnly) {
  for (const gfx::ShaderDesc& shader_desc : {render::ShadowShaderDesc(), render::PlainShadowShaderDesc()}) {
    SCOPED_TRACE(shader_desc.label);
    log_.clear();
    gfx::Shader shader = gfx::MakeShader(shader_desc);
    // Only creation is tested and nothing is drawn, so no buffers, textures or target are needed.
    gfx::Pipeline pipeline = MakeShadowPipeline(shader, gfx::CompareFunc::kLessEqual);
    EXPECT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kValid);
    EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
  }
}

TEST_F(ModelShadersGpuTest, FaceShowsItsColourAtItsCentreAndTheSkyAround) {
  // The appearance mask makes the vertex colour win over an instance colour. The unpainted vertex
  // lacks it and takes the instance colour, or white when there is none.
  const render::SurfaceVertex painted{
      .normal = {0, 0, 1}, .color = {0.8f, 0.2f, 0.1f, 1.0f}, .appearance_mask = render::kAppearanceOwnMaterial};
  const render::SurfaceVertex unpainted{.normal = {0, 0, 1}};
  const std::array<float, 4> green{0.0f, 0.6f, 0.0f, 1.0f};
  struct Case {
    const char* name;
    render::SurfaceVertex corner;
    std::optional<std::array<float, 4>> instance_color;
    render::SurfaceDraw draw;
    std::array<float, 3> light;
    std::array<int, 4> centre;
    // Kept last so that rows which leave it out get the default placement; only the mirrored case
    // sets it.
    cgmath::Affine3<double> placement;
  };
  // Expected bytes are the colour times the light share times 255: 0.8 gives 204, 0.6 gives 153,
  // and the ambient share 0.28 gives 71. The faded row fits a mix of 0.35 of the colour and 0.65
  // of a grey of 204: for green, 0.35 * 51 + 0.65 * 204 = 150.45.
  const Case cases[] = {
      {"material colour", painted, std::nullopt, {}, {0, 0, 1}, {204, 51, 26, 255}},
      {"material colour over an instance colour", painted, green, {}, {0, 0, 1}, {204, 51, 26, 255}},
      {"instance colour on an unpainted face", unpainted, green, {}, {0, 0, 1}, {0, 153, 0, 255}},
      {"unpainted face without instance colour", unpainted, std::nullopt, {}, {0, 0, 1}, {255, 255, 255, 255}},
      // Light along the face: only the headlight's ambient share of 0.28 remains.
      {"lit from the side", unpainted, std::nullopt, {}, {1, 0, 0}, {71, 71, 71, 255}},
      {"x-ray halves alpha", painted, std::nullopt, {.xray = true}, {0, 0, 1}, {204, 51, 26, 128}},
      {"faded toward grey outside the context",
       painted,
       std::nullopt,
       {.context_fade = 0.65f},
       {0, 0, 1},
       {204, 150, 141, 255}},
      // Mirrored, the square turns its back to the viewer and the normal turns with it: light in front of the face
      // leaves only the ambient share.
      {"back side",
       unpainted,
       std::nullopt,
       {},
       {0, 0, 1},
       {71, 71, 71, 255},
       cgmath::Affine3<double>::Scaling(-1, 1, 1)},
  };
  const ModelDrawSetup setup = ModelDrawSetup::Make(false);
  ASSERT_EQ(gfx::QueryState(setup.pipeline), gfx::ResourceState::kValid);
  // Taken by copy because the table is const and the view projection is filled in below.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.draw.view_projection = render::kIdentityMatrix;
    const std::vector<uint8_t> pixels =
        setup.DrawSquare(0.5f, c.corner, render::MakePlacementInstance(c.placement, c.instance_color), c.draw,
                         ShaderTestLightAlong(c.light));
    ASSERT_FALSE(pixels.empty());
    const std::array<int, 4> centre = ShaderTestPixel(pixels, kShaderTargetSize / 2, kShaderTargetSize / 2);
    EXPECT_TRUE(ShaderTestNear(centre, c.centre))
        << centre[0] << ", " << centre[1] << ", " << centre[2] << ", " << centre[3];
    // Pixel (1, 1) lies outside the covered pixels 4 to 11, so it must still hold the clear
    // colour. This catches a square drawn too large or in the wrong place.
    EXPECT_TRUE(ShaderTestNear(ShaderTestPixel(pixels, 1, 1), {26, 51, 77, 255}));
  }
  // The log is not emptied in this test, so the check also covers the creation of the setup.
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
  setup.Release();
}

TEST_F(ModelShadersGpuTest, SectionPlanesAndHiddenPatternDiscardFragments) {
  // White paint gives a red byte of 255 where the face is drawn, against 26 in the sky, so one
  // channel is enough to tell them apart.
  const render::SurfaceVertex painted{
      .normal = {0, 0, 1}, .color = {1.0f, 1.0f, 1.0f, 1.0f}, .appearance_mask = render::kAppearanceOwnMaterial};
  const render::PlacementInstance instance = render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
  // Whether pixel (x, y) keeps the face; y counts from the bottom of the target, where fragment coordinates start.
  using Kept = bool (*)(int x, int y);
  // The rules are plain function pointers, so the lambdas in the table cannot capture; they read
  // only the constexpr target size.
  struct Case {
    const char* name;
    render::SurfaceDraw draw;
    Kept kept;
  };
  render::SurfaceDraw clipped;
  // A point is kept while the plane's value is not negative. Pixel 7 has its centre at x =
  // -0.0625, which gives 0.0625 and stays; pixel 8 at 0.0625 gives -0.0625 and is discarded.
  clipped.clip_planes[2] = {-1, 0, 0, 0};  // keeps x <= 0: the left half
  // The hidden pattern keeps the first 2 x 2 pixels of each 4 x 4 cell, and the pixel scale
  // enlarges both. At scale 2, pixel 3 falls in step 3 / 2 = 1 and is kept, while pixel 4 falls in
  // step 2 and is not.
  const Case cases[] = {
      {"whole face", {}, [](int, int) { return true; }},
      {"left of a section plane", clipped, [](int x, int) { return x < kShaderTargetSize / 2; }},
      {"hidden at pixel scale 1", {.hidden = true}, [](int x, int y) { return x % 4 < 2 && y % 4 < 2; }},
      {"hidden at pixel scale 2",
       {.hidden = true, .pixel_scale = 2},
       [](int x, int y) { return (x / 2) % 4 < 2 && (y / 2) % 4 < 2; }},
  };
  const ModelDrawSetup setup = ModelDrawSetup::Make(false);
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.draw.view_projection = render::kIdentityMatrix;
    // The full extent covers every pixel, so a missing one can only have been discarded.
    const std::vector<uint8_t> pixels =
        setup.DrawSquare(1.0f, painted, instance, c.draw, ShaderTestLightAlong({0, 0, 1}));
    ASSERT_FALSE(pixels.empty());
    for (int row = 0; row < kShaderTargetSize; ++row) {
      for (int x = 0; x < kShaderTargetSize; ++x) {
        const bool drawn = ShaderTestPixel(pixels, x, row)[0] == 255;
        // The read-back counts rows from the top and the rule from the bottom, so row 15 is y = 0.
        // The assertion ends the test at the first wrong pixel instead of reporting up to 256 of
        // them.
        ASSERT_EQ(drawn, c.kept(x, kShaderTargetSize - 1 - row)) << "pixel " << x << ", row " << row;
      }
    }
  }
  setup.Release();
}

// Sun lighting: 0.5 from the sky share of an upward face, plus 0.55 where the sun reaches it. The shadow map is
// cleared to depth 0, so every lookup inside it finds the face shadowed.
TEST_F(ModelShadersGpuTest, SunLightsWhatTheShadowMapDoesNotCover) {
  // Every world point lands at (u, v, depth); the normal offset moves nothing since the matrix ignores position.
  const auto constant_lookup = [](float u, float v, float depth) {
    // The matrix is stored by columns, so its last four numbers are the translation. With the
    // other columns zero, any position gives (u, v, depth, 1).
    return render::ShadowLookup{
        .texture_matrix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u, v, depth, 1}, .normal_offset = 0.1f, .map_size = 1};
  };
  struct Case {
    const char* name;
    std::optional<render::ShadowLookup> shadow;
    std::array<float, 3> light;
    int centre;
  };
  // Full sun adds up to 0.5 + 0.55 = 1.05, which is cut off at 255; the sky share alone gives
  // 127.5, expected as 128. The sampler clamps to the edge and would find the stored 0 outside the
  // map too, so the 255 in those rows shows that the program treats such points as lit before
  // using the map. A coordinate or depth of exactly 1 already counts as outside.
  const Case cases[] = {
      {"no shadow map", std::nullopt, {0, 0, 1}, 255},
      {"inside the shadow", constant_lookup(0.5f, 0.5f, 0.5f), {0, 0, 1}, 128},
      {"left of the map", constant_lookup(-0.2f, 0.5f, 0.5f), {0, 0, 1}, 255},
      {"above the map", constant_lookup(0.5f, 1.0f, 0.5f), {0, 0, 1}, 255},
      {"beyond the map's depth", constant_lookup(0.5f, 0.5f, 1.0f), {0, 0, 1}, 255},
      // The sun along the face lights it with the sky share alone, shadowed or not.
      {"sun along the face", constant_lookup(0.5f, 0.5f, 0.5f), {1, 0, 0}, 128},
  };
  const ModelDrawSetup setup = ModelDrawSetup::Make(false);
  // Once is enough for all cases, since DrawSquare only reads the map.
  setup.ClearShadowMap(0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSunlitCentre(setup, c.light, c.shadow, c.centre);
  }
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
  setup.Release();
}

// Across the edge of a shadow the sun's share follows the 3 x 3 grid of bilinear lookups one texel apart: on an 8 x 8
// map with half its texels in shadow, a lookup at texel coordinate t (u * 8 - 0.5) weighs the texels from floor(t) - 1
// to floor(t) + 2 by (1 - f, 1, 1, f) along that axis, f = t - floor(t), and the lit share of that weight over 3 is the
// sun. The pixel is 255 * (0.5 + 0.55 * sun).
TEST_F(ModelShadersGpuTest, SunFadesAcrossTheEdgeOfAShadowByTheFilterWeights) {
  // Used for both the image and the lookup's map size. The two must agree, because the lookups are
  // spaced one texel apart by that size.
  constexpr int kMapSize = 8;
  const auto lookup_at = [](float u, float v) {
    return render::ShadowLookup{.texture_matrix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u, v, 0.5f, 1},
                                .normal_offset = 0.0f,
                                .map_size = kMapSize};
  };
  // The inverse of t = u * 8 - 0.5: texel(3.25) is 3.75 / 8 = 0.46875, which is texel coordinate
  // 3.25 again.
  const auto texel = [](float t) { return (t + 0.5f) / kMapSize; };
  struct Case {
    const char* name;
    bool left_half_shadowed;  // else the bottom half
    float u;
    float v;
    int centre;
  };
  // For the first row the pixel is 255 * (0.5 + 0.55 * 1.25 / 3) = 185.9. At t = 1.5 the filter
  // reads texels 0 to 3, all shadowed, and at 5.5 texels 4 to 7, all lit, so neither reaches past
  // the map's border. The other coordinate stays at 0.5 because the shadowed half is uniform along
  // that axis.
  const Case cases[] = {
      // t = 3.25: texels 2, 3 shadowed, 4 (weight 1) and 5 (0.25) lit; sun 1.25 / 3.
      {"a quarter past the last shadowed column", true, texel(3.25f), 0.5f, 186},
      // t = 3.75: texel 4 (weight 1) and 5 (0.75) lit; sun 1.75 / 3.
      {"three quarters past it", true, texel(3.75f), 0.5f, 209},
      // t = 2.5: only texel 4 (weight 0.5) lit; sun 0.5 / 3.
      {"half a texel before it", true, texel(2.5f), 0.5f, 151},
      {"deep in the shadow", true, texel(1.5f), 0.5f, 128},
      {"well out of it", true, texel(5.5f), 0.5f, 255},
      {"a quarter past the last shadowed row", false, 0.5f, texel(3.25f), 186},
      {"half a texel before that row", false, 0.5f, texel(2.5f), 151},
  };
  const ModelDrawSetup setup = ModelDrawSetup::Make(false, kMapSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drawn anew for each case because the shadowed half changes within the table.
    setup.ShadowHalfOfMap(c.left_half_shadowed);
    ExpectSunlitCentre(setup, {0, 0, 1}, lookup_at(c.u, c.v), c.centre);
  }
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
  setup.Release();
}

// The physically based program with all its maps bound draws an opaque face over the sky, half transparent in
// x-ray style, and keeps the hidden-geometry pattern.
TEST_F(ModelShadersGpuTest, PhysicallyBasedFaceIsDrawnWithItsAlpha) {
  const render::SurfaceVertex painted{
      .normal = {0, 0, 1}, .color = {0.8f, 0.2f, 0.1f, 1.0f}, .appearance_mask = render::kAppearanceOwnMaterial};
  const render::PlacementInstance instance = render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
  // The sun flag is left alone here; the sky and ground colours are set in addition to the
  // directional light.
  render::FrameLight light = ShaderTestLightAlong({0, 0, 1});
  light.sky_zenith = {0.62f, 0.63f, 0.65f};
  light.sky_horizon = {0.52f, 0.53f, 0.55f};
  light.ground = {0.14f, 0.14f, 0.14f};
  struct Case {
    const char* name;
    render::SurfaceDraw draw;
    // Compared only when the centre is drawn, so the 0 in the hidden row is not checked.
    int alpha;
    bool centre_drawn;
  };
  const Case cases[] = {
      {"opaque", {}, 255, true},
      {"x-ray", {.xray = true}, 128, true},
      // Pixel (8, 8) from the top is (8, 7) from the bottom: cell (0, 3), outside the kept block.
      {"hidden", {.hidden = true}, 0, false},
  };
  const ModelDrawSetup setup = ModelDrawSetup::Make(true);
  ASSERT_EQ(gfx::QueryState(setup.pipeline), gfx::ResourceState::kValid);
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.draw.view_projection = render::kIdentityMatrix;
    const std::vector<uint8_t> pixels = setup.DrawSquare(0.5f, painted, instance, c.draw, light);
    ASSERT_FALSE(pixels.empty());
    const std::array<int, 4> centre = ShaderTestPixel(pixels, kShaderTargetSize / 2, kShaderTargetSize / 2);
    const std::array<int, 4> sky{26, 51, 77, 255};
    // The centre must match the sky exactly when the face is not drawn there. Alpha takes part in
    // the comparison, so an x-ray face at 128 differs from the sky's 255 whatever its colour.
    EXPECT_EQ(ShaderTestNear(centre, sky), !c.centre_drawn)
        << centre[0] << ", " << centre[1] << ", " << centre[2] << ", " << centre[3];
    if (c.centre_drawn) {
      // The shaded colour is not pinned to numbers. Only its alpha and the dominance of red are
      // required, which leaves room for changes in the lighting formula.
      EXPECT_NEAR(centre[3], c.alpha, 1);
      // A red material stays red under the white light.
      EXPECT_GT(centre[0], centre[1]);
      EXPECT_GT(centre[0], centre[2]);
    }
  }
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
  setup.Release();
}

// Maps that the program treats as changing nothing draw the same pixels as the material without them, while another
// roughness shows.
TEST_F(ModelShadersGpuTest, PhysicallyBasedMapsAtTheirLimits) {
  const render::SurfaceVertex painted{
      .normal = {0, 0, 1}, .color = {0.8f, 0.2f, 0.1f, 1.0f}, .appearance_mask = render::kAppearanceOwnMaterial};
  const render::PlacementInstance instance = render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
  const std::vector<uint8_t> zero_texel{0, 0, 0, 255};
  // Far from the 128, 128, 255 of an undisturbed normal map, so applying this normal would visibly
  // change the shading.
  const std::vector<uint8_t> tilted_texel{255, 128, 128, 255};
  const gfx::Image zero = gfx::MakeImage({.width = 1, .height = 1, .levels = {gfx_test::Bytes(zero_texel)}});
  const gfx::View zero_view = gfx::MakeView({.image = zero});
  const gfx::Image tilted = gfx::MakeImage({.width = 1, .height = 1, .levels = {gfx_test::Bytes(tilted_texel)}});
  const gfx::View tilted_view = gfx::MakeView({.image = tilted});
  // Builds a material without maps that differs from others only in its roughness; the first
  // number of the finish stays 0 throughout.
  const auto finish = [](float roughness) {
    return ShaderTestPbrMaterial{.inputs = {.finish = std::array<float, 2>{0.0f, roughness}}};
  };
  struct Case {
    const char* name;
    ShaderTestPbrMaterial with;
    ShaderTestPbrMaterial without;
    bool same;
  };
  // The first row shows that a roughness of 0 from the map is raised to 0.045, whatever the finish
  // says. In the second, DrawSquare gives all corners the same texture coordinates, so no
  // direction for the normal map can be derived and it must be ignored. The last row is the
  // control: if 0.045 and 1.0 looked alike, the first row would prove nothing.
  const Case cases[] = {
      {"roughness map of 0 is 0.045",
       {.inputs = {.finish = std::array<float, 2>{0.0f, 0.5f}, .maps = {false, true, false, false}},
        .views = {gfx::View{}, zero_view}},
       finish(0.045f),
       true},
      {"normal map under texture coordinates that do not vary",
       {.inputs = {.finish = std::array<float, 2>{0.0f, 0.5f}, .maps = {false, false, true, false}},
        .views = {gfx::View{}, gfx::View{}, tilted_view}},
       finish(0.5f),
       true},
      {"another roughness", finish(0.045f), finish(1.0f), false},
  };
  render::FrameLight light = ShaderTestLightAlong({0, 0, 1});
  light.sky_zenith = {0.62f, 0.63f, 0.65f};
  light.sky_horizon = {0.52f, 0.53f, 0.55f};
  light.ground = {0.14f, 0.14f, 0.14f};
  const render::SurfaceDraw draw{.view_projection = render::kIdentityMatrix};
  const ModelDrawSetup setup = ModelDrawSetup::Make(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both draws share one setup and differ only in the material. Each clears the target and
    // returns its own copy of the pixels, so the second does not affect the first.
    const std::vector<uint8_t> with = setup.DrawSquare(0.5f, painted, instance, draw, light, c.with);
    const std::vector<uint8_t> without = setup.DrawSquare(0.5f, painted, instance, draw, light, c.without);
    ASSERT_FALSE(with.empty() || without.empty());
    const std::array<int, 4> with_centre = ShaderTestPixel(with, kShaderTargetSize / 2, kShaderTargetSize / 2);
    const std::array<int, 4> without_centre = ShaderTestPixel(without, kShaderTargetSize / 2, kShaderTargetSize / 2);
    // Only the centre pixel is compared, within one step per channel.
    EXPECT_EQ(ShaderTestNear(with_centre, without_centre), c.same)
        << with_centre[0] << ", " << with_centre[1] << ", " << with_centre[2] << " against " << without_centre[0]
        << ", " << without_centre[1] << ", " << without_centre[2];
  }
  EXPECT_TRUE(log_.empty()) << (log_.empty() ? "" : log_.front());
  // These textures belong to the test and not to the setup, whose Release does not touch the views
  // of a material.
  for (gfx::View view : {zero_view, tilted_view}) gfx::Destroy(view);
  for (gfx::Image image : {zero, tilted}) gfx::Destroy(image);
  setup.Release();
}

}  // namespace
