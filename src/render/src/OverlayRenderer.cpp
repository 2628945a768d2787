// Creation and release of the overlay objects, and the two fill draws.
#include "render/OverlayRenderer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "detail/OverlayStipple.h"
#include "gfx/BytesOf.h"
#include "gfx/Device.h"
#include "render/Matrix4.h"
#include "render/ModelShaders.h"
#include "render/PlacementInstance.h"
#include "render/SurfaceVertex.h"

namespace render {

namespace {

// Creates the pipelines for overlay fills, draws solid and stippled triangles with them, and
// releases them again. Create has to succeed before a draw, as the draws use the handles it
// stores. Solid fills go through the model shader with neutral inputs, while stippled fills have
// their own shader and plain positions. Each kind has one pipeline with a depth test and one
// without. A draw builds a vertex buffer for its triangles, applies pipeline, bindings and
// uniforms, and destroys the buffer before it returns.
constexpr float kMinStipplePixelScale = 0.01f;
// The identity placement is read per instance from this slot, beside the surface vertices.
constexpr int kOverlayInstanceSlot = 1;

// Triangles without culling, blended over what is drawn, never writing depth.
gfx::PipelineDesc OverlayTrianglePipeline(gfx::Shader shader, int sample_count, bool depth_tested, std::string label) {
  // Greater or equal means that the larger depth value is in front, and that a fill lying at the
  // same depth as a surface still shows. Without an index buffer, every three vertices in order
  // form a triangle.
  return {.shader = shader,
          .primitive = gfx::PrimitiveType::kTriangles,
          .index_type = gfx::IndexType::kNone,
          .cull_mode = gfx::CullMode::kNone,
          .face_winding = gfx::FaceWinding::kCounterClockwise,
          .depth = {.compare = depth_tested ? gfx::CompareFunc::kGreaterEqual : gfx::CompareFunc::kAlways,
                    .write_enabled = false},
          .color = {.blend = gfx::kAlphaBlending},
          .sample_count = sample_count,
          .label = std::move(label)};
}

// The vertex layout has to match what DrawSolidTriangles binds: surface vertices in their own slot
// and one placement per instance in kOverlayInstanceSlot.
gfx::PipelineDesc SolidFillPipeline(gfx::Shader model_shader, int sample_count, bool depth_tested, std::string label) {
  gfx::PipelineDesc desc = OverlayTrianglePipeline(model_shader, sample_count, depth_tested, std::move(label));
  AddSurfaceVertexLayout(desc);
  AddPlacementInstanceLayout(desc, kOverlayInstanceSlot, kSurfacePlacementLocation, kSurfaceNormalAxesLocation,
                             kSurfaceInstanceColorLocation);
  return desc;
}

gfx::PipelineDesc StipplePipeline(gfx::Shader stipple_shader, int sample_count, bool depth_tested, std::string label) {
  gfx::PipelineDesc desc = OverlayTrianglePipeline(stipple_shader, sample_count, depth_tested, std::move(label));
  // The stride of 12 bytes is one std::array<float, 3>, the element DrawStipple uploads.
  desc.layout.buffers[0] = {.stride = 3 * sizeof(float), .step = gfx::VertexStep::kPerVertex};
  desc.layout.attributes[0] = {.offset = 0, .format = gfx::VertexFormat::kFloat3};
  return desc;
}

drawing::SceneError OverlayFailure(std::string message) {
  return {.code = drawing::SceneError::kRenderer, .message = std::move(message)};
}

}  // namespace

// The model shader, views and samplers stay the caller's: Destroy clears the stored handles of the
// views and samplers but does not release them. They must therefore stay alive as long as fills
// are drawn. The stipple shader is made here and is released by DestroyStipple.
std::expected<void, drawing::SceneError> OverlayRenderer::Create(gfx::Shader model_shader, int sample_count,
                                                                 gfx::View white, gfx::Sampler surface,
                                                                 gfx::View fallback_shadow, gfx::Sampler shadow) {
  // A failure at any step releases what the earlier steps created, so a failed Create leaves no
  // half-built renderer behind.
  const auto fail = [this](std::string message) {
    Destroy();
    return std::unexpected(OverlayFailure(std::move(message)));
  };
  // Overlay points are already in world space, but the model shader still reads a placement per
  // instance, so one identity placement is kept for all solid fills.
  const PlacementInstance identity = MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt);
  identity_instance = gfx::MakeBuffer({.data = gfx::BytesOf(identity), .label = "overlay-identity-instance"});
  if (!gfx::IsUsable(identity_instance)) return fail("failed to create the overlay instance buffer");

  white_view = white;
  surface_sampler = surface;
  fallback_shadow_view = fallback_shadow;
  shadow_sampler = shadow;
  // Both pipelines differ only in their depth test: the world one is hidden by nearer surfaces,
  // the screen one draws over everything.
  overlay_world_triangles =
      gfx::MakePipeline(SolidFillPipeline(model_shader, sample_count, true, "overlay-world-triangles"));
  overlay_screen_triangles =
      gfx::MakePipeline(SolidFillPipeline(model_shader, sample_count, false, "overlay-screen-triangles"));
  if (!gfx::IsUsable(overlay_world_triangles) || !gfx::IsUsable(overlay_screen_triangles)) {
    return fail("failed to create an overlay render pipeline");
  }

