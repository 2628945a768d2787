// What the bevel tool shows: the edges under the pointer or chosen, the reference faces, the planned surfaces as a
// translucent preview, the limiting edges in red, and the status bar.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/PolygonOverlay.h"
#include "drawing/OverlayCommand.h"
#include "model/Vertex.h"
#include "tools/BevelTool.h"

namespace tools {
namespace {

// Draws the bevel tool's state for the current phase and fills the status bar to match. While
// edges are being chosen it shows the hovered ones; while the value is being set it layers
// reference faces, the planned surfaces or the bare edges, and the limiting edges. Once the bevel
// is applied nothing is drawn and only the status remains. Each group sets color, width and line
// style before drawing, because DrawEdgeLines and DrawClosedStrip use whatever style the view
// holds.
constexpr drawing::OverlayColor kBevelEdgeColor{0.15f, 0.4f, 0.9f, 1};
constexpr drawing::OverlayColor kReferenceFaceColor{0.95f, 0.55f, 0.1f, 1};
constexpr drawing::OverlayColor kPreviewFill{0.2f, 0.5f, 1.0f, 0.25f};
constexpr drawing::OverlayColor kPreviewOutline{0.1f, 0.35f, 1.0f, 1};
constexpr drawing::OverlayColor kLimitColor{0.9f, 0.1f, 0.1f, 1};
constexpr float kBevelEdgeWidth = 3;
constexpr float kReferenceFaceWidth = 2;
constexpr float kLimitWidth = 4;
constexpr int32_t kDashed = 1;

constexpr std::array<std::string_view, 3> kFilletSteps{"Edge", "Radius", "Adjust"};
constexpr std::array<std::string_view, 3> kDistanceSteps{"Edge", "Distance", "Adjust"};
constexpr std::array kFilletHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"+", "-"}, "Segments"},
                                  KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kChamferHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kBevelHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ALT"}, "Other face"},
                                 KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kAppliedHints{KeyHint{{"ENTER"}, "Apply value"}};
constexpr std::array kFilletExamples{InputExample{"20mm", "Radius"}, InputExample{"8s", "Segments"}};
constexpr std::array kChamferExamples{InputExample{"20mm", "Distance"}};
constexpr std::array kBevelExamples{InputExample{"20mm, 30", "Distance, angle"},
                                    InputExample{"20mm, 10mm", "Two distances"}};

// The live edges' lines under `transform`, in one call.
void DrawEdgeLines(viewport::ToolView& view, std::span<const model::Edge> edges,
                   const cgmath::Affine3<double>& transform) {
  // Filled with two points per edge, start then end, so three live edges give six points and three
  // separate lines.
  std::vector<cgmath::Point3<double>> lines;
  for (const model::Edge& edge : edges) {
    // Edges held from an earlier moment may be gone from the model, so validity is checked before
    // their vertices are read.
    if (!edge.IsValid()) continue;
    lines.push_back(transform(edge.GetStart().GetPosition()));
    lines.push_back(transform(edge.GetEnd().GetPosition()));
  }
  view.DrawOverlayLines(lines);
}

void DrawEdges(viewport::ToolView& view, std::span<const model::Edge> edges, const cgmath::Affine3<double>& transform) {
  view.SetOverlayColor(kBevelEdgeColor);
  view.SetOverlayLineWidth(kBevelEdgeWidth);
  view.SetOverlayLineStyle(0);
  DrawEdgeLines(view, edges, transform);
}

void DrawClosedStrip(viewport::ToolView& view, const std::vector<cgmath::Point3<double>>& loop) {
  // An empty loop has no first point to close with.
  if (loop.empty()) return;
  std::vector<cgmath::Point3<double>> closed(loop);
  // The strip does not close itself, so the first point is repeated: a, b, c becomes a, b, c, a.
  closed.push_back(loop.front());
  view.DrawOverlayLineStrip(closed);
}

}  // namespace

void BevelTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
  if (phase_ == Phase::kChooseEdges) DrawEdges(view, hover_edges_, world);
  // The applied phase stops here, so no outline lingers over the finished surfaces.
  if (phase_ != Phase::kSetValue) return;

  view.SetOverlayColor(kReferenceFaceColor);
  view.SetOverlayLineWidth(kReferenceFaceWidth);
  view.SetOverlayLineStyle(kDashed);
  for (const model::Face& face : reference_faces_) {
    // A face can become invalid while the tool still holds it, and its loops may be read only
    // while it is valid.
    if (!face.IsValid()) continue;
    for (const auto& loop : face.LoopPolygons(world)) DrawClosedStrip(view, loop);
  }

  if (plan_) {
    // A corner filler between two different cuts need not be convex, so each outline is triangulated properly.
    const std::vector<model::BevelPreviewPolygon>& preview = model::GetBevelPreview(*plan_);
    // Collects the triangles of all polygons so that the fill takes a single draw call.
    std::vector<cgmath::Point3<double>> triangles;
    for (const model::BevelPreviewPolygon& polygon : preview) {
      // Only the first loop is filled, and the outline below uses the same one, so every preview
      // polygon must hold at least one loop.
      detail::AppendPolygonTriangles(std::span(polygon).first(1), triangles);
    }
    // The translucent fill goes down before the outline, which keeps the outline at its full
    // color.
    view.SetOverlayColor(kPreviewFill);
    view.DrawOverlayPrimitives(drawing::kPathTriangles, triangles);
    view.SetOverlayColor(kPreviewOutline);
    view.SetOverlayLineWidth(1);
    view.SetOverlayLineStyle(0);
    for (const model::BevelPreviewPolygon& polygon : preview) DrawClosedStrip(view, polygon.front());
  } else {
    // Without a plan there are no surfaces to show, so the chosen edges stay visible instead.
    DrawEdges(view, edges_, world);
  }

  // Drawn after the preview and whether or not a plan exists, so the edges that limit the value
  // still show when planning gave nothing.
  if (!limit_edges_.empty()) {
    view.SetOverlayColor(kLimitColor);
    view.SetOverlayLineWidth(kLimitWidth);
    view.SetOverlayLineStyle(0);
    DrawEdgeLines(view, limit_edges_, world);
  }
}

ToolStatus BevelTool::Status() const {
  ToolStatus status;
  const bool fillet = options_.profile == model::BevelProfile::kFillet;
  const bool bevel = options_.profile == model::BevelProfile::kBevel;
  status.steps = fillet ? std::span<const std::string_view>(kFilletSteps) : kDistanceSteps;
  // The phase's numeric value is the step index, so the order of the step names must follow the
  // order of the Phase enumerators.
  status.current_step = static_cast<uint64_t>(phase_);
  // Only the kBevel profile offers the other face, matching the ALT hint found in its list alone.
  if (bevel) status.toggles[0] = {"Other face", other_face_};
  switch (phase_) {
    case Phase::kChooseEdges:
      status.message = "Click an edge, or preselect edges or faces and click.";
      break;
    case Phase::kSetValue:
      status.message = fillet ? "Click to set the radius." : "Click to set the distance.";
      // The hint arrays differ in length and therefore in type, so each branch is converted to a
      // span to give the conditional one common type.
      status.key_hints = fillet  ? std::span<const KeyHint>(kFilletHints)
                         : bevel ? std::span<const KeyHint>(kBevelHints)
                                 : std::span<const KeyHint>(kChamferHints);
      break;
    case Phase::kApplied:
      status.message = "Type a value to adjust, or click another edge.";
      status.key_hints = kAppliedHints;
      break;
  }
  // Covers the applied phase as well, since a value typed there adjusts the bevel just made.
  if (phase_ != Phase::kChooseEdges) {
    status.examples = fillet  ? std::span<const InputExample>(kFilletExamples)
                      : bevel ? std::span<const InputExample>(kBevelExamples)
                              : std::span<const InputExample>(kChamferExamples);
  }
  // A refused text shows its reason in the measurement box; the status line keeps the prompt or the limit.
  if (!error_message_.empty() && !TypedIsRefused()) {
    status.message = error_message_;
    status.error = true;
  } else if (phase_ == Phase::kSetValue && !limit_message_.empty()) {
    // The limit is shown only while a value is being set, and an error message that is displayed
    // takes precedence over it.
    status.message = limit_message_;
    status.error = true;
  }
  return status;
}

}  // namespace tools
