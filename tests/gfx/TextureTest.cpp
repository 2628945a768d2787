// Sampling images in shaders: a textured quad, mip levels, and a depth image read through a comparison sampler.
#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using TextureTest = GfxTest;

// A full-target quad with texture coordinates (0, 0) at the bottom left. The fragment stage samples "surface"
// at the level and with the depth reference from the uniform block.
gfx::ShaderDesc QuadShaderDesc(bool depth_compare) {
  // Both variants declare the same block and the same sampler name, so the rest of the description
  // is shared. The shadow variant compares lookup.y with the stored depth and writes the result to
  // red, green and blue; the plain one reads the mip level given in lookup.x.
  std::string fragment = depth_compare ? R"(#version 410
in vec2 uv;
layout(std140) uniform sample_params { vec4 lookup; };
uniform sampler2DShadow surface;
out vec4 frag_color;
void main() { frag_color = vec4(vec3(texture(surface, vec3(uv, lookup.y))), 1.0); }
)"
                                       : R"(#version 410
in vec2 uv;
layout(std140) uniform sample_params { vec4 lookup; };
uniform sampler2D surface;
out vec4 frag_color;
void main() { frag_color = textureLod(surface, uv, lookup.x); }
)";
  // The vertex stage maps positions from -1..1 to coordinates 0..1, for example -1 to 0 and 1 to
  // 1. The block sits in slot 1, the slot DrawQuad passes to ApplyUniforms, and its 16 bytes are
  // the single vec4. The texture and sampler types follow depth_compare, so they always agree with
  // the sampler declared in the source.
  return {
      .vertex_source = R"(#version 410
layout(location = 0) in vec2 position;
out vec2 uv;
void main() {
  uv = position * 0.5 + 0.5;
  gl_Position = vec4(position, 0.5, 1.0);
}
)",
      .fragment_source = fragment,
      .uniform_blocks = {{.slot = 1, .stage = gfx::ShaderStage::kFragment, .size = 16, .glsl_name = "sample_params"}},
      .textures = {{.slot = 0,
                    .sample_type = depth_compare ? gfx::TextureSampleType::kDepth : gfx::TextureSampleType::kFloat}},
      .samplers = {{.slot = 0, .type = depth_compare ? gfx::SamplerType::kComparison : gfx::SamplerType::kFiltering}},
      .texture_sampler_pairs = {{.texture_slot = 0, .sampler_slot = 0, .glsl_name = "surface"}},
      .label = "test-quad-shader"};
}

// Draws the quad sampling `texture` through `sampler`, then reads back.
std::vector<uint8_t> DrawQuad(bool depth_compare, gfx::View texture, gfx::Sampler sampler,
                              std::array<float, 4> lookup) {
  // Builds shader, pipeline, quad and target anew on each call and releases them before returning.
  // The texture view and sampler stay the caller's to destroy.
  gfx::Shader shader = gfx::MakeShader(QuadShaderDesc(depth_compare));
  EXPECT_EQ(gfx::QueryState(shader), gfx::ResourceState::kValid);
  gfx::PipelineDesc desc{.shader = shader, .sample_count = 1, .label = "test-quad-pipeline"};
  // Two floats of four bytes make one 8-byte vertex.
  desc.layout.buffers[0] = {.stride = 8};
  desc.layout.attributes[0] = {.format = gfx::VertexFormat::kFloat2};
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  // Two triangles sharing the diagonal from (-1, -1) to (1, 1): twelve floats, six vertices, the
  // count given to Draw.
  const std::vector<float> corners{-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  gfx::Buffer quad = gfx::MakeBuffer({.data = Bytes(corners), .label = "test-quad"});
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);

  // The clear is opaque blue. A refused draw leaves it in place, which is how
  // TexturesAndSamplersOfTheWrongKindAreRefused recognises one.
  gfx::BeginPass(target.Pass(ClearTo({0, 0, 1, 1})));
  gfx::ApplyPipeline(pipeline);
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = quad;
  bindings.textures[0] = texture;
  bindings.samplers[0] = sampler;
  gfx::ApplyBindings(bindings);
  // The array is 16 bytes, the size declared for the block; a shorter one would get the draw
  // skipped.
  gfx::ApplyUniforms(1, Bytes(lookup));
  gfx::Draw(0, 6, 1);
  gfx::EndPass();
  auto pixels = gfx::ReadPixels(target.image);
  // The error is read only when the expectation fails, which is the one case in which it exists.
  EXPECT_TRUE(pixels.has_value()) << pixels.error();

  target.Release();
  gfx::Destroy(quad);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  // A failed readback has been reported above by then and gives an empty vector.
  return pixels.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> Solid(int width, int height, std::array<uint8_t, 4> color) {
  std::vector<uint8_t> pixels;
  // Appends the four bytes of the colour once per texel, so 4 x 4 gives 64 bytes, with no padding
  // between rows.
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), color.begin(), color.end());
  return pixels;
}