  stipple_shader = gfx::MakeShader(detail::StippleShaderDesc());
  if (!gfx::IsUsable(stipple_shader)) return fail("failed to create stipple shader");
  stipple_world_triangles =
      gfx::MakePipeline(StipplePipeline(stipple_shader, sample_count, true, "stipple-world-triangles"));
  stipple_screen_triangles =
      gfx::MakePipeline(StipplePipeline(stipple_shader, sample_count, false, "stipple-screen-triangles"));
  if (!gfx::IsUsable(stipple_world_triangles) || !gfx::IsUsable(stipple_screen_triangles)) {
    return fail("failed to create stipple pipeline");
  }
  return {};
}

// The handles are cleared even when gfx is no longer valid and nothing can be released, so no
// stale handle remains and a second call finds only empty ones.
void OverlayRenderer::Destroy() {
  DestroyStipple();
  if (gfx::IsValid()) {
    gfx::Destroy(overlay_world_triangles);
    gfx::Destroy(overlay_screen_triangles);
    gfx::Destroy(identity_instance);
  }
  overlay_world_triangles = overlay_screen_triangles = {};
  identity_instance = {};
  white_view = fallback_shadow_view = {};
  surface_sampler = shadow_sampler = {};
}

void OverlayRenderer::DestroyStipple() {
  if (gfx::IsValid()) {
    // The pipelines go before the shader they were made from.
    gfx::Destroy(stipple_world_triangles);
    gfx::Destroy(stipple_screen_triangles);
    gfx::Destroy(stipple_shader);
  }
  stipple_world_triangles = stipple_screen_triangles = {};
  stipple_shader = {};
}

// The pipeline passed in must have the layout of SolidFillPipeline; it also decides whether the
// fill is depth tested. An empty list returns before a buffer of size zero would be requested.
void OverlayRenderer::DrawSolidTriangles(std::span<const cgmath::Point3<double>> triangles,
                                         const drawing::OverlayColor& color, gfx::Pipeline pipeline,
                                         const ViewConstants& view) const {
  if (triangles.empty()) return;
  std::vector<SurfaceVertex> vertices;
  vertices.reserve(triangles.size());
  for (const cgmath::Point3<double>& point : triangles) {
    // Each vertex carries the overlay colour itself, so one shared identity instance serves fills
    // of any colour.
    vertices.push_back({.position = ToFloatPoint(point),
                        .normal = {0.0f, 0.0f, 0.0f},
                        .color = color,
                        .appearance_mask = kAppearanceOwnMaterial,
                        .uv = {0.0f, 0.0f, 1.0f}});
  }
  const gfx::Buffer buffer =
      gfx::MakeBuffer({.data = std::as_bytes(std::span(vertices)), .label = "view-drawing-buffer"});
  if (gfx::IsUsable(buffer)) {
    gfx::ApplyPipeline(pipeline);
    gfx::Bindings bindings;
    bindings.vertex_buffers[kSurfaceVertexSlot] = buffer;
    bindings.vertex_buffers[kOverlayInstanceSlot] = identity_instance;
    bindings.textures[kSurfaceImageSlot] = white_view;
    bindings.samplers[kSurfaceSamplerSlot] = surface_sampler;
    bindings.textures[kShadowMapSlot] = fallback_shadow_view;
    bindings.samplers[kShadowSamplerSlot] = shadow_sampler;
    gfx::ApplyBindings(bindings);
    // Everything but the view projection stays 0: no lighting, shadow, clipping, x-ray or fade.
    const ModelVsParams params{.view_projection = view.view_projection};
    gfx::ApplyUniforms(kVsParamsSlot, gfx::BytesOf(params));
    // One instance, because the instance buffer holds a single identity placement.
    gfx::Draw(0, static_cast<int>(vertices.size()), 1);
  }
  // Outside the check so that it also runs when the buffer is not usable. The buffer belongs to
  // this call alone and would leak otherwise.
  gfx::Destroy(buffer);
}

// The colour is a uniform here and not part of the vertices, so one call draws one colour.
void OverlayRenderer::DrawStipple(std::span<const cgmath::Point3<double>> triangles, const drawing::OverlayColor& color,
                                  const drawing::FrameSnapshot& frame, const ViewConstants& view,
                                  bool depth_tested) const {
  if (triangles.empty()) return;
  std::vector<std::array<float, 3>> positions;
  positions.reserve(triangles.size());
  for (const cgmath::Point3<double>& point : triangles) positions.push_back(ToFloatPoint(point));
  const gfx::Buffer buffer =
      gfx::MakeBuffer({.data = std::as_bytes(std::span(positions)), .label = "stipple-triangle-vertices"});
  if (gfx::IsUsable(buffer)) {
    // Chosen by a flag, whereas DrawSolidTriangles is handed its pipeline by the caller.
    gfx::ApplyPipeline(depth_tested ? stipple_world_triangles : stipple_screen_triangles);
    gfx::Bindings bindings;
    bindings.vertex_buffers[0] = buffer;
    gfx::ApplyBindings(bindings);
    const detail::StippleVsParams vs_params{.view_projection = view.view_projection};
    // The lower bound keeps the scale passed to the shader above zero: 0 becomes 0.01, while 2
    // stays 2.
    const detail::StippleFsParams fs_params{
        .color = color, .options = {std::max(frame.pixel_scale, kMinStipplePixelScale), 0.0f, 0.0f, 0.0f}};
    gfx::ApplyUniforms(detail::kStippleVsParamsSlot, gfx::BytesOf(vs_params));
    gfx::ApplyUniforms(detail::kStippleFsParamsSlot, gfx::BytesOf(fs_params));
    gfx::Draw(0, static_cast<int>(positions.size()), 1);
  }
  gfx::Destroy(buffer);
}

}  // namespace render
