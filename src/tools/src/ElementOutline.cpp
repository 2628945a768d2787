// Gathering the world-space lines a tool shows of the elements it acts on, and moving them under a transform.
#include "tools/ElementOutline.h"

#include <set>

#include "detail/ElementHandles.h"
#include "drawing/AnnotationShape.h"
#include "drawing/BoxEdges.h"
#include "drawing/SectionPlaneShape.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "model/ComponentDefinition.h"
#include "model/ContentOutline.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Guide.h"
#include "model/Loop.h"
#include "model/SectionPlane.h"
#include "model/Vertex.h"

namespace tools {

namespace {

using Point = cgmath::Point3<double>;
using Transform = cgmath::Affine3<double>;

// Ids of the vertices and edges that a drag carries along. CollectMoving fills it from the
// acted-on elements, and CollectAttachedEdges then tests the edges of the editing context against
// it: the vertex ids decide which edge ends move, the edge ids which edges are also highlighted.
struct MovingSet {
  std::set<model::EntityId> vertices;
  std::set<model::EntityId> edges;
};

// Only edges and faces contribute here. Containers, guides, annotations and section planes have no
// vertices in the context to stretch, so the other collectors handle them.
MovingSet CollectMoving(std::span<const model::DrawingElement> elements, const std::optional<model::Entity>& grabbed) {
  MovingSet moving;
  // The grabbed entity's id counts as a moving vertex even when no element is passed, so the edges
  // that meet there still stretch.
  if (grabbed) moving.vertices.insert(grabbed->GetId());
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid()) continue;
    if (element.GetType() == model::EntityType::kEdge) {
      const auto edge = detail::As<model::Edge>(element);
      moving.edges.insert(edge.GetId());
      moving.vertices.insert(edge.GetStart().GetId());
      moving.vertices.insert(edge.GetEnd().GetId());
    } else if (element.GetType() == model::EntityType::kFace) {
      // Going through every loop takes in the borders of holes as well as the outer border. The
      // start of each use is enough, since around a closed loop the end of one use is the start of
      // the next.
      for (const model::Loop& loop : detail::As<model::Face>(element).GetLoops()) {
        for (const model::EdgeUse& use : loop.GetEdgeUses()) {
          moving.edges.insert(use.GetEdge().GetId());
          moving.vertices.insert(use.GetStart().GetId());
        }
      }
    }
  }
  return moving;
}

// Hidden and soft edges both count as hidden geometry and appear only when the view shows it. A
// layer that is switched off hides the edge in either case.
bool ShowsEdge(const model::Edge& edge, const viewport::ToolView& view) {
  return edge.IsLayerVisible() && (view.ShowsHiddenGeometry() || (!edge.IsHidden() && !edge.IsSoft()));
}

// The edges of the context that stretch with the moving vertices.
void CollectAttachedEdges(const MovingSet& moving, const model::InstancePath& path, const Transform& world,
                          const viewport::ToolView& view, ElementOutline& outline) {
  // With no moving vertex no edge can match, so a selection of containers alone skips the walk
  // over all edges of the context.
  if (moving.vertices.empty()) return;
  for (const model::Edge& edge : path.GetEntities().GetEdges()) {
    if (!ShowsEdge(edge, view)) continue;
    const model::Vertex ends[] = {edge.GetStart(), edge.GetEnd()};
    const bool start_moves = moving.vertices.contains(ends[0].GetId());
    const bool end_moves = moving.vertices.contains(ends[1].GetId());
    // One moving end is enough to list the edge: the other end stays put and the edge stretches
    // between them.
    if (!start_moves && !end_moves) continue;
    const bool selected = moving.edges.contains(edge.GetId());
    // Each edge adds two consecutive points and one flag per point, so attached_points and
    // attached_moving stay the same length and index i means the same end in both. An edge whose
    // start alone moves adds the flags true, false.
    for (const auto& [vertex, moves] : {std::pair(ends[0], start_moves), std::pair(ends[1], end_moves)}) {
      const Point point = world.TransformPoint(vertex.GetPosition());
      outline.attached_points.push_back(point);
      outline.attached_moving.push_back(moves);
      // Only edges that are in the set themselves are highlighted. An unselected edge between two
      // moving vertices is listed with both flags true but stays out of the highlight.
      if (selected) outline.highlight_points.push_back(point);
    }
  }
}

