// Handle rules: 0 for none, a state right after creation, invalid after destruction, and safe releases after the
// device is gone; descriptions the device refuses give failed handles.
#include <functional>

#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using HandleTest = GfxTest;

// Holds handles only, so letting it go out of scope frees nothing. Tests pass it to DestroyAll and
// then query the same ids again to see that they are dead.
struct MadeObjects {
  gfx::Buffer buffer;
  gfx::Image image;
  gfx::View view;
  gfx::Sampler sampler;
  gfx::Shader shader;
  gfx::Pipeline pipeline;
};

// Results are not checked here, so callers judge them through States or the ids. That lets a test
// call it with no device set up. The image comes before its view and the shader before its
// pipeline, because the later description takes the earlier handle.
MadeObjects MakeOneOfEach() {
  // Bytes only points into these vectors, so they have to stay alive across the Make calls that
  // read them.
  const std::vector<float> data{0, 0, 0};
  const std::vector<uint8_t> texel{255, 255, 255, 255};
  MadeObjects made;
  made.buffer = gfx::MakeBuffer({.data = Bytes(data)});
  // One texel of four bytes fills a 1 x 1 image exactly. Data that does not fit is refused, as a
  // case further down shows.
  made.image = gfx::MakeImage({.width = 1, .height = 1, .levels = {Bytes(texel)}});
  made.view = gfx::MakeView({.image = made.image});
  made.sampler = gfx::MakeSampler({});
  made.shader = gfx::MakeShader(ColoredShaderDesc());
  made.pipeline = gfx::MakePipeline(ColoredPipelineDesc(made.shader, 1));
  return made;
}

// Gives one entry per handle in a fixed order, so a whole set compares with kAllValid or
// kAllInvalid in one expectation.
std::vector<gfx::ResourceState> States(const MadeObjects& made) {
  return {gfx::QueryState(made.buffer),  gfx::QueryState(made.image),  gfx::QueryState(made.view),
          gfx::QueryState(made.sampler), gfx::QueryState(made.shader), gfx::QueryState(made.pipeline)};
}

// Runs in the reverse order of MakeOneOfEach, so the pipeline goes before its shader and the view
// before its image. Tests also pass it zero handles and handles that are already dead.
void DestroyAll(const MadeObjects& made) {
  gfx::Destroy(made.pipeline);
  gfx::Destroy(made.shader);
  gfx::Destroy(made.sampler);
  gfx::Destroy(made.view);
  gfx::Destroy(made.image);
  gfx::Destroy(made.buffer);
}

// Vector comparison includes the length, so the six here must match the number of entries States
// returns.
const std::vector<gfx::ResourceState> kAllValid(6, gfx::ResourceState::kValid);
const std::vector<gfx::ResourceState> kAllInvalid(6, gfx::ResourceState::kInvalid);

TEST_F(HandleTest, ObjectsAreValidUntilDestroyedAndTheirIdsStayDead) {
  MadeObjects made = MakeOneOfEach();
  EXPECT_EQ(States(made), kAllValid);
  DestroyAll(made);
  EXPECT_EQ(States(made), kAllInvalid);
  // New objects take the freed slots under new ids.
  MadeObjects again = MakeOneOfEach();
  // Only the buffer ids are compared directly. For the other kinds the next line does the work: if
  // a new object had been given an old id, the old handle would read as valid again.
  EXPECT_NE(again.buffer.id, made.buffer.id);
  EXPECT_EQ(States(made), kAllInvalid);
  EXPECT_EQ(States(again), kAllValid);
  DestroyAll(again);
}

TEST_F(HandleTest, ZeroIsNoObject) {
  EXPECT_EQ(States(MadeObjects{}), kAllInvalid);
  // There is no expectation on this call; it passes by returning normally.
  DestroyAll(MadeObjects{});
}

TEST_F(HandleTest, ReleasingAfterTheDeviceIsGoneIsSafe) {
  MadeObjects made = MakeOneOfEach();
  gfx::Shutdown();
  EXPECT_FALSE(gfx::IsValid());
  EXPECT_EQ(States(made), kAllInvalid);
  DestroyAll(made);
  // Without a device nothing is made.
  MadeObjects without_device = MakeOneOfEach();
  // The ids are checked instead of the states, because without a device even the old non-zero
  // handles read as invalid. The pipeline was described with a shader handle that was not made
  // either.
  EXPECT_EQ(without_device.buffer.id, 0u);
  EXPECT_EQ(without_device.pipeline.id, 0u);
  auto pixels = gfx::ReadPixels(made.image);
  EXPECT_FALSE(pixels.has_value());
}

