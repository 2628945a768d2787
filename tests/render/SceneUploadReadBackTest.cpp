// The uploaded buffers read back through draws: probe programs read the surface vertices, the placements and the
// edge points with the layouts the renderer's pipelines declare and write what they read as colours.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "GfxTestSupport.h"
#include "PlacedInstances.h"
#include "detail/RendererState.h"
#include "gfx/Device.h"
#include "render/LineRenderer.h"
#include "render/PlacementInstance.h"
#include "render/Renderer.h"
#include "render/SurfaceVertex.h"

namespace {

using drawing::MeshVertex;
using gfx_test::PixelAt;
using gfx_test::Rgba;

// The white "tint" block that gfx_test::DrawInPass applies, multiplied in so that it stays active.
const gfx::UniformBlockDesc kReadBackTint{
    .slot = 0, .stage = gfx::ShaderStage::kVertex, .size = 16, .glsl_name = "tint_params"};

// Both probes write the colour their vertex stage computed.
constexpr const char* kReadBackProbeFragment = R"(#version 410
in vec4 probe_color;
out vec4 frag_color;
void main() { frag_color = probe_color; }
)";

// Red and green of the vertex colour, blue of the instance colour, alpha 1 for a vertex with its own material.
gfx::ShaderDesc ReadBackSurfaceProbe() {
  return {.vertex_source = R"(#version 410
layout(location = 0) in vec3 position;
layout(location = 2) in vec4 color;
layout(location = 3) in uint appearance_mask;
layout(location = 5) in vec4 placement0;
layout(location = 6) in vec4 placement1;
layout(location = 7) in vec4 placement2;
layout(location = 8) in vec4 placement3;
layout(location = 12) in vec4 instance_color;
layout(std140) uniform tint_params { vec4 tint; };
out vec4 probe_color;
void main() {
  gl_Position = mat4(placement0, placement1, placement2, placement3) * vec4(position, 1.0);
  probe_color = vec4(color.r, color.g, instance_color.b, appearance_mask == 1u ? 1.0 : 0.0) * tint;
}
)",
          .fragment_source = kReadBackProbeFragment,
          .uniform_blocks = {kReadBackTint},
          .label = "upload-surface-probe"};
}

// The edge point's colour with its explicit-colour flag as alpha.
gfx::ShaderDesc ReadBackEdgeProbe() {
  return {.vertex_source = R"(#version 410
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in float explicit_color;
layout(std140) uniform tint_params { vec4 tint; };
out vec4 probe_color;
void main() {
  gl_Position = vec4(position, 1.0);
  probe_color = vec4(color.rgb, explicit_color) * tint;
}
)",
          .fragment_source = kReadBackProbeFragment,
          .uniform_blocks = {kReadBackTint},
          .label = "upload-edge-probe"};
}

// Clip-space y of the centre of pixel row `row` of the test target.
float ReadBackRowY(int row) {
  return 1.0f - 2.0f * (static_cast<float>(row) + 0.5f) / gfx_test::kTargetSize;
}

MeshVertex ReadBackVertex(float x, float y, std::array<float, 4> colour, bool has_material) {
  return {.position = {x, y, 0.5f}, .colour = colour, .has_material = static_cast<uint8_t>(has_material ? 1 : 0)};
}

class SceneUploadReadBackTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(renderer_.Initialize(1).has_value());
    target_ = gfx_test::MakeColorTarget(gfx_test::kTargetSize, gfx_test::kTargetSize, 1, false);
  }
  void TearDown() override {
    target_.Release();
    for (gfx::Pipeline pipeline : pipelines_) gfx::Destroy(pipeline);
    for (gfx::Shader shader : shaders_) gfx::Destroy(shader);
    GfxTest::TearDown();
  }

  gfx::Pipeline MakeProbePipeline(const gfx::ShaderDesc& shader_desc, gfx::PipelineDesc desc) {
    desc.shader = shaders_.emplace_back(gfx::MakeShader(shader_desc));
    desc.sample_count = 1;
    desc.label = "upload-probe-pipeline";
    const gfx::Pipeline pipeline = pipelines_.emplace_back(gfx::MakePipeline(desc));
    EXPECT_TRUE(gfx::IsUsable(pipeline));
    return pipeline;
  }

  void Upload(drawing::RenderScene scene) {
    auto uploaded = renderer_.UploadScene(std::move(scene));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
  }

  render::Renderer renderer_;
  gfx_test::ColorTarget target_;
  std::vector<gfx::Shader> shaders_;
  std::vector<gfx::Pipeline> pipelines_;
};

