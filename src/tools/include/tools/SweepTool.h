// The sweep tool: sweeps a profile face along a path of edges. With nothing selected, a click on the profile starts
// tracing: the path follows the pointer along connected edges and a click, a drag's release or Enter sweeps. With a
// path selected first (edges, one face's outer boundary, or a group of edges), hovering a face previews the sweep
// and a click on it sweeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "tools/GestureTool.h"
#include "tools/ToolResult.h"

namespace tools {

class SweepTool final : public GestureTool {
 public:
  using Ring = std::vector<cgmath::Point3<double>>;
  using Polygon = std::vector<Ring>;

  // Shown once a traced path has closed; unlike the other messages it does not hold the sweep back.
  static constexpr std::string_view kClosedPathNotice =
      "The path is closed. Click to finish or trace backward to shorten it.";

  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string MeasurementValue() const override { return {}; }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  bool IsTracing() const { return tracing_; }
  const std::optional<model::Face>& Profile() const { return profile_; }
  // In the active context's coordinates; a closed path ends on its first point again.
  const std::vector<cgmath::Point3<double>>& PathPoints() const { return path_points_; }
  const std::vector<model::Edge>& PathEdges() const { return path_edges_; }
  // The faces the sweep would create, while the kernel plans the current profile and path.
  const std::optional<std::vector<Polygon>>& Preview() const { return preview_; }

 private:
  // Where a path starts: nearest the profile's plane, then nearest its centre.
  struct StartKey {
    double plane_distance;
    double centre_distance;
    friend auto operator<=>(const StartKey&, const StartKey&) = default;
  };

  void Reset(ToolContext& context) override;
  // While tracing, false after a reset when the context moved or the profile went away.
  bool KeepsTracing(ToolContext& context);
  void RefreshPreview();
  ToolResult Commit(ToolContext& context);
  // A face (faces only) or an edge of the active context under the pointer; a face in front hides edges behind it.
  [[nodiscard]] std::expected<std::optional<model::DrawingElement>, ToolError> PickUnderPointer(
      ToolContext& context, cgmath::Point2<float> position, bool faces_only) const;
  StartKey StartKeyOf(const cgmath::Point3<double>& point) const;
  // Tracing: the path grows, shrinks or closes toward the edge under the pointer.
  [[nodiscard]] ToolVoidResult TraceToPointer(ToolContext& context, cgmath::Point2<float> position);
  void ExtendTowards(const model::Edge& target);
  // Not tracing: the face under the pointer becomes the profile and the selection the path.
  [[nodiscard]] ToolVoidResult UpdateFromPointer(ToolContext& context, cgmath::Point2<float> position);
  void PlanSelectedPath(const std::vector<model::DrawingElement>& elements, const cgmath::Affine3<double>& transform);

  std::optional<model::Face> profile_;
  std::optional<std::vector<Polygon>> preview_;
  std::vector<cgmath::Point3<double>> path_points_;
  std::vector<model::Edge> path_edges_;
  std::vector<model::Vertex> path_vertices_;
  // A refusal, a planning error or the closed-path notice, shown as the status error.
  std::string message_;
  bool tracing_ = false;
};

}  // namespace tools
