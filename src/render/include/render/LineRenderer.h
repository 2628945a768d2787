// The line shaders and pipelines that draw every line of a view except the reference axes: model edge sets as
// screen-aligned quads of a width (optionally dotted), a mesh's edges for all its placements as hardware lines, and
// transient segments built each frame.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "drawing/FrameSnapshot.h"
#include "drawing/scene/SceneError.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "gfx/Handles.h"
#include "gfx/ShaderDesc.h"
#include "render/ClipPlanes.h"
#include "render/Matrix4.h"
#include "render/ModelShaders.h"
#include "render/ViewConstants.h"

namespace render {

// One segment drawn as a quad, read per instance.
struct LineSegmentInstance {
  std::array<float, 3> start{};  // world point
  std::array<float, 3> end{};
  std::array<float, 4> color{};
  float explicit_color = 0.0f;  // 1: the line's own colour; 0: the inherited one, by the inherited-colour weight
};
static_assert(sizeof(LineSegmentInstance) == 44);

// An edge buffer holds two consecutive edge points per edge.
struct EdgePoint {
  std::array<float, 3> position{};  // model coordinates
  std::array<float, 4> color{};
  float explicit_color = 0.0f;
};
static_assert(sizeof(EdgePoint) == 32);

// Vertex block of `lines_shader`, slot 0.
struct LinesVsParams {
  Matrix4 view_projection{};
  Matrix4 model{};
  Vec4 inherited_color{};
  Vec4 viewport_params{};  // logical viewport width and height, line width in logical pixels, lower clip depth
  Vec4 options{};          // inherited-colour weight, grey mix, dotted (above 0.5), depth clamp (above 0.5)
  ClipPlanes clip_planes{};
};
static_assert(sizeof(LinesVsParams) == 240);
static_assert(offsetof(LinesVsParams, inherited_color) == 128 && offsetof(LinesVsParams, clip_planes) == 176);

// Vertex block of `model_lines_shader`, slot 0.
struct ModelLinesVsParams {
  Matrix4 view_projection{};
  Vec4 options{};  // grey mix, depth scale offset, depth w-offset, 0
  ClipPlanes clip_planes{};
  Vec4 shared_color{};  // every edge's colour, read by the shared-colour programs only
};
static_assert(sizeof(ModelLinesVsParams) == 160);
static_assert(offsetof(ModelLinesVsParams, clip_planes) == 80);

// Both shaders discard fragments on the negative side of any clip plane. `lines_shader` draws six vertices per
// segment instance; `model_lines_shader` draws edge points as lines, once per placement instance.
// The black `lines_shader` reads only where the segments start and end (locations 0 and 1) and draws them in opaque
// black as their own colour: soft and hidden edges, which come as their ends alone (drawing::EdgeEnd).
enum class LinesColor { kPerSegment, kBlack };
[[nodiscard]] gfx::ShaderDesc LinesShaderDesc(LinesColor color = LinesColor::kPerSegment);
// The plain `model_lines_shader` leaves the clip planes out, for draws where none is set; the shared-colour one takes
// every edge's colour from the block instead of from its points.
struct ModelLinesVariant {
  bool plain = false;
  bool shared_color = false;
};
[[nodiscard]] gfx::ShaderDesc ModelLinesShaderDesc(ModelLinesVariant variant = {});

// One instance per consecutive pair of points, in the given colour as the line's own; a last unpaired point is left
// out.
[[nodiscard]] std::vector<LineSegmentInstance> MakeLineSegmentInstances(std::span<const cgmath::Point3<double>> points,
                                                                        const std::array<float, 4>& color);

// Options of `model_lines_shader`: the grey mix and the depth offsets that pull edges slightly towards the eye, so
// that under reversed depth they win against the faces they bound.
[[nodiscard]] Vec4 ModelLinesOptions(float grey_mix, bool perspective, bool clip_depth_zero_to_one);

class LineRenderer {
 public:
  // Fails with code 2 after destroying whatever it made.
  [[nodiscard]] std::expected<void, drawing::SceneError> Create(int sample_count, bool clip_depth_zero_to_one);
  // Safe after the graphics device is gone; leaves every id 0.
  void Destroy();

  // The draws run inside a render pass. Points come in consecutive pairs; the segments' buffer lives for this draw.
  void DrawSegments(std::span<const cgmath::Point3<double>> points, const std::array<float, 4>& color,
                    const drawing::FrameSnapshot& frame, const ViewConstants& view, float width, bool depth_tested,
                    bool depth_clamp) const;
  // The three draw `edge_count` edges of the buffer from its edge `first_edge` on.
  void DrawEdgePoints(gfx::Buffer edges, int edge_count, const drawing::FrameSnapshot& frame, const ViewConstants& view,
                      const Matrix4& model, float width, float grey_mix, bool dotted,
                      std::span<const cgmath::Plane3<double>> section_planes, int first_edge = 0) const;
  // The same for a buffer of edge ends (drawing::EdgeEnd), drawn black.
  void DrawEdgeEnds(gfx::Buffer edges, int edge_count, const drawing::FrameSnapshot& frame, const ViewConstants& view,
                    const Matrix4& model, float width, float grey_mix, bool dotted,
                    std::span<const cgmath::Plane3<double>> section_planes, int first_edge = 0) const;
  // `shared_color`, when given, must be the colour of every edge point: the edges are then drawn in it without
  // passing a colour per line.
  void DrawInstancedEdges(gfx::Buffer edges, int edge_count, gfx::Buffer instances, int instance_offset,
                          int instance_count, const drawing::FrameSnapshot& frame, const ViewConstants& view,
                          float grey_mix, std::span<const cgmath::Plane3<double>> section_planes,
                          const std::optional<std::array<float, 4>>& shared_color = std::nullopt,
                          int first_edge = 0) const;

  gfx::Shader lines_shader;
  gfx::Shader black_lines_shader;
  gfx::Shader model_lines_shader;
  gfx::Shader plain_model_lines_shader;
  gfx::Shader shared_color_model_lines_shader;
  gfx::Shader plain_shared_color_model_lines_shader;
  gfx::Pipeline world_line_pipeline;
  gfx::Pipeline screen_line_pipeline;
  gfx::Pipeline edge_point_line_pipeline;
  gfx::Pipeline edge_end_line_pipeline;
  gfx::Pipeline instanced_edge_pipeline;
  gfx::Pipeline plain_instanced_edge_pipeline;  // for draws without clip planes
  gfx::Pipeline shared_color_edge_pipeline;     // for edges of one colour
  gfx::Pipeline plain_shared_color_edge_pipeline;
  gfx::Pipeline opaque_plain_shared_color_edge_pipeline;  // the same for an opaque colour: nothing to blend
  bool clip_depth_zero_to_one = ClipDepthZeroToOne();

 private:
  [[nodiscard]] float LowerClipDepth() const { return clip_depth_zero_to_one ? 0.0f : -1.0f; }
  // Every program and pipeline the renderer makes, for the checks after making them and for Destroy.
  [[nodiscard]] std::array<gfx::Shader*, 6> Shaders();
  [[nodiscard]] std::array<gfx::Pipeline*, 9> Pipelines();
  // Draws records of `record_size` bytes, two per edge, with `pipeline`.
  void DrawEdgeRecords(gfx::Pipeline pipeline, int record_size, gfx::Buffer edges, int edge_count,
                       const drawing::FrameSnapshot& frame, const ViewConstants& view, const Matrix4& model,
                       float width, float grey_mix, bool dotted, std::span<const cgmath::Plane3<double>> section_planes,
                       int first_edge) const;
};

}  // namespace render