TEST_F(SceneUploadReadBackTest, SurfaceAndPlacementBuffersHoldTheLayoutsThePipelinesRead) {
  // The lower-left half of the clip square, in the face's own colour.
  drawing::MeshResource mesh;
  const std::array<float, 4> face_colour{0.2f, 0.4f, 0.0f, 1.0f};
  mesh.vertices = {ReadBackVertex(-1, -1, face_colour, true), ReadBackVertex(1, -1, face_colour, true),
                   ReadBackVertex(-1, 1, face_colour, true)};
  mesh.indices = {0, 1, 2};
  mesh.ranges.push_back({.first_index = 0, .index_count = 3});
  drawing::RenderScene scene;
  scene.model_serial = 1;
  scene.meshes = {std::make_shared<const drawing::MeshResource>(std::move(mesh))};
  // The second instance sorts first by its path, so its record starts the placement buffer; it is moved to the
  // upper-right quarter.
  std::vector<render::test::PlacedInstance> instances;
  for (double blue : {0.0, 0.8}) {
    render::test::PlacedInstance& instance = instances.emplace_back();
    instance.ids = {blue == 0.0 ? 2u : 1u};
    instance.color = std::array<float, 4>{0.0f, 0.0f, static_cast<float>(blue), 1.0f};
    if (blue != 0.0) instance.transform = cgmath::Affine3<double>::Translation({1.0, 1.0, 0.0});
  }
  scene.instances = render::test::PlacementsOf(instances);
  Upload(std::move(scene));
  const render::detail::RendererState& state = renderer_.State();
  ASSERT_EQ(state.uploaded_scene->draw_batches.size(), 1u);

  gfx::PipelineDesc desc{.index_type = gfx::IndexType::kUInt32};
  render::AddSurfaceVertexLayout(desc);
  render::AddPlacementInstanceLayout(desc, 1, 5, 9, 12);
  const gfx::Pipeline pipeline = MakeProbePipeline(ReadBackSurfaceProbe(), desc);
  gfx_test::DrawCall draw{.element_count = 3, .instance_count = 1};
  draw.bindings.vertex_buffers[0] = state.gpu_meshes[0]->surface_vertices;
  draw.bindings.vertex_buffers[1] = state.uploaded_scene->placement_buffer.Get();
  draw.bindings.index_buffer = state.gpu_meshes[0]->indices;
  const std::vector<uint8_t> pixels =
      gfx_test::DrawInPass(target_, gfx_test::ClearTo({1.0f, 1.0f, 1.0f, 1.0f}), pipeline, {draw});

  // Clip (0.25, 0.25) lies in the moved triangle, clip (-0.5, -0.5) only in the unmoved one.
  EXPECT_EQ(PixelAt(pixels, target_.width, 20, 12), (Rgba{51, 102, 204, 255}));
  EXPECT_EQ(PixelAt(pixels, target_.width, 8, 24), (Rgba{255, 255, 255, 255}));
}

TEST_F(SceneUploadReadBackTest, EdgePointsHoldEachSegmentsColourAndFlag) {
  const std::array<float, 4> red{1.0f, 0.0f, 0.0f, 1.0f};
  drawing::MeshResource mesh;
  mesh.edge_vertices = {ReadBackVertex(-1, ReadBackRowY(10), red, true), ReadBackVertex(1, ReadBackRowY(10), red, true),
                        ReadBackVertex(-1, ReadBackRowY(20), red, false),
                        ReadBackVertex(1, ReadBackRowY(20), red, false)};
  drawing::RenderScene scene;
  scene.model_serial = 1;
  scene.meshes = {std::make_shared<const drawing::MeshResource>(std::move(mesh))};
  scene.instances = render::test::PlacementsOf({render::test::PlacedInstance{}});
  Upload(std::move(scene));
  const render::detail::GpuEdgePoints& edges = renderer_.State().gpu_meshes.at(0)->edges;
  ASSERT_EQ(edges.segment_count, 2);

  gfx::PipelineDesc desc{.primitive = gfx::PrimitiveType::kLines};
  desc.layout.buffers[0] = {.stride = sizeof(render::EdgePoint)};
  desc.layout.attributes[0] = {.offset = offsetof(render::EdgePoint, position), .format = gfx::VertexFormat::kFloat3};
  desc.layout.attributes[1] = {.offset = offsetof(render::EdgePoint, color), .format = gfx::VertexFormat::kFloat4};
  desc.layout.attributes[2] = {.offset = offsetof(render::EdgePoint, explicit_color),
                               .format = gfx::VertexFormat::kFloat};
  const gfx::Pipeline pipeline = MakeProbePipeline(ReadBackEdgeProbe(), desc);
  gfx_test::DrawCall draw{.element_count = 2 * edges.segment_count, .instance_count = 1};
  draw.bindings.vertex_buffers[0] = edges.buffer;
  const std::vector<uint8_t> pixels =
      gfx_test::DrawInPass(target_, gfx_test::ClearTo({1.0f, 1.0f, 1.0f, 1.0f}), pipeline, {draw});

  EXPECT_EQ(PixelAt(pixels, target_.width, 16, 10), (Rgba{255, 0, 0, 255}));
  // A segment without a material of its own: opaque black, not explicit.
  EXPECT_EQ(PixelAt(pixels, target_.width, 16, 20), (Rgba{0, 0, 0, 0}));
}

}  // namespace
