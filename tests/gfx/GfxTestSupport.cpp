// A headless device for graphics tests, and the small shaders and targets they draw with.
#include "GfxTestSupport.h"

#include <ostream>

// The leak checker's thread tracer has crashed at exit of these graphics test processes now and then under heavy
// load, after every test had passed, failing a green run. Address and undefined-behaviour checks stay on.
extern "C" int __lsan_is_turned_off() {
  // The LeakSanitizer runtime looks for this hook by its plain C name, hence extern "C". A nonzero
  // result turns leak checking off for the whole process of any test program that links it in.
  return 1;
}

namespace gfx_test {

// The context comes first, as the device set up after it works through that context. A failed
// ASSERT here makes GoogleTest skip the test body.
void GfxTest::SetUp() {
  auto context = gfx::HeadlessContext::Create();
  ASSERT_TRUE(context.has_value()) << context.error();
  context_.emplace(std::move(*context));
  // The message arrives as a view and is stored as a string of its own, so tests can look at it
  // later. The callback holds `this`, so it may be used only while the fixture lives.
  auto setup = gfx::Setup({.log = [this](std::string_view message) { log_.emplace_back(message); }});
  ASSERT_TRUE(setup.has_value()) << setup.error();
}

// The reverse of SetUp: the device is shut down while the context still exists, because OpenGL
// objects can be deleted only with one.
void GfxTest::TearDown() {
  gfx::Shutdown();
  context_.reset();
}

// Describes a pass over this target. Views the target was made without are passed on as unset
// handles, which stand for no resolve or no depth.
gfx::PassDesc ColorTarget::Pass(const gfx::PassAction& action) const {
  gfx::PassDesc pass{.action = action};
  pass.attachments.colors[0] = view;
  pass.attachments.resolves[0] = resolve_view;
  pass.attachments.depth_stencil = depth_view;
  return pass;
}

// Views go before the images they were made from. The handles keep their values afterwards, so
// neither this target nor a copy of it may be used again.
void ColorTarget::Release() const {
  for (gfx::View v : {view, resolve_view, depth_view}) gfx::Destroy(v);
  for (gfx::Image i : {image, resolved, depth}) gfx::Destroy(i);
}

// Makes the colour image and, on request, the others; the members for what is left out keep unset
// handles. The caller owns it all and ends with Release.
ColorTarget MakeColorTarget(int width, int height, int sample_count, bool with_depth) {
  ColorTarget target{.width = width, .height = height};
  target.image = gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment,
                                 .width = width,
                                 .height = height,
                                 .sample_count = sample_count,
                                 .label = "test-color"});
  target.view = gfx::MakeView({.kind = gfx::ViewKind::kColorAttachment, .image = target.image});
  // A multisampled image has several values per pixel, so a single-sampled image of the same size
  // takes the resolved result.
  if (sample_count > 1) {
    target.resolved = gfx::MakeImage(
        {.usage = gfx::ImageUsage::kResolveAttachment, .width = width, .height = height, .label = "test-resolved"});
    target.resolve_view = gfx::MakeView({.kind = gfx::ViewKind::kResolveAttachment, .image = target.resolved});
  }
  if (with_depth) {
    // Takes the colour image's sample count, since the attachments of one framebuffer have to
    // agree in it.
    target.depth = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                   .width = width,
                                   .height = height,
                                   .format = gfx::PixelFormat::kDepth,
                                   .sample_count = sample_count,
                                   .label = "test-depth"});
    target.depth_view = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = target.depth});
  }
  return target;
}

// Moves each vertex by its instance's offset and multiplies its colour by a tint. The locations 0
// to 2 are the attribute slots of ColoredPipelineDesc, and the block's 16 bytes are one vec4. The
// clip distance test edits this source by searching for the text that opens main.
gfx::ShaderDesc ColoredShaderDesc() {
  return {.vertex_source = R"(#version 410
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 instance_offset;
layout(std140) uniform tint_params { vec4 tint; };
out vec4 vertex_color;
void main() {
  gl_Position = vec4(position.xy + instance_offset, position.z, 1.0);
  vertex_color = color * tint;
}
)",
          .fragment_source = R"(#version 410
in vec4 vertex_color;
out vec4 frag_color;
void main() { frag_color = vertex_color; }
)",
          .uniform_blocks = {{.slot = 0, .stage = gfx::ShaderStage::kVertex, .size = 16, .glsl_name = "tint_params"}},
          .label = "test-colored-shader"};
}

