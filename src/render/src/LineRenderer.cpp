// Creation, release and the three draws of the line renderer.
#include "render/LineRenderer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "drawing/scene/MeshResource.h"
#include "gfx/BytesOf.h"
#include "gfx/Device.h"
#include "render/PlacementInstance.h"

namespace render {

namespace {

// An edge is two records in a row, its start and its end, so a step of two records per instance
// moves on by one whole edge.
constexpr int kEdgeRecordStride = 2 * sizeof(EdgePoint);
constexpr int kEdgeEndsStride = 2 * sizeof(drawing::EdgeEnd);
// Each segment is one instance of six vertices, two triangles. The segment layouts hold no
// per-vertex data, so the vertex index alone tells the corners apart.
constexpr int kSegmentVertices = 6;
// `model_lines_shader` reads the placement from this location on.
constexpr int kModelLinesPlacementLocation = 2;

// The line shader is given the viewport size in pixels, so the draws that use it stop here when
// either side is zero.
bool LineViewportEmpty(const drawing::FrameSnapshot& frame) {
  return frame.size.width == 0 || frame.size.height == 0;
}

// Blending over what is drawn, no depth writes, no culling.
gfx::PipelineDesc LinePipelineBase(gfx::Shader shader, int sample_count, std::string label) {
  // The test passes at greater or equal depth, so larger depths are nearer to the viewer, and a
  // line at exactly the depth of a surface still shows.
  return {.shader = shader,
          .cull_mode = gfx::CullMode::kNone,
          .depth = {.compare = gfx::CompareFunc::kGreaterEqual, .write_enabled = false},
          .color = {.blend = gfx::kAlphaBlending},
          .sample_count = sample_count,
          .label = std::move(label)};
}

// Attribute numbers are the shader's input locations. AddEdgeRecordLayout fills the same four in
// the same formats, since both layouts feed lines_shader.
void AddSegmentInstanceLayout(gfx::PipelineDesc& desc) {
  desc.layout.buffers[0] = {.stride = sizeof(LineSegmentInstance), .step = gfx::VertexStep::kPerInstance};
  auto& attributes = desc.layout.attributes;
  attributes[0] = {.offset = offsetof(LineSegmentInstance, start), .format = gfx::VertexFormat::kFloat3};
  attributes[1] = {.offset = offsetof(LineSegmentInstance, end), .format = gfx::VertexFormat::kFloat3};
  attributes[2] = {.offset = offsetof(LineSegmentInstance, color), .format = gfx::VertexFormat::kFloat4};
  attributes[3] = {.offset = offsetof(LineSegmentInstance, explicit_color), .format = gfx::VertexFormat::kFloat};
}

// Slot 1 is bound to the same buffer one record further on, so that locations 0 and 1 read each edge's start and end.
void AddSegmentEndsLayout(gfx::PipelineDesc& desc, int record_stride, int position_offset) {
  for (int slot : {0, 1}) desc.layout.buffers[slot] = {.stride = record_stride, .step = gfx::VertexStep::kPerInstance};
  auto& attributes = desc.layout.attributes;
  attributes[0] = {.buffer_slot = 0, .offset = position_offset, .format = gfx::VertexFormat::kFloat3};
  attributes[1] = {.buffer_slot = 1, .offset = position_offset, .format = gfx::VertexFormat::kFloat3};
}

// Edge points add the colour and its flag of each edge's start.
void AddEdgeRecordLayout(gfx::PipelineDesc& desc) {
  AddSegmentEndsLayout(desc, kEdgeRecordStride, offsetof(EdgePoint, position));
  auto& attributes = desc.layout.attributes;
  attributes[2] = {.buffer_slot = 0, .offset = offsetof(EdgePoint, color), .format = gfx::VertexFormat::kFloat4};
  attributes[3] = {
      .buffer_slot = 0, .offset = offsetof(EdgePoint, explicit_color), .format = gfx::VertexFormat::kFloat};
}

// Edge ends hold where they lie and nothing else.
void AddEdgeEndsLayout(gfx::PipelineDesc& desc) {
  // Locations 2 and 3 stay unset, so this layout goes with black_lines_shader, which needs no
  // colour from the buffer.
  AddSegmentEndsLayout(desc, kEdgeEndsStride, offsetof(drawing::EdgeEnd, position));
}

// Unlike the segment layouts this one steps per vertex, as the instanced pipelines draw plain line
// primitives. The instance step is left to the placements in slot 1, which follow from location 2
// on.
void AddEdgePointLayout(gfx::PipelineDesc& desc) {
  desc.layout.buffers[0] = {.stride = sizeof(EdgePoint), .step = gfx::VertexStep::kPerVertex};
  desc.layout.attributes[0] = {.offset = offsetof(EdgePoint, position), .format = gfx::VertexFormat::kFloat3};
  desc.layout.attributes[1] = {.offset = offsetof(EdgePoint, color), .format = gfx::VertexFormat::kFloat4};
  AddPlacementInstanceLayout(desc, 1, kModelLinesPlacementLocation, -1, -1);
}

}  // namespace

// Shaders come first because the pipelines refer to them. The result is all or nothing: any
// failure goes through fail, which releases whatever was made so far. The depth range flag is only
// stored here, and the draws pass it on to their shaders.
std::expected<void, drawing::SceneError> LineRenderer::Create(int sample_count, bool clip_depth_zero_to_one_flag) {
  clip_depth_zero_to_one = clip_depth_zero_to_one_flag;
  const auto fail = [this](std::string message) {
    Destroy();
    return std::unexpected(drawing::SceneError{.code = drawing::SceneError::kRenderer, .message = std::move(message)});
  };
  lines_shader = gfx::MakeShader(LinesShaderDesc());
  if (!gfx::IsUsable(lines_shader)) return fail("failed to create the line shader");
  black_lines_shader = gfx::MakeShader(LinesShaderDesc(LinesColor::kBlack));
  if (!gfx::IsUsable(black_lines_shader)) return fail("failed to create the line shader");
  model_lines_shader = gfx::MakeShader(ModelLinesShaderDesc());
  if (!gfx::IsUsable(model_lines_shader)) return fail("failed to create the model edge shader");
  plain_model_lines_shader = gfx::MakeShader(ModelLinesShaderDesc({.plain = true}));
  shared_color_model_lines_shader = gfx::MakeShader(ModelLinesShaderDesc({.shared_color = true}));
  plain_shared_color_model_lines_shader = gfx::MakeShader(ModelLinesShaderDesc({.plain = true, .shared_color = true}));
  for (gfx::Shader shader :
       {plain_model_lines_shader, shared_color_model_lines_shader, plain_shared_color_model_lines_shader}) {
    if (!gfx::IsUsable(shader)) return fail("failed to create the model edge shader");
  }

  gfx::PipelineDesc world = LinePipelineBase(lines_shader, sample_count, "world-line-pipeline");
  // Since larger depths are nearer, a positive bias lifts lines towards the viewer, off the
  // surfaces they lie on. The slope part lifts more where the surface is steep to the view.
  world.depth.bias = 1.0f;
  world.depth.bias_slope_scale = 1.0f;
  AddSegmentInstanceLayout(world);
  gfx::PipelineDesc screen = world;
  // Replacing the whole depth state also drops the bias copied from the world pipeline. Screen
  // lines pass everywhere, whatever depth is stored.
  screen.depth = {.compare = gfx::CompareFunc::kAlways, .write_enabled = false};
  screen.label = "screen-line-pipeline";
  gfx::PipelineDesc edge_points = LinePipelineBase(lines_shader, sample_count, "edge-point-line-pipeline");
  edge_points.depth = world.depth;
  AddEdgeRecordLayout(edge_points);
  gfx::PipelineDesc edge_ends = LinePipelineBase(black_lines_shader, sample_count, "edge-end-line-pipeline");
  edge_ends.depth = world.depth;
  AddEdgeEndsLayout(edge_ends);
  // This starts from the base again and not from the world pipeline, so the instanced edges get no
  // depth bias from their pipeline.
  gfx::PipelineDesc instanced = LinePipelineBase(model_lines_shader, sample_count, "instanced-edge-pipeline");
  instanced.primitive = gfx::PrimitiveType::kLines;
  AddEdgePointLayout(instanced);
  // Each variant is a copy that differs in shader and label only, so DrawInstancedEdges can switch
  // between them without changing its bindings.
  const auto instanced_with = [&](gfx::Shader shader, std::string label) {
    gfx::PipelineDesc desc = instanced;
    desc.shader = shader;
    desc.label = std::move(label);
    return desc;
  };

  world_line_pipeline = gfx::MakePipeline(world);
  screen_line_pipeline = gfx::MakePipeline(screen);
  edge_point_line_pipeline = gfx::MakePipeline(edge_points);
  edge_end_line_pipeline = gfx::MakePipeline(edge_ends);
  instanced_edge_pipeline = gfx::MakePipeline(instanced);
  plain_instanced_edge_pipeline =
      gfx::MakePipeline(instanced_with(plain_model_lines_shader, "plain-instanced-edge-pipeline"));
  shared_color_edge_pipeline =
      gfx::MakePipeline(instanced_with(shared_color_model_lines_shader, "shared-color-edge-pipeline"));
  plain_shared_color_edge_pipeline =
      gfx::MakePipeline(instanced_with(plain_shared_color_model_lines_shader, "plain-shared-color-edge-pipeline"));
  gfx::PipelineDesc opaque =
      instanced_with(plain_shared_color_model_lines_shader, "opaque-plain-shared-color-edge-pipeline");
  opaque.color.blend = {};
  opaque_plain_shared_color_edge_pipeline = gfx::MakePipeline(opaque);
  // The pipelines are checked together once all have been made, so one message serves for any of
  // them.
  for (const gfx::Pipeline* pipeline : Pipelines()) {
    if (!gfx::IsUsable(*pipeline)) return fail("failed to create a line render pipeline");
  }
  return {};
}

// Destroy walks this list, so a shader missing from it would never be released. A new member needs
// an entry here and a larger array size.
std::array<gfx::Shader*, 6> LineRenderer::Shaders() {
  return {&lines_shader,
          &black_lines_shader,
          &model_lines_shader,
          &plain_model_lines_shader,
          &shared_color_model_lines_shader,
          &plain_shared_color_model_lines_shader};
}

// Both Create's final check and Destroy go through this list, so a pipeline left out would be
// neither checked nor released.
std::array<gfx::Pipeline*, 9> LineRenderer::Pipelines() {
  return {&world_line_pipeline,
          &screen_line_pipeline,
          &edge_point_line_pipeline,
          &edge_end_line_pipeline,
          &instanced_edge_pipeline,
          &plain_instanced_edge_pipeline,
          &shared_color_edge_pipeline,
          &plain_shared_color_edge_pipeline,
          &opaque_plain_shared_color_edge_pipeline};
}

void LineRenderer::Destroy() {
  // Once the device is gone there is nothing to release, and the handles are only cleared.
  // Clearing them in either case lets Destroy run again, as it does when it follows a failed
  // Create.
  const bool device = gfx::IsValid();
  // Pipelines are released before the shaders they were made from.
  for (gfx::Pipeline* pipeline : Pipelines()) {
    if (device) gfx::Destroy(*pipeline);
    *pipeline = {};
  }
  for (gfx::Shader* shader : Shaders()) {
    if (device) gfx::Destroy(*shader);
    *shader = {};
  }
}

void LineRenderer::DrawSegments(std::span<const cgmath::Point3<double>> points, const std::array<float, 4>& color,
                                const drawing::FrameSnapshot& frame, const ViewConstants& view, float width,
                                bool depth_tested, bool depth_clamp) const {
  // Written as a negation so that a NaN width is turned away along with zero and negative ones. A
  // segment needs two points.
  if (!(width > 0.0f) || points.size() < 2) return;
  const std::vector<LineSegmentInstance> instances = MakeLineSegmentInstances(points, color);
  // The buffer lives for this call only. It is destroyed at the end whether or not anything was
  // drawn, so no path may return in between.
  const gfx::Buffer buffer =
      gfx::MakeBuffer({.data = std::as_bytes(std::span(instances)), .label = "transient-line-segments"});
  if (gfx::IsUsable(buffer) && !instances.empty() && !LineViewportEmpty(frame)) {
    gfx::ApplyPipeline(depth_tested ? world_line_pipeline : screen_line_pipeline);
    gfx::Bindings bindings;
    bindings.vertex_buffers[0] = buffer;
    gfx::ApplyBindings(bindings);
    // The points are used as they are, hence the identity model matrix. The options for grey mix
    // and dots stay zero and no clip planes are filled in, so section planes do not cut these
    // segments.
    const LinesVsParams params{.view_projection = view.view_projection,
                               .model = kIdentityMatrix,
                               .viewport_params = {static_cast<float>(frame.size.width),
                                                   static_cast<float>(frame.size.height), width, LowerClipDepth()},
                               .options = {0.0f, 0.0f, 0.0f, depth_clamp ? 1.0f : 0.0f}};
    gfx::ApplyUniforms(kVsParamsSlot, gfx::BytesOf(params));
    gfx::Draw(0, kSegmentVertices, static_cast<int>(instances.size()));
  }
  gfx::Destroy(buffer);
}

void LineRenderer::DrawEdgePoints(gfx::Buffer edges, int edge_count, const drawing::FrameSnapshot& frame,
                                  const ViewConstants& view, const Matrix4& model, float width, float grey_mix,
                                  bool dotted, std::span<const cgmath::Plane3<double>> section_planes,
                                  int first_edge) const {
  // The record size must belong to the pipeline: this one steps by two EdgePoint records, and the
  // byte offsets are worked out from the same size.
  DrawEdgeRecords(edge_point_line_pipeline, sizeof(EdgePoint), edges, edge_count, frame, view, model, width, grey_mix,
                  dotted, section_planes, first_edge);
}

void LineRenderer::DrawEdgeEnds(gfx::Buffer edges, int edge_count, const drawing::FrameSnapshot& frame,
                                const ViewConstants& view, const Matrix4& model, float width, float grey_mix,
                                bool dotted, std::span<const cgmath::Plane3<double>> section_planes,
                                int first_edge) const {
  // The same draw with the smaller records and the black shader. Passing a buffer of EdgePoint
  // records here would read positions from the wrong bytes.
  DrawEdgeRecords(edge_end_line_pipeline, sizeof(drawing::EdgeEnd), edges, edge_count, frame, view, model, width,
                  grey_mix, dotted, section_planes, first_edge);
}

void LineRenderer::DrawEdgeRecords(gfx::Pipeline pipeline, int record_size, gfx::Buffer edges, int edge_count,
                                   const drawing::FrameSnapshot& frame, const ViewConstants& view, const Matrix4& model,
                                   float width, float grey_mix, bool dotted,
                                   std::span<const cgmath::Plane3<double>> section_planes, int first_edge) const {
  if (edge_count <= 0 || !(width > 0.0f) || LineViewportEmpty(frame)) return;
  gfx::ApplyPipeline(pipeline);
  gfx::Bindings bindings;
  // The offsets are in bytes and first_edge counts whole edges. With 12-byte records, first_edge 3
  // starts slot 0 at 3 * 2 * 12 = 72 and slot 1 at 84, so that instance 0 reads both ends of edge
  // 3.
  const int first_point_offset = first_edge * 2 * record_size;
  bindings.vertex_buffers[0] = edges;
  bindings.vertex_buffer_offsets[0] = first_point_offset;
  bindings.vertex_buffers[1] = edges;
  bindings.vertex_buffer_offsets[1] = first_point_offset + record_size;
  gfx::ApplyBindings(bindings);
  LinesVsParams params{.view_projection = view.view_projection,
                       .model = model,
                       .viewport_params = {static_cast<float>(frame.size.width), static_cast<float>(frame.size.height),
                                           width, LowerClipDepth()},
                       .options = {0.0f, grey_mix, dotted ? 1.0f : 0.0f, 0.0f}};
  // The planes must be in place before the uniforms are applied, since those are passed as the
  // bytes of params.
  FillClipPlanes(params.clip_planes, section_planes, frame);
  gfx::ApplyUniforms(kVsParamsSlot, gfx::BytesOf(params));
  gfx::Draw(0, kSegmentVertices, edge_count);
}

void LineRenderer::DrawInstancedEdges(gfx::Buffer edges, int edge_count, gfx::Buffer instances, int instance_offset,
                                      int instance_count, const drawing::FrameSnapshot& frame,
                                      const ViewConstants& view, float grey_mix,
                                      std::span<const cgmath::Plane3<double>> section_planes,
                                      const std::optional<std::array<float, 4>>& shared_color, int first_edge) const {
  // There is no width to check, because these edges are drawn as line primitives.
  if (edge_count <= 0 || instance_count <= 0) return;
  ModelLinesVsParams params{
      .view_projection = view.view_projection,
      .options = ModelLinesOptions(grey_mix, frame.camera.IsPerspective(), clip_depth_zero_to_one),
      .shared_color = shared_color.value_or(std::array<float, 4>{})};
  FillClipPlanes(params.clip_planes, section_planes, frame);
  constexpr std::array<float, 4> kNoPlane{};
  // An unused plane slot is all zeros. Looking at the filled slots makes the choice follow what
  // the shader will receive and not the length of section_planes. With no plane set, the plain
  // shaders do.
  const bool clipped = std::ranges::any_of(params.clip_planes, [&](const auto& plane) { return plane != kNoPlane; });
  if (shared_color) {
    // Blending an opaque colour leaves the colour itself, and without it the rasteriser reads no target samples.
    const bool opaque = (*shared_color)[3] == 1.0f;
    // Clipping is decided before opacity, so an opaque colour with a section plane still takes the
    // blended pipeline. Without planes, alpha 1 takes the opaque one and alpha 0.5 the plain
    // blended one.
    gfx::ApplyPipeline(clipped  ? shared_color_edge_pipeline
                       : opaque ? opaque_plain_shared_color_edge_pipeline
                                : plain_shared_color_edge_pipeline);
  } else {
    gfx::ApplyPipeline(clipped ? instanced_edge_pipeline : plain_instanced_edge_pipeline);
  }
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = edges;
  bindings.vertex_buffers[1] = instances;
  // This offset is in bytes and selects the first placement. The first edge is selected by the
  // draw's first vertex instead.
  bindings.vertex_buffer_offsets[1] = instance_offset;
  gfx::ApplyBindings(bindings);
  gfx::ApplyUniforms(kVsParamsSlot, gfx::BytesOf(params));
  // Each edge is two vertices: first_edge 3 with edge_count 10 draws vertices 6 to 25, once for
  // each placement.
  gfx::Draw(2 * first_edge, 2 * edge_count, instance_count);
}

}  // namespace render