TEST_F(TextureTest, CheckerImageShowsBothColoursWhereTheyLie) {
  // Image rows run from v = 0 upwards: the first row is the quad's bottom.
  const std::vector<uint8_t> checker{255, 255, 255, 255, 0,   0,   0,   255,  //
                                     0,   0,   0,   255, 255, 255, 255, 255};
  gfx::Image image = gfx::MakeImage({.width = 2, .height = 2, .levels = {Bytes(checker)}, .label = "test-checker"});
  gfx::View view = gfx::MakeView({.image = image});
  // The filters stay at their defaults. The exact colours below rule out blending between texels:
  // column 8 samples at u = 8.5 / 32, about 0.27, slightly off the texel centre at 0.25, so linear
  // filtering would mix in some of the neighbour.
  gfx::Sampler sampler = gfx::MakeSampler({.wrap_u = gfx::Wrap::kClampToEdge, .wrap_v = gfx::Wrap::kClampToEdge});
  ASSERT_EQ(gfx::QueryState(view), gfx::ResourceState::kValid);

  auto pixels = DrawQuad(false, view, sampler, {0, 0, 0, 0});
  const Rgba white{255, 255, 255, 255};
  const Rgba black{0, 0, 0, 255};
  // PixelAt counts rows from the top while v grows upwards. Row 24 is therefore at v = 1 - 24.5 /
  // 32, about 0.23, in the first image row, and column 8 falls in its first texel, which is white.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 4, 3 * kTargetSize / 4), white);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, 3 * kTargetSize / 4), black);
  // Row 8 is at v of about 0.73, in the second image row, which starts with black. An image turned
  // upside down would swap the colours of all four checks.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 4, kTargetSize / 4), black);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, kTargetSize / 4), white);
  gfx::Destroy(sampler);
  gfx::Destroy(view);
  gfx::Destroy(image);
}

TEST_F(TextureTest, EachMipLevelHoldsItsOwnPixels) {
  // 4 x 4, 2 x 2 and 1 x 1, each a different colour.
  const std::vector<uint8_t> level0 = Solid(4, 4, {255, 0, 0, 255});
  const std::vector<uint8_t> level1 = Solid(2, 2, {0, 255, 0, 255});
  const std::vector<uint8_t> level2 = Solid(1, 1, {0, 0, 255, 255});
  gfx::Image image = gfx::MakeImage(
      {.width = 4, .height = 4, .mip_levels = 3, .levels = {Bytes(level0), Bytes(level1), Bytes(level2)}});
  gfx::View view = gfx::MakeView({.image = image});
  // Nearest between levels makes a lookup at level 1 read level 1 alone. Linear filtering within a
  // level changes nothing here, since each level is a single colour.
  gfx::Sampler sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear,
                                           .mag_filter = gfx::Filter::kLinear,
                                           .mipmap_filter = gfx::MipmapFilter::kNearest,
                                           .max_anisotropy = 8});
  struct Case {
    float level;
    Rgba expected;
  };
  for (const Case& c : {Case{0, {255, 0, 0, 255}}, Case{1, {0, 255, 0, 255}}, Case{2, {0, 0, 255, 255}}}) {
    SCOPED_TRACE(c.level);
    // The level goes in lookup.x, the component the plain fragment stage hands to textureLod.
    auto pixels = DrawQuad(false, view, sampler, {c.level, 0, 0, 0});
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), c.expected);
  }
  gfx::Destroy(sampler);
  gfx::Destroy(view);
  gfx::Destroy(image);
}