// Appends points that move as a whole. One true flag goes in per point, which keeps
// attached_moving in step with attached_points. The points are taken as pairs of segment ends,
// already in world space.
void AddMovingPoints(std::span<const Point> points, ElementOutline& outline, bool highlight) {
  outline.attached_points.insert(outline.attached_points.end(), points.begin(), points.end());
  outline.attached_moving.insert(outline.attached_moving.end(), points.size(), true);
  if (highlight) outline.highlight_points.insert(outline.highlight_points.end(), points.begin(), points.end());
}

// A single point stands for the element: listed once to draw, and twice, as a segment of no length, to move.
void AddSinglePoint(const Point& point, ElementOutline& outline) {
  outline.guide_points.push_back(point);
  const Point twice[] = {point, point};
  AddMovingPoints(twice, outline, false);
}

// Runs three passes over the elements, for guides, for text and dimensions, and for section
// planes, so the output is grouped by kind and not in the order of the elements.
void CollectAnnotationsAndGuides(std::span<const model::DrawingElement> elements, const model::InstancePath& path,
                                 const Transform& world, viewport::ToolView& view, ElementOutline& outline) {
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid() || element.GetType() != model::EntityType::kGuide) continue;
    const auto guide = detail::As<model::Guide>(element);
    const Point point = world.TransformPoint(guide.GetPosition());
    if (guide.IsPoint()) {
      outline.guide_points.push_back(point);
    } else {
      // The direction goes through TransformVector, which leaves out the translation; only the
      // position on the line is moved as a point.
      outline.guide_lines.push_back({point, world.TransformVector(guide.GetDirection())});
    }
    // A guide line has no ends to list, so it is represented by its position alone, as a segment
    // of no length, just like a guide point.
    const Point twice[] = {point, point};
    AddMovingPoints(twice, outline, false);
  }
  for (const model::DrawingElement& element : elements) {
    const auto type = element.GetType();
    if (!element.IsValid() || (type != model::EntityType::kText && type != model::EntityType::kLinearDimension)) {
      continue;
    }
    // Default unit settings go in because only the segments and the label's anchor are read from
    // the result here.
    const auto shape = drawing::BuildAnnotationShape(element, world, units::UnitSettings{}, view);
    if (!shape) continue;
    // A shape without lines, such as a text with no leader, would add nothing to move, so its
    // anchor stands in for it.
    if (shape->segments.empty() && shape->label_placement.anchor) {
      AddSinglePoint(*shape->label_placement.anchor, outline);
    } else {
      AddMovingPoints(shape->segments, outline, true);
    }
  }
  // Taken once before the loop because all section planes of the context are sized from the same
  // bounds. It is empty when the context has no bounds, and is passed on as it is.
  const std::optional<cgmath::BBox3<double>> context_bounds = path.GetEntities().GetBounds();
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid() || element.GetType() != model::EntityType::kSectionPlane) continue;
    const cgmath::Plane3<double> plane = detail::As<model::SectionPlane>(element).GetPlane();
    // The plane and the bounds are in context coordinates, and the world transform is handed over
    // with them, so the resulting lines are added below without another transform.
    const drawing::SectionPlaneShape shape =
        drawing::BuildSectionPlaneShape(plane.point, plane.normal, context_bounds, world);
    AddMovingPoints(shape.lines, outline, true);
  }
}

