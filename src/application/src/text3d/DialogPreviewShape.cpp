// Building and drawing an open dialog's viewport preview: 3D text outlines, division points or a selection box.
#include "application/text3d/DialogPreviewShape.h"

#include <cmath>

#include "model/ContextOccurrence.h"
#include "model/Edge.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/SolidMeasurements.h"
#include "model/Vertex.h"
#include "tools/Selection.h"
#include "viewport/View.h"

namespace application {
namespace {

// Builds an open dialog's preview as plain points and then records them as overlay commands.
// BuildDialogPreviewShape picks one of three builders by the preview's type, and each fills its
// own list in the shape; DrawDialogPreviewShape draws whichever lists are not empty. Points are
// put through their context's or occurrence's transform while building, so drawing needs only the
// view, and that only to project the division points.
constexpr drawing::OverlayColor kPreviewColor{0.47f, 0.40f, 0.96f, 1.0f};
// Half the side of a division point's square, which is thus 7 units wide on screen at any zoom.
constexpr float kHalfSquare = 3.5f;

void AddDivisionPoints(DialogPreviewShape& shape, int32_t count, const tools::Selection& selection) {
  // Fewer than two parts have no point between them.
  if (count < 2) return;
  const cgmath::Affine3<double> transform = selection.GetContext().GetTransformation();
  for (const model::DrawingElement& element : selection.GetElements()) {
    if (!element.IsValid() || element.GetType() != model::EntityType::kEdge) continue;
    const model::Edge edge(element.GetState(), element.GetId());
    const cgmath::Point3<double> start = edge.GetStart().GetPosition();
    const cgmath::Vector3<double> along = edge.GetEnd().GetPosition() - start;
    // Only the inner points are added, as the edge's ends are there already: a count of 4 gives
    // points at 0.25, 0.5 and 0.75 of the edge.
    for (int32_t step = 1; step < count; ++step) {
      shape.division_points.push_back(
          transform.TransformPoint(start + along * (static_cast<double>(step) / static_cast<double>(count))));
    }
  }
}

void AddSelectionBox(DialogPreviewShape& shape, const tools::Selection& selection) {
  const std::optional<cgmath::BBox3<double>> bounds = model::ElementsBounds(selection.GetElements());
  // A maximum below the minimum marks a box that holds nothing, so no edges are drawn.
  if (!bounds || bounds->max.x < bounds->min.x) return;
  const cgmath::Affine3<double> transform = selection.GetContext().GetTransformation();
  // The three low bits choose the maximum of x, y and z in turn: 5 is binary 101, so it takes the
  // largest x, the smallest y and the largest z. The box is transformed corner by corner and so
  // turns with its context.
  auto corner = [&](int bits) {
    return transform.TransformPoint({(bits & 1) != 0 ? bounds->max.x : bounds->min.x,
                                     (bits & 2) != 0 ? bounds->max.y : bounds->min.y,
                                     (bits & 4) != 0 ? bounds->max.z : bounds->min.z});
  };
  for (int bits = 0; bits < 8; ++bits) {
    for (const int axis : {1, 2, 4}) {
      // Each edge is added only from the corner where its axis bit is off. Of the 8 times 3 pairs
      // half remain, which gives 12 edges as 24 points, two for each line.
      if ((bits & axis) != 0) continue;
      shape.box_edges.push_back(corner(bits));
      shape.box_edges.push_back(corner(bits | axis));
    }
  }
}

// Every occurrence of the definition that the view shows, under the transform the view draws it with.
void AddOnEveryCopy(DialogPreviewShape& shape, const std::vector<cgmath::Point3<double>>& outline,
                    const model::ComponentDefinition& definition, const model::Model& model,
                    const viewport::View& view) {
  const std::expected<model::InstancePath, model::ModelError> root = model::InstancePath::Root(model);
  if (!root) return;
  // A failed walk keeps what it appended.
  (void)model::VisitContextOccurrences(*root, [&](const model::ContextOccurrence& occurrence) {
    // Skips occurrences without a definition, those of another definition and those whose path the
    // view hides.
    if (!occurrence.definition || !(*occurrence.definition == definition) || !view.IsPathVisible(occurrence.path)) {
      return;
    }
    const cgmath::Affine3<double> transform =
        view.FacingTransform(occurrence.path, occurrence.transform, occurrence.facing_camera);
    for (const cgmath::Point3<double>& point : outline) shape.text_outline.push_back(transform.TransformPoint(point));
  });
}

// Where the ray through the point meets the ground ahead of the eye, else the camera's target.
cgmath::Point3<double> GroundAnchor(const viewport::View& view, cgmath::Point2<float> screen_point) {
  // A ray almost level with the ground has no useful crossing, and the limit also keeps the
  // division below away from zero.
  if (const auto ray = view.PickRay(screen_point); ray && std::abs(ray->direction.z) > 1e-9) {
    // Solves origin.z + t * direction.z = 0. An eye at height 10 looking down with a z direction
    // of -0.5 gives t = 20. A t of zero or less puts the ground at or behind the eye, so the
    // camera's target is used.
    const double t = -ray->origin.z / ray->direction.z;
    if (std::isfinite(t) && t > 0) return ray->origin + ray->direction * t;
  }
  return view.GetCamera().Target();
}

void AddText(DialogPreviewShape& shape, const Text3dPreview& preview, const model::Model& model,
             const viewport::View& view, cgmath::Point2<float> screen_centre, TextOutlineCache& cache) {
  const std::vector<cgmath::Point3<double>>* outline = cache.Get(preview);
  // No outline, or an empty one, leaves the shape empty, and nothing is drawn.
  if (outline == nullptr || outline->empty()) return;
  // Text that already has a definition is previewed in place on its visible copies. New text has
  // no place yet and goes to the ground anchor.
  if (preview.definition) {
    AddOnEveryCopy(shape, *outline, *preview.definition, model, view);
    return;
  }
  const cgmath::Point3<double> anchor = GroundAnchor(view, preview.screen_point.value_or(screen_centre));
  // Subtracting the origin turns the anchor into a vector that can be added to each point.
  const cgmath::Vector3<double> offset = anchor - cgmath::Point3<double>{};
  shape.text_outline.reserve(outline->size());
  for (const cgmath::Point3<double>& point : *outline) shape.text_outline.push_back(point + offset);
}

}  // namespace

DialogPreviewShape BuildDialogPreviewShape(const DialogPreview& preview, const model::Model& model,
                                           const tools::Selection& selection, const viewport::View& view,
                                           cgmath::Point2<float> screen_centre, TextOutlineCache& cache) {
  DialogPreviewShape shape;
  if (const DividePreview* divide = std::get_if<DividePreview>(&preview)) {
    AddDivisionPoints(shape, divide->count, selection);
  } else if (const Text3dPreview* text = std::get_if<Text3dPreview>(&preview)) {
    // The centre matters only for new text whose preview has no screen point.
    AddText(shape, *text, model, view, screen_centre, cache);
  } else {
    AddSelectionBox(shape, selection);
  }
  return shape;
}

void DrawDialogPreviewShape(drawing::OverlayRecorder& recorder, const DialogPreviewShape& shape,
                            const viewport::View& view) {
  recorder.SetColor(kPreviewColor);
  recorder.SetLineWidth(2.0f);
  if (!shape.text_outline.empty()) recorder.AddLineList(shape.text_outline);
  if (!shape.box_edges.empty()) {
    // The line style applies to the box alone and is set back at once, so later commands do not
    // inherit it.
    recorder.SetLineStyle(1);
    recorder.AddLineList(shape.box_edges);
    recorder.SetLineStyle(0);
  }
  std::vector<cgmath::Point2<float>> squares;
  for (const cgmath::Point3<double>& point : shape.division_points) {
    const std::optional<cgmath::Point2<float>> at = view.ProjectPoint(point);
    // A point that the view cannot project gets no square.
    if (!at) continue;
    const float x = at->x;
    const float y = at->y;
    // Two triangles that share a diagonal make up the square. For a point at (100, 50) its corners
    // run from (96.5, 46.5) to (103.5, 53.5).
    squares.insert(squares.end(), {{x - kHalfSquare, y - kHalfSquare},
                                   {x + kHalfSquare, y - kHalfSquare},
                                   {x + kHalfSquare, y + kHalfSquare},
                                   {x - kHalfSquare, y - kHalfSquare},
                                   {x + kHalfSquare, y + kHalfSquare},
                                   {x - kHalfSquare, y + kHalfSquare}});
  }
  // The squares of all points go out as one path.
  if (!squares.empty()) recorder.AddScreenPath(drawing::kPathTriangles, squares);
  recorder.SetLineWidth(1.0f);
}

}  // namespace application
