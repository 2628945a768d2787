// What the extrude tool shows: the highlighted face or the preview of the extrusion with its extrusion line, the
// status bar and the measurement box.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/PolygonOverlay.h"
#include "model/MultiFaceExtrusion.h"
#include "model/Vertex.h"
#include "tools/ExtrudeTool.h"

namespace tools {
namespace {

// Turns the state of the gesture into overlay drawing, prompts and measurement text. Draw first
// checks that the gesture still holds, which can reset it, and then shows one of four things in
// order of precedence: swept edge quads, a face preview, hovered edges or hovered faces. The
// status text follows the phase, with an error message taking the prompt's place. Stored distances
// run along the extrusion direction, so they are multiplied by the view sign before they are shown
// as measurements.
constexpr std::array<std::string_view, 3> kExtrudeSteps{"Face", "Distance", "Adjust"};
constexpr std::array kExtrudeDistanceHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ARROWS"}, "Lock axis"},
                                           KeyHint{{"SHIFT"}, "Lock inference"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kExtrudeFacesHints{KeyHint{{"ENTER"}, "Apply value"}, KeyHint{{"ALT"}, "Toggle separate faces"},
                                        KeyHint{{"SHIFT"}, "Lock inference"}, KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kExtrudeAdjustHints{KeyHint{{"ENTER"}, "Apply value"}};
constexpr std::array kExtrudeSelectionHints{KeyHint{{"ALT"}, "Toggle separate faces"}};
constexpr std::string_view kSeparateFaces = "Separate faces";
constexpr std::array kExtrudeExamples{InputExample{"2m", "Distance"}, InputExample{"-2m", "Reverse"}};
constexpr drawing::OverlayColor kExtrusionLineColor{0.2f, 0.2f, 0.2f, 1};
constexpr int32_t kExtrusionLineDashes = 1;
constexpr drawing::OverlayColor kEdgeHighlight{0.1f, 0.35f, 1.0f, 1.0f};
constexpr float kEdgeHighlightWidth = 3;

// Each valid edge adds its two ends in turn, so the points reach DrawOverlayLines as consecutive
// pairs, one pair per segment. Skipping an edge drops both its points and keeps the pairing
// intact.
void DrawEdgeSegments(viewport::ToolView& view, std::span<const model::Edge> edges,
                      const cgmath::Affine3<double>& transform) {
  std::vector<cgmath::Point3<double>> lines;
  for (const model::Edge& edge : edges) {
    if (!edge.IsValid()) continue;
    lines.push_back(transform.TransformPoint(edge.GetStart().GetPosition()));
    lines.push_back(transform.TransformPoint(edge.GetEnd().GetPosition()));
  }
  view.SetOverlayColor(kEdgeHighlight);
  view.SetOverlayLineWidth(kEdgeHighlightWidth);
  view.SetOverlayLineStyle(0);
  view.DrawOverlayLines(lines);
}

// The point the viewer looks from toward `point`: the point itself in perspective, else the camera's target.
cgmath::Point3<double> ViewReference(const camera::Camera& camera, const cgmath::Point3<double>& point) {
  return camera.IsPerspective() ? point : camera.Target();
}

// Whether a face with `normal` through `point`, moved by `moves` along its normal, goes away from the viewer.
bool MovesAwayFromViewer(const camera::Camera& camera, const cgmath::Point3<double>& point,
                         const cgmath::Vector3<double>& normal, double moves) {
  // The vector to the eye points at the viewer, so a negative product means the face recedes. With
  // normal (0, 0, 1), the eye 10 above the point and a move of -2, the product is -20 and the face
  // goes away; a move of 0 never does.
  return moves * cgmath::Dot(normal, camera.Eye() - ViewReference(camera, point)) < 0;
}

}  // namespace

void ExtrudeTool::Draw(ToolContext& context) {
  if (!KeepsGesture(context)) return;
  viewport::ToolView& view = context.view;
  const bool extruding = phase_ == Phase::kExtruding;
  // A face pushed away from the viewer disappears into its solid unless its preview is drawn over the model.
  const bool edges = extruding && !extruded_edges_.empty();
  bool on_top = false;
  if (extruding && !edges) {
    const camera::Camera& camera = view.GetCamera();
    if (ExtrudesSeveralFaces() && faces_plan_) {
      // One receding face is enough to put the whole preview on top, because the style flag is set
      // once for all polygons.
      on_top = std::ranges::any_of(model::GetFaceExtrusionPlanes(faces_plan_), [&](const auto& plane) {
        return MovesAwayFromViewer(camera, plane.point, plane.normal, distance_);
      });
    } else {
      // With an axis locked, the distance runs along that axis, so the dot product converts it to
      // travel along the normal. A distance of 2 along an axis opposite to the normal counts as
      // -2, and an axis lying in the face counts as 0.
      on_top = MovesAwayFromViewer(camera, anchor_, face_normal_, distance_ * cgmath::Dot(face_normal_, direction_));
    }
  }
  view.SetOverlayStyleFlag(on_top);
  if (edges) {
    // The swept edges use the transform stored at the press, as the quads do; hovered candidates
    // belong to no gesture yet and take the active path's current transform.
    DrawEdgeSegments(view, extruded_edges_, world_transform_);
    for (const auto& quad : side_quads_) {
      // The polygon helper takes a list of loops, so each quad is wrapped as a polygon with a
      // single loop.
      const std::array<std::vector<cgmath::Point3<double>>, 1> ring{std::vector(quad.begin(), quad.end())};
      detail::DrawHighlightedPolygon(view, ring);
    }
  } else if (preview_) {
    for (const auto& polygon : preview_->polygons) detail::DrawHighlightedPolygon(view, polygon);
  } else if (!candidate_edges_.empty()) {
    DrawEdgeSegments(view, candidate_edges_, detail::ActivePath(context).GetTransformation());
  } else {
    // A press on a selected face takes the other selected faces along, so they light up with it.
    std::span<const model::Face> hovered = hovered_selection_;
    // The selection list is empty for an unselected face and also when the face is the sole one
    // selected; the hovered face then stands in as a span of one.
    if (hovered.empty() && hovered_face_) hovered = std::span(&*hovered_face_, 1);
    const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
    for (const model::Face& face : hovered) {
      if (face.IsValid()) detail::DrawHighlightedPolygon(view, face.LoopPolygons(world));
    }
  }
  if (extruding) {
    // axis_ is -1 while no axis is locked, so the lookup gets 0 then, and one more than the axis
    // index otherwise.
    if (const auto color = detail::AxisLockColor(axis_ + 1)) {
      view.SetOverlayColor(*color);
      view.SetOverlayLineWidth(detail::kAxisLineWidth);
      view.SetOverlayLineStyle(0);
    } else {
      view.SetOverlayColor(kExtrusionLineColor);
      view.SetOverlayLineWidth(detail::kNeutralLineWidth);
      view.SetOverlayLineStyle(kExtrusionLineDashes);
    }
    const std::array line{anchor_, anchor_ + distance_ * direction_};
    view.DrawOverlayLineStrip(line);
    view.SetOverlayLineStyle(0);
  }
  // The flag is set back, as the line style is above, so that later overlay drawing does not
  // inherit them.
  view.SetOverlayStyleFlag(false);
}

ToolStatus ExtrudeTool::Status() const {
  ToolStatus status;
  status.steps = kExtrudeSteps;
  switch (phase_) {
    case Phase::kPicking:
      if (hovered_selection_.empty()) {
        status.message = "Click a face or edge to extrude, or drag it.";
        break;
      }
      status.message = "Click a selected face to extrude all selected faces, or drag it.";
      status.key_hints = kExtrudeSelectionHints;
      status.toggles[0] = {kSeparateFaces, separate_faces_};
      break;
    case Phase::kExtruding:
      status.message = "Click or release to finish.";
      status.current_step = 1;
      status.key_hints = kExtrudeDistanceHints;
      status.examples = kExtrudeExamples;
      if (ExtrudesSeveralFaces()) {
        // Arrow keys are ignored while several faces are extruded, so the axis hint gives way to
        // the one for separate faces.
        status.key_hints = kExtrudeFacesHints;
        status.toggles[0] = {kSeparateFaces, separate_faces_};
      }
      break;
    case Phase::kAdjusting:
      status.message = "Type a distance, or click another face or edge.";
      status.current_step = 2;
      status.key_hints = kExtrudeAdjustHints;
      status.examples = kExtrudeExamples;
      if (ExtrudesSeveralFaces()) status.toggles[0] = {kSeparateFaces, separate_faces_};
      break;
  }
  // Text that is no length keeps the prompt; the measurement box says what is wrong with it.
  if (!message_.empty() && (typed_.IsEmpty() || typed_.ParseLength())) {
    // A typed length that parses but is refused by planning ends up here, as does a refusal while
    // nothing is typed.
    status.message = message_;
    status.error = true;
  }
  return status;
}

std::string ExtrudeTool::MeasurementValue() const {
  if (phase_ == Phase::kPicking) return {};
  if (!typed_.IsEmpty()) return typed_.Text();
  // While adjusting, the distance the last extrusion applied.
  return typed_.FormatLength(distance_ * view_sign_);
}

MeasurementBox ExtrudeTool::MeasurementState() const {
  MeasurementBox box{.label = MeasurementLabel(), .value = MeasurementValue()};
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // A distance measured from the pointer is shown as it is; what follows applies to typed text
  // alone.
  if (box.value.empty() || typed_.IsEmpty()) return box;
  typed_.ShowLength(box, typed_sign_);
  return box;
}

}  // namespace tools