// A depth-only pipeline draws the left half at depth 0.25 into a depth image cleared to 1; sampling it with
// reference 0.5 through a less-or-equal comparison fails where it drew and passes elsewhere.
TEST_F(TextureTest, ComparisonSamplerReadsWhatADepthOnlyPassDrew) {
  gfx::Image depth = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                     .width = kTargetSize,
                                     .height = kTargetSize,
                                     .format = gfx::PixelFormat::kDepth,
                                     .label = "test-shadow-map"});
  // The same image gets two views, one to draw into and one to sample from. Both refer to depth,
  // so they are destroyed before it.
  gfx::View attachment = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = depth});
  gfx::View texture = gfx::MakeView({.image = depth});
  // Setting a compare function is what makes this a comparison sampler, as the shadow variant of
  // the quad shader requires.
  gfx::Sampler sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear,
                                           .mag_filter = gfx::Filter::kLinear,
                                           .wrap_u = gfx::Wrap::kClampToEdge,
                                           .wrap_v = gfx::Wrap::kClampToEdge,
                                           .compare = gfx::CompareFunc::kLessEqual});
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  // No colour outputs, to match a pass that has only a depth attachment.
  desc.color_count = 0;
  // Depth 0.25 passes against the cleared 1.0, and with writing enabled it replaces it in the left
  // half.
  desc.depth = {.compare = gfx::CompareFunc::kLessEqual, .write_enabled = true, .format = gfx::PixelFormat::kDepth};
  gfx::Pipeline depth_only = gfx::MakePipeline(desc);
  const std::vector<ColoredVertex> left_half{{-1, -1, 0.25f, 1, 1, 1, 1}, {0, -1, 0.25f, 1, 1, 1, 1},
                                             {0, 1, 0.25f, 1, 1, 1, 1},   {-1, -1, 0.25f, 1, 1, 1, 1},
                                             {0, 1, 0.25f, 1, 1, 1, 1},   {-1, 1, 0.25f, 1, 1, 1, 1}};
  const std::vector<float> no_offset{0, 0};
  gfx::Bindings bindings;
  // These two buffers have no variables of their own, so bindings must keep their handles until
  // they are destroyed at the end.
  bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(left_half)});
  bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(no_offset)});

  gfx::PassDesc shadow_pass{.label = "test-shadow-pass"};
  // The depth has to be stored, because DrawQuad samples it in a later pass.
  shadow_pass.action.depth = {.load = gfx::LoadAction::kClear, .store = gfx::StoreAction::kStore, .clear_value = 1.0f};
  shadow_pass.attachments.depth_stencil = attachment;
  gfx::BeginPass(shadow_pass);
  gfx::ApplyPipeline(depth_only);
  gfx::ApplyBindings(bindings);
  const std::array<float, 4> white{1, 1, 1, 1};
  // The tint is applied in full although no colour is written, since the block belongs to the
  // shader and not to the colour output.
  gfx::ApplyUniforms(0, Bytes(white));
  gfx::Draw(0, 6, 1);
  // The shadow pass has to end before DrawQuad begins its own pass and samples the image.
  gfx::EndPass();

  auto pixels = DrawQuad(true, texture, sampler, {0, 0.5f, 0, 0});
  // Column 8 is in the drawn half: 0.5 <= 0.25 is false, so the comparison gives 0 and black.
  // Column 24 holds the cleared depth: 0.5 <= 1 is true and gives white. Both points keep clear of
  // the edge in the middle, where linear filtering could mix the two results.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 4, kTargetSize / 2), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, kTargetSize / 2), (Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(log_.empty()) << log_.front();
  gfx::Destroy(bindings.vertex_buffers[0]);
  gfx::Destroy(bindings.vertex_buffers[1]);
  gfx::Destroy(depth_only);
  gfx::Destroy(shader);
  gfx::Destroy(sampler);
  gfx::Destroy(texture);
  gfx::Destroy(attachment);
  gfx::Destroy(depth);
}

// Binding the shadow map through the surface sampler, or a colour image where depth is compared, is refused.
TEST_F(TextureTest, TexturesAndSamplersOfTheWrongKindAreRefused) {
  const std::vector<uint8_t> texel{255, 0, 0, 255};
  gfx::Image color = gfx::MakeImage({.width = 1, .height = 1, .levels = {Bytes(texel)}});
  gfx::Image depth = gfx::MakeImage(
      {.usage = gfx::ImageUsage::kDepthStencilAttachment, .width = 1, .height = 1, .format = gfx::PixelFormat::kDepth});
  gfx::View color_view = gfx::MakeView({.image = color});
  gfx::View depth_view = gfx::MakeView({.image = depth});
  gfx::Sampler filtering = gfx::MakeSampler({});
  gfx::Sampler comparison = gfx::MakeSampler({.compare = gfx::CompareFunc::kLessEqual});
  // depth_compare picks the shader variant, and with it the kinds of texture and sampler that the
  // view and sampler below have to match.
  struct Case {
    const char* name;
    bool depth_compare;
    gfx::View view;
    gfx::Sampler sampler;
    bool refused;
  };
  // Just two pairings are allowed, colour with filtering and depth with comparison, each under its
  // own shader variant. The other four get the texture, the sampler or both wrong.
  for (const Case& c : {Case{"colour through filtering", false, color_view, filtering, false},
                        Case{"colour through comparison", false, color_view, comparison, true},
                        Case{"depth where colour is read", false, depth_view, filtering, true},
                        Case{"depth through comparison", true, depth_view, comparison, false},
                        Case{"depth through filtering", true, depth_view, filtering, true},
                        Case{"colour where depth is compared", true, color_view, comparison, true}}) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The depth image was never given contents, yet the check holds: the shadow variant writes one
    // value to red, green and blue, so whatever the comparison gives, an accepted draw cannot look
    // like the blue clear.
    auto pixels = DrawQuad(c.depth_compare, c.view, c.sampler, {0, 0.5f, 0, 0});
    // The clear colour stays where the draw was refused.
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2) == (Rgba{0, 0, 255, 255}), c.refused);
    // An accepted draw must leave the log empty, so a warning in a good case fails the test too.
    EXPECT_EQ(log_.empty(), !c.refused);
  }
  for (gfx::Sampler sampler : {filtering, comparison}) gfx::Destroy(sampler);
  // Views go before the images they refer to.
  for (gfx::View view : {color_view, depth_view}) gfx::Destroy(view);
  for (gfx::Image image : {color, depth}) gfx::Destroy(image);
}

}  // namespace
}  // namespace gfx_test
