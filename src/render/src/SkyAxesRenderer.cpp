// The background and reference-axes passes: their vertex tables, objects and draws.
#include "render/SkyAxesRenderer.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "gfx/BytesOf.h"
#include "gfx/Device.h"

namespace render {

namespace {

// One triangle covering the whole viewport in normalised device coordinates.
constexpr std::array<float, 6> kSkyTriangle{-1, -1, 3, -1, -1, 3};

// One end of a line as the GPU reads it. It holds no position: the positions arrive with each draw
// in AxesVsParams::ndc_positions, so the buffer is filled once and serves every view.
struct AxesVertex {
  float vertex_index = 0;
  std::array<float, 4> color{};
  float negative = 0;
};
// The vertices are uploaded as raw bytes, so padding would become part of the buffer: 4 + 16 + 4
// bytes leave none.
static_assert(sizeof(AxesVertex) == 24);

constexpr std::array<float, 4> AxesColor(int red, int green, int blue) {
  return {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f,
          1.0f};
}

// Two vertices per half: +x, -x, +y, -y, +z, -z.
constexpr std::array<AxesVertex, kAxesVertexCount> MakeAxesVertices() {
  const std::array<std::array<float, 4>, 3> colors{AxesColor(211, 47, 47), AxesColor(46, 173, 74),
                                                   AxesColor(41, 98, 255)};
  std::array<AxesVertex, kAxesVertexCount> vertices{};
  for (size_t i = 0; i < kAxesVertexCount; ++i) {
    // i / 4 picks the axis and (i / 2) % 2 the half: i = 6 gives 6 / 4 = 1, the green y axis, and
    // 3 % 2 = 1, its negative half.
    vertices[i] = {
        .vertex_index = static_cast<float>(i), .color = colors[i / 4], .negative = (i / 2) % 2 == 1 ? 1.0f : 0.0f};
  }
  return vertices;
}

constexpr std::array<AxesVertex, kAxesVertexCount> kAxesVertices = MakeAxesVertices();

drawing::SceneError SkyAxesFailure(std::string message) {
  return {.code = drawing::SceneError::kRenderer, .message = std::move(message)};
}

// Settings shared by both pipelines. Depth always passes and is never written, so draw order alone
// decides what these passes cover, and later surfaces are depth-tested as if nothing had been
// drawn here.
gfx::PipelineDesc SkyAxesPipelineDesc(gfx::Shader shader, gfx::PrimitiveType primitive, int sample_count,
                                      std::string label) {
  return {.shader = shader,
          .primitive = primitive,
          .cull_mode = gfx::CullMode::kNone,
          .depth = {.compare = gfx::CompareFunc::kAlways, .write_enabled = false},
          .sample_count = sample_count,
          .label = std::move(label)};
}

}  // namespace

// Makes the sky objects, then the axes objects, and stops at the first one that is not usable. The
// handles are overwritten without being released, so Destroy has to run before a second call.
std::expected<void, drawing::SceneError> SkyAxesRenderer::Create(int sample_count) {
  sky_buffer_ = gfx::MakeBuffer({.data = gfx::BytesOf(kSkyTriangle), .label = "sky-background-vertices"});
  if (!gfx::IsUsable(sky_buffer_)) {
    DestroySky();
    return std::unexpected(SkyAxesFailure("failed to create the sky background buffer"));
  }
  sky_shader_ = gfx::MakeShader(SkyShaderDesc());
  if (!gfx::IsUsable(sky_shader_)) {
    DestroySky();
    return std::unexpected(SkyAxesFailure("failed to create the sky background shader"));
  }
  gfx::PipelineDesc sky =
      SkyAxesPipelineDesc(sky_shader_, gfx::PrimitiveType::kTriangles, sample_count, "sky-background-pipeline");
  // Two 4-byte floats per vertex, the packing of kSkyTriangle.
  sky.layout.buffers[0].stride = 8;
  sky.layout.attributes[0] = {.format = gfx::VertexFormat::kFloat2};
  sky_pipeline_ = gfx::MakePipeline(sky);
  if (!gfx::IsUsable(sky_pipeline_)) {
    DestroySky();
    return std::unexpected(SkyAxesFailure("failed to create the sky background pipeline"));
  }

  // The sky objects exist by now, so a failure from here on releases them too; the caller never
  // keeps a sky without axes.
  const auto fail_axes = [this](std::string message) {
    Destroy();
    return std::unexpected(SkyAxesFailure(std::move(message)));
  };
  axes_buffer_ = gfx::MakeBuffer({.data = gfx::BytesOf(kAxesVertices), .label = "reference-axes-vertices"});
  if (!gfx::IsUsable(axes_buffer_)) return fail_axes("failed to create the reference axes buffer");
  axes_shader_ = gfx::MakeShader(AxesShaderDesc());
  if (!gfx::IsUsable(axes_shader_)) return fail_axes("failed to create the reference axes shader");
  gfx::PipelineDesc axes =
      SkyAxesPipelineDesc(axes_shader_, gfx::PrimitiveType::kLines, sample_count, "reference-axes-pipeline");
  axes.layout.buffers[0].stride = sizeof(AxesVertex);
  // The locations 0, 1 and 2 must agree with the inputs of the axes shader; the offsets come out
  // as 0, 4 and 20.
  axes.layout.attributes[0] = {.offset = offsetof(AxesVertex, vertex_index), .format = gfx::VertexFormat::kFloat};
  axes.layout.attributes[1] = {.offset = offsetof(AxesVertex, color), .format = gfx::VertexFormat::kFloat4};
  axes.layout.attributes[2] = {.offset = offsetof(AxesVertex, negative), .format = gfx::VertexFormat::kFloat};
  axes_pipeline_ = gfx::MakePipeline(axes);
  if (!gfx::IsUsable(axes_pipeline_)) return fail_axes("failed to create the reference axes pipeline");
  return {};
}

void SkyAxesRenderer::Destroy() {
  DestroyAxes();
  DestroySky();
}

// Releases in the reverse order of creation, so the pipeline goes before the shader it was built
// from. Resetting the handles keeps a repeated call from passing old ids, and lets Create use this
// after a partial failure.
void SkyAxesRenderer::DestroySky() {
  gfx::Destroy(sky_pipeline_);
  gfx::Destroy(sky_shader_);
  gfx::Destroy(sky_buffer_);
  sky_pipeline_ = {};
  sky_shader_ = {};
  sky_buffer_ = {};
}

void SkyAxesRenderer::DestroyAxes() {
  gfx::Destroy(axes_pipeline_);
  gfx::Destroy(axes_shader_);
  gfx::Destroy(axes_buffer_);
  axes_pipeline_ = {};
  axes_shader_ = {};
  axes_buffer_ = {};
}

// Needs a successful Create and an open pass with the same sample count. It has to come before the
// other draws of a view: the triangle fills the viewport without a depth test and would paint over
// them.
void SkyAxesRenderer::DrawSky(const ViewConstants& view, const drawing::Environment& environment) const {
  gfx::ApplyPipeline(sky_pipeline_);
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = sky_buffer_;
  gfx::ApplyBindings(bindings);
  const SkyFsParams params = MakeSkyFsParams(view, environment);
  gfx::ApplyUniforms(kSkyAxesParamsSlot, gfx::BytesOf(params));
  gfx::Draw(0, 3, 1);
}

// The endpoints are computed anew for each draw, so a moved camera or frame needs no buffer
// update. target_size must be the pixel size of the pass's target, because the origin is also
// handed over in pixels. Without a depth test the lines cover whatever was drawn before them,
// which is why the place of this call in the view's order matters.
void SkyAxesRenderer::DrawAxes(const ViewConstants& view, cgmath::Size<int32_t> target_size,
                               const cgmath::Affine3<double>& axes_frame) const {
  gfx::ApplyPipeline(axes_pipeline_);
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = axes_buffer_;
  gfx::ApplyBindings(bindings);
  const AxesVsParams params = MakeAxesVsParams(ComputeAxesEndpoints(view, axes_frame), target_size);
  gfx::ApplyUniforms(kSkyAxesParamsSlot, gfx::BytesOf(params));
  gfx::Draw(0, static_cast<int>(kAxesVertexCount), 1);
}

}  // namespace render
