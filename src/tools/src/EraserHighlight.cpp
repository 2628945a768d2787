// What the eraser shows: whatever the next click or the drag so far would affect, in the highlight colour, and the
// status texts of its modes.
#include <algorithm>
#include <array>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "drawing/AnnotationShape.h"
#include "drawing/SectionPlaneShape.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/Vertex.h"
#include "tools/ElementOutline.h"
#include "tools/EraserTool.h"
#include "viewport/ShapeDrawing.h"

namespace tools {
namespace {

// Size passed to DrawOverlayPoints for guide points, both loose ones and those found inside
// containers.
constexpr float kGuidePointSize = 9;
// Bound the guide walk of a highlighted container, however deep or large it is.
constexpr int32_t kContainerBudget = 256;
// Compared with lines and points together before each guide is added, so adding goes on while 255
// or fewer are held and the marks end at 256 at most. Loose guides already in the marks count
// toward it.
constexpr size_t kGuideEntryLimit = 255;

// Esc has to stay last: Status shows the first three hints normally and all four during a drag,
// when there is something to cancel.
constexpr std::array kEraserHints{KeyHint{{"CTRL"}, "Soften"}, KeyHint{{"ALT"}, "Unsoften"}, KeyHint{{"SHIFT"}, "Hide"},
                                  KeyHint{{"ESC"}, "Cancel"}};

using Mode = EraserTool::Mode;

// Guide lines and guide points in world space, kept apart because Draw sends them to different
// overlay calls.
struct GuideMarks {
  std::vector<drawing::OverlayLine> lines;
  std::vector<cgmath::Point3<double>> points;
};

// The caller picks which view setting applies, hidden geometry or hidden objects, and passes it as
// show_hidden. A layer that is off wins over both.
bool Shows(const model::DrawingElement& element, bool show_hidden) {
  return element.IsLayerVisible() && (!element.IsHidden() || show_hidden);
}

void AddGuide(const model::Guide& guide, const cgmath::Affine3<double>& placement, GuideMarks& marks) {
  if (guide.IsPoint()) {
    marks.points.push_back(placement(guide.GetPosition()));
  } else {
    marks.lines.push_back({placement(guide.GetPosition()), placement.TransformVector(guide.GetDirection())});
  }
}

// The guides inside `container` and the containers below it, as far as the budget and the guide limit go.
class ContainerGuideWalk {
 public:
  ContainerGuideWalk(const viewport::ToolView& view, GuideMarks& marks) : view_(view), marks_(marks) {}

  // False once the guide limit stopped the walk.
  bool Visit(const model::DrawingElement& container, const cgmath::Affine3<double>& parent, bool check_facing) {
    // A skipped container returns true because only the guide limit may end the walk; its siblings
    // are still visited. Skipping happens before the budget is reduced, so invisible containers
    // cost nothing.
    if (budget_ == 0 || !container.IsValid() || !container.IsLayerVisible() ||
        (container.IsHidden() && !view_.ShowsHiddenObjects())) {
      return true;
    }
    // The budget belongs to the walk and not to one call, so all top-level containers visited with
    // the same object share the 256 visits. It also bounds the recursion depth.
    --budget_;
    cgmath::Affine3<double> placement = parent.Compose(detail::ContainerTransformation(container));
    if (check_facing && detail::FacesCamera(container)) {
      // The turn is applied after the placement, so guides appear where the camera-facing instance
      // is displayed.
      placement = camera::FaceCameraTransform(placement, view_.GetCamera()).Compose(placement);
      // Everything below turns along with this container, so a nested camera-facing instance must
      // not be turned a second time.
      check_facing = false;
    }
    const model::Entities entities = detail::ContainerDefinition(container).GetEntities();
    for (const model::Guide& guide : entities.GetGuides()) {
      if (marks_.lines.size() + marks_.points.size() > kGuideEntryLimit) return false;
      if (Shows(guide, view_.ShowsHiddenGeometry())) AddGuide(guide, placement, marks_);
    }
    std::vector<model::DrawingElement> children;
    for (const model::Group& group : entities.GetGroups()) children.push_back(group);
    for (const model::ComponentInstance& instance : entities.GetInstances()) children.push_back(instance);
    // Groups and instances come from two lists. Sorting by id gives one order for both, which
    // decides what is still reached when the budget or the guide limit runs out.
    std::ranges::sort(children, {}, [](const model::DrawingElement& e) { return e.GetId(); });
    for (const model::DrawingElement& child : children) {
      if (budget_ == 0) break;
      if (!Visit(child, placement, check_facing)) return false;
    }
    return true;
  }