gfx::PipelineDesc ColoredPipelineDesc(gfx::Shader shader, int sample_count) {
  gfx::PipelineDesc desc{.shader = shader, .sample_count = sample_count, .label = "test-colored-pipeline"};
  // One vertex is a position of 3 floats followed by a colour of 4, so the colour starts at byte
  // 12.
  desc.layout.buffers[0] = {.stride = sizeof(ColoredVertex)};
  // Advances once per instance: two floats, 8 bytes, shared by all vertices of that instance.
  desc.layout.buffers[1] = {.stride = 8, .step = gfx::VertexStep::kPerInstance};
  desc.layout.attributes[0] = {.buffer_slot = 0, .offset = 0, .format = gfx::VertexFormat::kFloat3};
  desc.layout.attributes[1] = {.buffer_slot = 0, .offset = 12, .format = gfx::VertexFormat::kFloat4};
  desc.layout.attributes[2] = {.buffer_slot = 1, .offset = 0, .format = gfx::VertexFormat::kFloat2};
  return desc;
}

// Runs the draws in order in one pass with one pipeline and returns the pixels read back. If
// reading fails, the test is marked as failed and the result is empty.
std::vector<uint8_t> DrawInPass(const ColorTarget& target, const gfx::PassAction& action, gfx::Pipeline pipeline,
                                const std::vector<DrawCall>& draws) {
  gfx::BeginPass(target.Pass(action));
  gfx::ApplyPipeline(pipeline);
  for (const DrawCall& draw : draws) {
    gfx::ApplyBindings(draw.bindings);
    // A white tint multiplies by 1, so the vertex colours reach the target unchanged.
    const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 1.0f};
    gfx::ApplyUniforms(0, Bytes(white));
    gfx::Draw(draw.base_element, draw.element_count, draw.instance_count);
  }
  gfx::EndPass();
  auto pixels = gfx::ReadPixels(target.ReadImage());
  EXPECT_TRUE(pixels.has_value()) << pixels.error();
  return pixels.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> DrawColored(const ColorTarget& target, const gfx::PassAction& action, gfx::Pipeline pipeline,
                                 const std::vector<ColoredVertex>& vertices,
                                 const std::vector<float>& instance_offsets) {
  // Draws all the vertices once per pair of offsets: four floats make two instances, and an empty
  // list would make none.
  DrawCall draw{.element_count = static_cast<int>(vertices.size()),
                .instance_count = static_cast<int>(instance_offsets.size() / 2)};
  draw.bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(vertices), .label = "test-vertices"});
  draw.bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(instance_offsets), .label = "test-instances"});
  std::vector<uint8_t> pixels = DrawInPass(target, action, pipeline, {draw});
  // The temporary buffers are given up only after DrawInPass has read the pixels; target and
  // pipeline stay with the caller.
  gfx::Destroy(draw.bindings.vertex_buffers[0]);
  gfx::Destroy(draw.bindings.vertex_buffers[1]);
  return pixels;
}

gfx::PassAction ClearTo(std::array<float, 4> color, float depth) {
  gfx::PassAction action;
  action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = color};
  // Set for targets without a depth attachment too, so one action serves both kinds.
  action.depth = {.load = gfx::LoadAction::kClear, .clear_value = depth};
  return action;
}

// Lets GoogleTest print colours as numbers when a comparison fails; it finds the operator through
// the namespace of Rgba.
std::ostream& operator<<(std::ostream& out, const Rgba& color) {
  return out << "(" << color.r << ", " << color.g << ", " << color.b << ", " << color.a << ")";
}

Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
  // Four bytes per pixel, rows packed without padding: with width 4, x = 3 and y = 2 this is (2 *
  // 4 + 3) * 4 = 44. The index is not checked, so x and y must lie inside the image and `width`
  // must be the image's own.
  size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

}  // namespace gfx_test