// Ids keep counting across a restart of the device, so a late release of an old handle cannot hit a new object.
TEST_F(HandleTest, HandlesFromBeforeARestartStayDeadAfterIt) {
  MadeObjects before = MakeOneOfEach();
  gfx::Shutdown();
  // The callback writes to the fixture's log_ through this, so the fixture has to outlive the
  // device. If setup fails, the assertion ends the test before anything is made.
  ASSERT_TRUE(gfx::Setup({.log = [this](std::string_view message) { log_.emplace_back(message); }}).has_value());
  MadeObjects after = MakeOneOfEach();
  EXPECT_EQ(States(after), kAllValid);
  EXPECT_EQ(States(before), kAllInvalid);
  EXPECT_NE(after.buffer.id, before.buffer.id);
  EXPECT_NE(after.pipeline.id, before.pipeline.id);
  // This is the late release: the old ids are destroyed while the new objects live, and the next
  // line checks that none of the new ones was hit.
  DestroyAll(before);
  EXPECT_EQ(States(after), kAllValid);
  DestroyAll(after);
}

TEST_F(HandleTest, PipelineDescriptionIsQueriedWithItsDefaultsResolved) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  // A sample count of 0 leaves the choice to the environment. The queried description must hold
  // the resolved count, not the 0.
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 0);
  desc.color_count = 0;
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  std::optional<gfx::PipelineDesc> made = gfx::QueryDesc(pipeline);
  ASSERT_TRUE(made.has_value());
  // Expected values come from the running environment instead of constants, so the test does not
  // depend on which defaults the context was set up with.
  gfx::EnvironmentDefaults environment = gfx::QueryEnvironmentDefaults();
  EXPECT_EQ(made->label, "test-colored-pipeline");
  EXPECT_EQ(made->sample_count, environment.sample_count);
  EXPECT_EQ(made->depth.format, environment.depth_format);
  // A depth-only pipeline has no colour format.
  EXPECT_EQ(made->color.format, gfx::PixelFormat::kNone);
  gfx::Destroy(pipeline);
  // The description goes with the pipeline: a destroyed handle yields an empty optional.
  EXPECT_FALSE(gfx::QueryDesc(pipeline).has_value());
  gfx::Destroy(shader);
}

TEST_F(HandleTest, SecondSetupIsRefused) {
  auto again = gfx::Setup({});
  ASSERT_FALSE(again.has_value());
  // The message is matched word for word, so rewording it in the device breaks this test.
  EXPECT_EQ(again.error(), "the graphics device is already set up");
  EXPECT_TRUE(gfx::IsValid());
}

TEST_F(HandleTest, RefusedDescriptionsGiveFailedHandles) {
  // Eight bytes are two texels of four bytes: far short of the 64 a 4 x 4 image takes, but exactly
  // level 0 of a 2 x 1 image.
  const std::vector<uint8_t> two_texels(8, 255);
  struct Case {
    const char* name;
    // Makes the object only when called, so its log messages arrive after the loop has cleared the
    // log for that case.
    std::function<gfx::ResourceState()> make;
  };
  const std::vector<Case> cases{
      {"buffer without data", [] { return gfx::QueryState(gfx::MakeBuffer({})); }},
      {"image without pixels", [] { return gfx::QueryState(gfx::MakeImage({.width = 0, .height = 4})); }},
      {"immutable image whose data does not fit",
       [&] { return gfx::QueryState(gfx::MakeImage({.width = 4, .height = 4, .levels = {Bytes(two_texels)}})); }},
      {"immutable image missing a mip level",
       [&] {
         // Level 0 fits exactly (2 x 1 x 4 = 8 bytes), which leaves the absent second level as the
         // reason for the refusal.
         return gfx::QueryState(
             gfx::MakeImage({.width = 2, .height = 1, .mip_levels = 2, .levels = {Bytes(two_texels)}}));
       }},
      {"multisampled image with mip levels",
       [] {
         return gfx::QueryState(gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment,
                                                .width = 4,
                                                .height = 4,
                                                .mip_levels = 2,
                                                .sample_count = 4}));
       }},
      {"depth attachment in a colour format",
       [] {
         return gfx::QueryState(gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                                .width = 4,
                                                .height = 4,
                                                .format = gfx::PixelFormat::kRgba8}));
       }},
      {"view of no image", [] { return gfx::QueryState(gfx::MakeView({})); }},
      {"texture view of a multisampled image",
       [] {
         gfx::Image image =
             gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment, .width = 4, .height = 4, .sample_count = 4});
         return gfx::QueryState(gfx::MakeView({.image = image}));
       }},
      {"depth view of a colour image",
       [] {
         gfx::Image image = gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment, .width = 4, .height = 4});
         return gfx::QueryState(gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = image}));
       }},
      {"shader that does not compile",
       [] {
         gfx::ShaderDesc desc = ColoredShaderDesc();
         desc.fragment_source = "#version 410\nvoid main() { undeclared = 1.0; }\n";
         return gfx::QueryState(gfx::MakeShader(desc));
       }},
      {"uniform block of another size",
       [] {
         gfx::ShaderDesc desc = ColoredShaderDesc();
         // The tint is four floats, 16 bytes, so 32 disagrees with the block in the shader source.
         desc.uniform_blocks[0].size = 32;
         return gfx::QueryState(gfx::MakeShader(desc));
       }},
      {"texture pair over undeclared slots",
       [] {
         gfx::ShaderDesc desc = ColoredShaderDesc();
         desc.texture_sampler_pairs = {{.texture_slot = 0, .sampler_slot = 0, .glsl_name = "surface"}};
         return gfx::QueryState(gfx::MakeShader(desc));
       }},
      {"pipeline of a failed shader",
       [] {
         gfx::ShaderDesc desc = ColoredShaderDesc();
         desc.vertex_source = "not a shader";
         // The failed shader's handle is passed straight on, so the failure has to carry over to
         // the pipeline.
         return gfx::QueryState(gfx::MakePipeline(ColoredPipelineDesc(gfx::MakeShader(desc), 1)));
       }},
      {"pipeline reading a buffer slot without stride",
       [] {
         gfx::PipelineDesc desc = ColoredPipelineDesc(gfx::MakeShader(ColoredShaderDesc()), 1);
         // Slot 1 carries the per-instance offsets, which the shader reads.
         desc.layout.buffers[1].stride = 0;
         return gfx::QueryState(gfx::MakePipeline(desc));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // Failed differs from invalid: the handle names an object whose making was refused, whereas a
    // zero or destroyed handle reads as invalid.
    EXPECT_EQ(c.make(), gfx::ResourceState::kFailed);
    EXPECT_FALSE(log_.empty());
  }
  // Objects made by the cases are released with the device.
}