 private:
  const viewport::ToolView& view_;
  GuideMarks& marks_;
  int32_t budget_ = kContainerBudget;
};

}  // namespace

// Draws from the collections that picking has filled and changes neither them nor the model. Edges
// are shown in every mode; guides, containers and annotations only when erasing, as the other
// modes act on edges alone.
void EraserTool::Draw(ToolContext& context) {
  const Collection& shown = dragging_ ? drag_ : hover_;
  // Outside erase mode a collection without edges has nothing the click would change, so a hovered
  // guide, for example, gets no highlight.
  if (!context.document || shown.IsEmpty() || (shown.edges.IsEmpty() && mode_ != Mode::kErase)) return;
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  const cgmath::Affine3<double> world = path.GetTransformation();

  std::vector<cgmath::Point3<double>> segments;
  for (const model::Edge& edge : shown.edges.Elements()) {
    if (!edge.IsValid() || !Shows(edge, view.ShowsHiddenGeometry())) continue;
    segments.push_back(world(edge.GetStart().GetPosition()));
    segments.push_back(world(edge.GetEnd().GetPosition()));
  }
  GuideMarks marks;
  const bool erasing = mode_ == Mode::kErase;
  if (erasing) {
    for (const model::Guide& guide : shown.guides.Elements()) {
      if (guide.IsValid()) AddGuide(guide, world, marks);
    }
    std::vector<model::DrawingElement> containers;
    std::ranges::copy_if(shown.elements.Elements(), std::back_inserter(containers),
                         [](const model::DrawingElement& e) { return e.IsValid(); });
    if (!containers.empty()) {
      // Containers are the only elements passed and nothing is grabbed, so no vertex moves and the
      // attached lists stay empty. Just the content segments and facing runs are used.
      const ElementOutline outline = CollectElementOutline(containers, path, view, std::nullopt);
      // The identity transform moves nothing. The call is still needed because content_segments
      // hold camera-facing parts unturned, and this turns them to match the display.
      const std::vector<cgmath::Point3<double>> placed = TransformPreviewPoints(
          outline.content_segments, outline.facing_runs, cgmath::Affine3<double>{}, view, view.GetCamera());
      segments.insert(segments.end(), placed.begin(), placed.end());
      if (view.ShowsGuides()) {
        ContainerGuideWalk walk(view, marks);
        // In a context that already faces the camera, the world transform carries the turn for
        // everything inside.
        const bool check_facing = !path.GetFacingCameraPrefix();
        for (const model::DrawingElement& container : containers) {
          // False means the guide limit is reached, so the remaining containers could add nothing.
          if (!walk.Visit(container, world, check_facing)) break;
        }
      }
    }
  }

  // Colour, width and style are set before the first draw call and hold for the edges, guide lines
  // and guide points that follow.
  view.SetOverlayColor(detail::kNextTargetColor);
  view.SetOverlayLineWidth(detail::kNextTargetLineWidth);
  view.SetOverlayLineStyle(detail::kSolidLineStyle);
  view.DrawOverlayLines(segments);
  if (!marks.lines.empty()) view.DrawOverlayInfiniteLines(marks.lines);
  if (!marks.points.empty()) view.DrawOverlayPoints(marks.points, kGuidePointSize);
  if (!erasing) return;
  // The document's own units are used here because the annotation is drawn in full, unlike in
  // CollectElementOutline, which keeps just its lines.
  const units::UnitSettings units = detail::ModelOf(context).GetUnitSettings();
  for (const model::DrawingElement& annotation : shown.annotations.Elements()) {
    if (!annotation.IsValid()) continue;
    if (annotation.GetType() == model::EntityType::kSectionPlane) {
      const cgmath::Plane3<double> plane = detail::As<model::SectionPlane>(annotation).GetPlane();
      const drawing::SectionPlaneShape shape =
          drawing::BuildSectionPlaneShape(plane.point, plane.normal, path.GetEntities().GetBounds(), world);
      // Set again for each section plane, so its lines do not depend on what drawing an earlier
      // annotation left as the overlay state.
      view.SetOverlayColor(detail::kNextTargetColor);
      view.SetOverlayLineWidth(detail::kNextTargetLineWidth);
      view.DrawOverlayLines(shape.lines);
    } else if (const auto shape = drawing::BuildAnnotationShape(annotation, world, units, view)) {
      viewport::DrawAnnotationShape(view, *shape, detail::kNextTargetColor);
    }
  }
}

// Built from mode_, the mode in effect with Shift taken into account. Holding Shift while erasing
// therefore lights the Hide toggle, and while softening the Unsoften toggle.
ToolStatus EraserTool::Status() const {
  ToolStatus status;
  switch (mode_) {
    case Mode::kErase:
      status.message = dragging_ ? "Drag across edges, guides, text and dimensions; release to erase."
                                 : "Click an edge, guide, text or dimension, or drag to erase several.";
      break;
    case Mode::kUnsoften:
      status.message = "Click or drag across edges to unsoften them.";
      break;
    default:
      // The instruction is short enough for the status bar.
      status.message = Instruction();
      break;
  }
  // The span points into the constant array, so the returned status can be kept without copying
  // the hints.
  status.key_hints = std::span(kEraserHints).first(dragging_ ? 4 : 3);
  status.toggles = {StatusToggle{"Hide", mode_ == Mode::kHide}, StatusToggle{"Soften", mode_ == Mode::kSoften},
                    StatusToggle{"Unsoften", mode_ == Mode::kUnsoften}};
  return status;
}

// The longer text for each mode. Status reuses it for hiding and softening and has shorter wording
// of its own for the other two modes.
std::string_view EraserTool::Instruction() const {
  switch (mode_) {
    case Mode::kErase:
      return dragging_ ? "Drag across edges, guides, text and dimensions to erase them; release to finish. Esc "
                         "cancels."
                       : "Click an edge, guide, text or dimension, or drag across several to erase them. Pointing "
                         "into a group or component erases it whole.";
    case Mode::kHide:
      return "Click or drag across edges to hide them.";
    case Mode::kSoften:
      return "Click or drag across edges to soften and smooth them.";
    case Mode::kUnsoften:
      return "Click or drag across edges to unsoften them. Soft edges show with View > Hidden Geometry.";
  }
  // Reached only for a value outside the four modes.
  return {};
}

}  // namespace tools