// Boxes in place of the containers' contents, once these passed the size limit.
void CollectContainerBoxes(std::span<const model::DrawingElement> elements, const model::InstancePath& path,
                           const Transform& world, bool in_facing_context, viewport::ToolView& view,
                           ElementOutline& outline) {
  model::ContentOutlineCache cache;
  auto& segments = outline.content_segments;
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid() || !detail::IsContainer(element)) continue;
    // Compose applies its argument first: the container's own transformation, then the context's.
    const Transform placed = world.Compose(detail::ContainerTransformation(element));
    const bool shown = element.IsLayerVisible() && (!element.IsHidden() || view.ShowsHiddenObjects());
    // A camera-facing container gets a run of its own unless the context already turns as one.
    if (detail::FacesCamera(element) && !in_facing_context) {
      const auto inside = path.Append(element);
      if (!shown || !inside) continue;
      const Transform turned = camera::FaceCameraTransform(placed, view.GetCamera()).Compose(placed);
      // The bounds are asked for in the axes of the container as it is turned to the camera now,
      // while the edges are appended with the unturned placement. The turn is left to
      // TransformPreviewPoints, which applies it to the recorded run; adding it here too would
      // turn the box twice.
      if (const auto box = view.ActiveContextBounds(*inside, turned.Inverse())) {
        const uint64_t first = segments.size();
        drawing::AppendBoxEdges(*box, placed, segments);
        // The run covers the half-open index range from first to the size after appending, so
        // first must be read before AppendBoxEdges.
        outline.facing_runs.push_back({first, segments.size(), placed, true});
      }
      continue;
    }
    // One cache serves the whole loop, so it is shared by all containers of the selection.
    const model::ContentOutline& content = model::GetContentOutline(detail::ContainerDefinition(element), cache);
    if (content.bounds || !content.facing_boxes.empty()) {
      if (!shown) continue;
      if (content.bounds) drawing::AppendBoxEdges(*content.bounds, placed, segments);
      // Camera-facing content gets one box each, apart from the fixed content's box, since each
      // must turn around its own placement when previewed.
      for (const model::FacingBox& facing : content.facing_boxes) {
        const Transform run_transform = placed.Compose(facing.transform);
        const uint64_t first = segments.size();
        drawing::AppendBoxEdges(facing.box, run_transform, segments);
        outline.facing_runs.push_back({first, segments.size(), run_transform, false});
      }
      continue;
    }
    const auto inside = path.Append(element);
    if (!shown || !inside) continue;
    // With neither bounds nor facing boxes in the outline, the view is asked instead. The identity
    // transform is used both for the query and for the edges, so this box is aligned to the world
    // axes and not to the container's.
    if (const auto box = view.ActiveContextBounds(*inside, Transform{})) {
      drawing::AppendBoxEdges(*box, Transform{}, segments);
    }
  }
}

}  // namespace

// Elements are read in the coordinates of the path's context, and the result is in world space.
// Every collector skips elements that are no longer valid.
ElementOutline CollectElementOutline(std::span<const model::DrawingElement> elements, const model::InstancePath& path,
                                     viewport::ToolView& view, const std::optional<model::Entity>& grabbed) {
  ElementOutline outline;
  const Transform world = path.GetTransformation();
  CollectAttachedEdges(CollectMoving(elements, grabbed), path, world, view, outline);

  // Inside a camera-facing instance the whole context turns as one, so nothing in it makes a run of its own.
  const bool in_facing_context = path.GetFacingCameraPrefix().has_value();
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid() || !detail::IsContainer(element)) continue;
    if (!CollectContainerOutline(element, world, outline.content_segments, outline.facing_runs, view,
                                 !in_facing_context, true)) {
      // A false result may leave part of the content behind. Segments and runs are cleared
      // together because the runs hold indices into the segments.
      outline.content_segments.clear();
      outline.facing_runs.clear();
      CollectContainerBoxes(elements, path, world, in_facing_context, view, outline);
      // CollectContainerBoxes has gone through all the containers, including those collected
      // before the failure, so going on would list the rest twice.
      break;
    }
  }
  CollectAnnotationsAndGuides(elements, path, world, view, outline);
  return outline;
}

// Returns one point per input point, in the same order. Every point first gets the plain
// transform, then the points in runs are overwritten with a position that also faces the view's
// camera.
std::vector<Point> TransformPreviewPoints(std::span<const Point> segments, std::span<const FacingRun> runs,
                                          const Transform& transform, const viewport::ToolView& view,
                                          const camera::Camera& camera) {
  std::vector<Point> placed;
  placed.reserve(segments.size());
  for (const Point& point : segments) placed.push_back(transform.TransformPoint(point));
  for (const FacingRun& run : runs) {
    // A top-level run is itself acted on, so its move is worked out from the way it faces under
    // `camera`. A run nested in a container just follows the container's transform.
    const Transform moved = run.top_level
                                ? camera::FaceCameraTransformUnder(
                                      transform, camera::FaceCameraTransform(run.transform, camera), run.transform)
                                : transform;
    // The turn is derived from the placement after the move, so the instance faces the camera from
    // where it ends up, not from where it started.
    const Transform facing = camera::FaceCameraTransform(moved.Compose(run.transform), view.GetCamera());
    const Transform whole = facing.Compose(moved);
    // Starts again from the original segment points, since `whole` already includes the move;
    // using placed[i] as input would apply it twice. The second bound keeps a run that reaches
    // past the segments from writing out of range.
    for (uint64_t i = run.first; i < run.end && i < segments.size(); ++i) placed[i] = whole.TransformPoint(segments[i]);
  }
  return placed;
}

}  // namespace tools