// A draw whose bindings or uniforms are refused is skipped and leaves the target as it was.
TEST_F(HandleTest, RefusedBindingsAndUniformsSkipTheDraw) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::Pipeline pipeline = gfx::MakePipeline(ColoredPipelineDesc(shader, 1));
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  // This triangle covers the half of the target below the diagonal from bottom left to top right.
  // The pixel checked later, (30, 30) from the top left, lies at about x = 0.91, y = -0.91 and so
  // inside it.
  const std::vector<ColoredVertex> quad_half{
      {-1, -1, 0.5f, 1, 0, 0, 1}, {1, -1, 0.5f, 1, 0, 0, 1}, {1, 1, 0.5f, 1, 0, 0, 1}};
  const std::vector<float> no_offset{0, 0};
  gfx::Buffer vertices = gfx::MakeBuffer({.data = Bytes(quad_half)});
  gfx::Buffer instances = gfx::MakeBuffer({.data = Bytes(no_offset)});
  // Destroyed at once to get a handle that was once real, unlike the empty handle of the
  // missing-buffer case.
  gfx::Buffer destroyed = gfx::MakeBuffer({.data = Bytes(no_offset)});
  gfx::Destroy(destroyed);

  struct Case {
    const char* name;
    gfx::Buffer instance_buffer;
    int uniform_size;
    bool drawn;
  };
  for (const Case& c : {Case{"all in place", instances, 16, true}, Case{"instance buffer missing", {}, 16, false},
                        Case{"instance buffer destroyed", destroyed, 16, false},
                        Case{"uniform block too small", instances, 8, false}}) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // Each case clears to black first, so red left by the first, drawn case cannot pass for a draw
    // in a later one.
    gfx::BeginPass(target.Pass(ClearTo({0, 0, 0, 1})));
    gfx::ApplyPipeline(pipeline);
    gfx::Bindings bindings;
    bindings.vertex_buffers[0] = vertices;
    bindings.vertex_buffers[1] = c.instance_buffer;
    gfx::ApplyBindings(bindings);
    const std::array<float, 4> white{1, 1, 1, 1};
    // Passes only the first uniform_size bytes: 16 is the whole tint, 8 just two of its four
    // floats.
    gfx::ApplyUniforms(0, Bytes(white).first(static_cast<size_t>(c.uniform_size)));
    gfx::Draw(0, 3, 1);
    gfx::EndPass();
    auto pixels = gfx::ReadPixels(target.image);
    ASSERT_TRUE(pixels.has_value());
    // Red reads 255 if the triangle was drawn and 0 from the clear if not. The log must agree:
    // empty for the good draw, with a message for each refused one.
    EXPECT_EQ(PixelAt(*pixels, kTargetSize, kTargetSize - 2, kTargetSize - 2).r == 255, c.drawn);
    EXPECT_EQ(log_.empty(), c.drawn);
  }
  gfx::Destroy(vertices);
  gfx::Destroy(instances);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

}  // namespace
}  // namespace gfx_test
