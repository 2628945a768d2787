// What a draw reads: index ranges, buffer offsets and integer vertex attributes.
#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using BindingsTest = GfxTest;

const Rgba kBindingsRed{255, 0, 0, 255};

// A left and a right triangle, both red.
const std::vector<ColoredVertex> kTwoTriangles{{-0.9f, -0.5f, 0.5f, 1, 0, 0, 1}, {-0.1f, -0.5f, 0.5f, 1, 0, 0, 1},
                                               {-0.5f, 0.5f, 0.5f, 1, 0, 0, 1},  {0.1f, -0.5f, 0.5f, 1, 0, 0, 1},
                                               {0.9f, -0.5f, 0.5f, 1, 0, 0, 1},  {0.5f, 0.5f, 0.5f, 1, 0, 0, 1}};

// Whether the sample pixel of each triangle came out red.
struct Shown {
  bool left;
  bool right;
};

// Reads one pixel inside each triangle, both in row 16 of the 32-pixel target. Column 8 lies at
// device x = 2 * 8.5 / 32 - 1 = -0.47, near the left triangle's middle at -0.5, and column 24 at
// 0.53, near the right one's at 0.5.
Shown ShownTriangles(const std::vector<uint8_t>& pixels) {
  return {PixelAt(pixels, kTargetSize, kTargetSize / 4, kTargetSize / 2) == kBindingsRed,
          PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, kTargetSize / 2) == kBindingsRed};
}

TEST_F(BindingsTest, IndexedDrawsReadTheirRangeFromTheBoundOffset) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  // Has to match the uint32_t elements of the index list below.
  desc.index_type = gfx::IndexType::kUInt32;
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  const std::vector<float> no_offset{0, 0};
  // A leading unused index shows whether the buffer offset is honoured.
  const std::vector<uint32_t> indices{99, 0, 1, 2, 3, 4, 5};
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(kTwoTriangles)});
  bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(no_offset)});
  bindings.index_buffer = gfx::MakeBuffer({.usage = gfx::BufferUsage::kIndex, .data = Bytes(indices)});
  // Counted in bytes, so 4 skips exactly one index, the 99, which names no vertex of the six.
  bindings.index_buffer_offset = 4;

  struct Case {
    const char* name;
    int base_element;
    int element_count;
    bool left;
    bool right;
  };
  // The base element counts indices from the bound offset. Base 3 starts at byte 4 + 3 * 4 = 16,
  // where the value 3 begins the right triangle. Without the buffer offset the first range would
  // read 99, 0, 1 instead of 0, 1, 2.
  for (const Case& c : {Case{"both", 0, 6, true, true}, Case{"first range", 0, 3, true, false},
                        Case{"second range", 3, 3, false, true}}) {
    SCOPED_TRACE(c.name);
    Shown shown = ShownTriangles(
        DrawInPass(target, ClearTo({0, 0, 0, 1}), pipeline,
                   {{.bindings = bindings, .base_element = c.base_element, .element_count = c.element_count}}));
    EXPECT_EQ(shown.left, c.left);
    EXPECT_EQ(shown.right, c.right);
  }
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log_.empty()) << log_.front();
  for (gfx::Buffer buffer : {bindings.vertex_buffers[0], bindings.vertex_buffers[1], bindings.index_buffer}) {
    gfx::Destroy(buffer);
  }
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

// Per-instance records bound at an offset start at that record, as placements of a batch do.
TEST_F(BindingsTest, InstanceBufferOffsetSkipsLeadingRecords) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::Pipeline pipeline = gfx::MakePipeline(ColoredPipelineDesc(shader, 1));
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  // Instances moving the left triangle: not at all, then onto the right.
  const std::vector<float> offsets{0, 0, 1.0f, 0};
  // Only the left triangle is in the vertex buffer, so red on the right can come from the instance
  // offset alone: -0.9 + 1.0 = 0.1 is the right triangle's first x.
  const std::vector<ColoredVertex> left(kTwoTriangles.begin(), kTwoTriangles.begin() + 3);
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(left)});
  bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(offsets)});

  struct Case {
    const char* name;
    int offset;
    int instances;
    bool left;
    bool right;
  };
  // Offset 8 is one record of two floats. The single instance then reads (1, 0) and lands on the
  // right; if the offset were ignored it would read (0, 0) and show on the left.
  for (const Case& c :
       {Case{"from the first record", 0, 2, true, true}, Case{"from the second record", 8, 1, false, true}}) {
    SCOPED_TRACE(c.name);
    // A copy per case, so the offset set here does not carry over to the next one.
    gfx::Bindings bound = bindings;
    bound.vertex_buffer_offsets[1] = c.offset;
    Shown shown = ShownTriangles(DrawInPass(target, ClearTo({0, 0, 0, 1}), pipeline,
                                            {{.bindings = bound, .element_count = 3, .instance_count = c.instances}}));
    EXPECT_EQ(shown.left, c.left);
    EXPECT_EQ(shown.right, c.right);
  }
  gfx::Destroy(bindings.vertex_buffers[0]);
  gfx::Destroy(bindings.vertex_buffers[1]);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

// Integer attributes reach the shader as integers, not as converted floats.
TEST_F(BindingsTest, UnsignedIntegerAttributeKeepsItsValue) {
  gfx::Shader shader = gfx::MakeShader({.vertex_source = R"(#version 410
layout(location = 0) in vec2 position;
layout(location = 1) in uint mask;
flat out uint vertex_mask;
void main() {
  vertex_mask = mask;
  gl_Position = vec4(position, 0.5, 1.0);
}
)",
                                        .fragment_source = R"(#version 410
flat in uint vertex_mask;
out vec4 frag_color;
void main() { frag_color = (vertex_mask & 1u) != 0u ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }
)"});
  gfx::PipelineDesc desc{.shader = shader, .sample_count = 1};
  // Two floats of position and one 32-bit mask: 8 + 4 = 12 bytes, the layout of MaskedVertex
  // below.
  desc.layout.buffers[0] = {.stride = 12};
  desc.layout.attributes[0] = {.format = gfx::VertexFormat::kFloat2};
  desc.layout.attributes[1] = {.offset = 8, .format = gfx::VertexFormat::kUInt};
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  struct MaskedVertex {
    float x, y;
    uint32_t mask;
  };
  // One oversized triangle covers the whole target. Mask 3 has its lowest bit set and gives red;
  // the bits of the float 3.0, 0x40400000, have it clear and would give blue.
  const std::vector<MaskedVertex> vertices{{-1, -1, 3}, {3, -1, 3}, {-1, 3, 3}};
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(vertices)});

  // The pass is written out because DrawInPass also applies a uniform block at slot 0, which this
  // shader does not declare.
  gfx::BeginPass(target.Pass(ClearTo({0, 0, 0, 1})));
  gfx::ApplyPipeline(pipeline);
  gfx::ApplyBindings(bindings);
  gfx::Draw(0, 3, 1);
  gfx::EndPass();
  auto pixels = gfx::ReadPixels(target.image);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(PixelAt(*pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kBindingsRed);
  gfx::Destroy(bindings.vertex_buffers[0]);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

}  // namespace
}  // namespace gfx_test
