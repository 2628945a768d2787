// Collecting the selection highlight's world geometry from the selected elements.
#include <utility>

#include "application/presentation/SelectionOverlay.h"
#include "detail/SelectionOutlineCache.h"
#include "drawing/BoxEdges.h"
#include "drawing/SectionPlaneShape.h"
#include "drawing/scene/TriangulateFace.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/SectionPlane.h"
#include "model/Vertex.h"
#include "viewport/View.h"

namespace application {

// Collects the highlight's world geometry anew from the selected elements. Rebuild clears every
// list and the outlines, skips elements that are stale or not visible, and hands the rest to
// AddElement, which sorts them by type into triangles, segments, guides and annotations. Groups
// and component instances continue to AddContainer, which decides between a fixed box and one that
// follows the camera. Record stores the matching key afterwards.
void SelectionOverlay::Rebuild(const tools::EditContext& context, const viewport::ToolView* view) {
  face_triangles_.clear();
  segments_.clear();
  guide_lines_.clear();
  guide_points_.clear();
  annotations_.clear();
  camera_boxes_.clear();
  per_camera_segments_.clear();
  stored_camera_.reset();
  // Outlines hold only for the model they were read from.
  if (outlines_) outlines_->outlines.clear();

  // Element coordinates are local to the context, so one transformation takes all of them to world
  // space.
  const cgmath::Affine3<double> to_world = context.path.GetTransformation();
  const bool path_faces_camera = context.path.GetFacingCameraPrefix().has_value();
  for (const model::DrawingElement& element : context.selection.GetElements()) {
    // Typed reads expect live records.
    if (!element.IsValid()) continue;
    if (view != nullptr) {
      const bool container =
          element.GetType() == model::EntityType::kGroup || element.GetType() == model::EntityType::kComponentInstance;
      // A container extends the path as a further level, while any other element is attached as
      // its leaf. If no path can be formed, the element is skipped like a hidden one.
      const auto path = container ? context.path.Append(element) : context.path.AttachLeaf(element);
      if (!path || !view->IsPathVisible(*path)) continue;
    }
    AddElement(element, context, view, to_world, path_faces_camera);
  }
}

void SelectionOverlay::AddElement(const model::DrawingElement& element, const tools::EditContext& context,
                                  const viewport::ToolView* view, const cgmath::Affine3<double>& to_world,
                                  bool path_faces_camera) {
  const auto& state = element.GetState();
  const model::EntityId id = element.GetId();
  switch (element.GetType()) {
    case model::EntityType::kText:
    case model::EntityType::kLinearDimension:
      // Only the element is kept, because its shape depends on the view and is built each time
      // Record runs.
      annotations_.push_back(element);
      break;
    case model::EntityType::kSectionPlane: {
      if (view != nullptr && !view->ShowsSectionPlanes()) break;
      const cgmath::Plane3<double> plane = model::SectionPlane(state, id).GetPlane();
      // The plane's outline is sized from the bounds of the entities in the context, not from the
      // selection.
      const drawing::SectionPlaneShape shape =
          drawing::BuildSectionPlaneShape(plane.point, plane.normal, context.path.GetEntities().GetBounds(), to_world);
      segments_.insert(segments_.end(), shape.lines.begin(), shape.lines.end());
      break;
    }
    case model::EntityType::kGuide: {
      if (view != nullptr && !view->ShowsGuides()) break;
      const model::Guide guide(state, id);
      const cgmath::Point3<double> position = to_world(guide.GetPosition());
      if (guide.IsPoint()) {
        guide_points_.push_back(position);
      } else {
        // The direction goes through TransformVector, so the context's translation moves the
        // guide's position but not its direction.
        guide_lines_.push_back({position, to_world.TransformVector(guide.GetDirection())});
      }
      break;
    }
    case model::EntityType::kEdge: {
      const model::Edge edge(state, id);
      // Soft edges belong to hidden geometry: they are highlighted only when the view shows it, or
      // when there is no view to ask.
      if (view != nullptr && !view->ShowsHiddenGeometry() && edge.IsSoft()) break;
      segments_.push_back(to_world(edge.GetStart().GetPosition()));
      segments_.push_back(to_world(edge.GetEnd().GetPosition()));
      break;
    }
    case model::EntityType::kFace: {
      const auto triangulated = drawing::TriangulateFace(model::Face(state, id));
      // A face that cannot be triangulated adds no fill, and the other elements are still
      // collected.
      if (!triangulated) break;
      // Indices are expanded into plain points, three to a triangle, so a face of two triangles
      // adds six points even though it has four vertices.
      for (uint32_t index : triangulated->indices) face_triangles_.push_back(to_world(triangulated->vertices[index]));
      break;
    }
    case model::EntityType::kGroup: {
      const model::Group group(state, id);
      // A group does not face the camera itself, hence false, but AddContainer still looks for
      // camera-facing components inside it.
      AddContainer(group.GetDefinition(), false, to_world.Compose(group.GetTransformation()), path_faces_camera);
      break;
    }
    case model::EntityType::kComponentInstance: {
      const model::ComponentInstance instance(state, id);
      const model::ComponentDefinition definition = instance.GetDefinition();
      AddContainer(definition, definition.IsFacingCamera(), to_world.Compose(instance.GetTransformation()),
                   path_faces_camera);
      break;
    }
    default:
      break;
  }
}

// Inside a camera-facing instance the whole context already turns with the camera, so boxes there stay fixed.
void SelectionOverlay::AddContainer(const model::ComponentDefinition& definition, bool faces_camera,
                                    const cgmath::Affine3<double>& to_world, bool path_faces_camera) {
  const std::optional<cgmath::BBox3<double>> bounds = definition.GetBounds();
  // An empty container has no box to draw, so it gets no highlight.
  if (!bounds || bounds->IsEmpty()) return;
  if (!path_faces_camera) {
    if (faces_camera) {
      // The instance itself turns, so its box is stored with no definition and its edges are left
      // to SegmentsForCamera.
      camera_boxes_.push_back({*bounds, to_world, std::nullopt});
      return;
    }
    // The outline's walk of the contents is needed only for nested camera-facing components; for a large import
    // it would take a second of the first frame after the placement.
    if (model::HoldsFacingComponents(definition)) {
      if (!outlines_) outlines_ = std::make_unique<OutlineCache>();
      if (!model::GetContentOutline(definition, outlines_->outlines).facing_boxes.empty()) {
        // Here the container stays put and something inside it turns, so the definition goes along
        // to let the box be worked out from the contents for each camera.
        camera_boxes_.push_back({*bounds, to_world, definition});
        return;
      }
    }
  }
  // Everything else has a box that does not depend on the camera, so its edges join the fixed
  // segments once per rebuild.
  drawing::AppendBoxEdges(*bounds, to_world, segments_);
}

}  // namespace application
