// Recording the selection highlight from its cached geometry, and the cache key that decides when to collect anew.
#include "application/presentation/SelectionOverlay.h"

#include <algorithm>
#include <utility>

#include "detail/CameraBoxEdges.h"
#include "detail/SelectionOutlineCache.h"
#include "drawing/AnnotationShape.h"
#include "drawing/ShapeRecording.h"
#include "viewport/View.h"

namespace application {

// Records the selection highlight for each frame while collecting its world geometry as rarely as
// possible. Record compares the context path, model revision, selection and view filters with the
// stored key and calls Rebuild when they differ. Colors, widths and annotation shapes are recorded
// anew each time. Boxes that turn with the camera are kept apart, and SegmentsForCamera adds their
// edges again when the camera changes.
SelectionOverlay::SelectionOverlay() : outlines_(std::make_unique<OutlineCache>()) {}
SelectionOverlay::~SelectionOverlay() = default;
// A move leaves the source without its outline cache, which is why the code that uses outlines_
// checks it and creates a new one when needed.
SelectionOverlay::SelectionOverlay(SelectionOverlay&&) noexcept = default;
SelectionOverlay& SelectionOverlay::operator=(SelectionOverlay&&) noexcept = default;

SelectionOverlay::ViewFilters SelectionOverlay::FiltersOf(const viewport::ToolView* view) {
  if (view == nullptr) return {};
  return {view->ShowsHiddenGeometry(), view->ShowsHiddenObjects(), view->ShowsGuides(), view->ShowsSectionPlanes()};
}

bool SelectionOverlay::CacheHolds(const tools::EditContext& context, std::optional<uint64_t> revision,
                                  const ViewFilters& filters) const {
  // Without a revision the cache never holds. The cheap comparisons come first, and the element by
  // element one runs only if they pass.
  return valid_ && revision && revision == key_revision_ && key_path_ == context.path &&
         std::ranges::equal(key_selection_, context.selection.GetElements()) && filters == key_filters_;
}

void SelectionOverlay::Record(drawing::OverlayRecorder& recorder, const tools::EditContext& context,
                              const viewport::ToolView* view, const units::UnitSettings& units) {
  const std::optional<uint64_t> revision = context.path.GetModelRevision();
  const bool operation_open = context.path.HasActiveOperation();
  const ViewFilters filters = FiltersOf(view);
  // While an operation is open this collects on every call. Since valid_ is then left false, the
  // first frame after the operation collects once more and stores a lasting result.
  if (operation_open || !CacheHolds(context, revision, filters)) {
    Rebuild(context, view);
    key_path_ = context.path;
    key_revision_ = revision;
    key_selection_ = context.selection.GetElements();
    key_filters_ = filters;
    // A live edit changes geometry without a new revision: collect again every frame until it ends.
    valid_ = !operation_open;
  }

  // Wireframe shows no faces, so the selected ones are not filled either; their triangles stay
  // cached for when the style changes.
  if (!face_triangles_.empty() && (view == nullptr || view->GetFaceStyle() != viewport::kFaceStyleWireframe)) {
    recorder.SetColor(kSelectionFaceColor);
    recorder.SetFillStyle(1);
    recorder.AddWorldPath(drawing::kPathTriangles, face_triangles_);
  }
  recorder.SetFillStyle(0);
  recorder.SetColor(kSelectionLineColor);
  recorder.SetLineWidth(2);
  recorder.SetLineStyle(0);
  recorder.AddLineList(SegmentsForCamera(view));
  if (!guide_lines_.empty()) recorder.AddSegments(guide_lines_);
  if (!guide_points_.empty()) recorder.AddPoints(guide_points_, 9);
  // Annotation shapes are built for a particular view, so without one the highlight ends here.
  if (view == nullptr) return;
  const cgmath::Affine3<double> to_world = context.path.GetTransformation();
  for (const model::DrawingElement& annotation : annotations_) {
    if (const auto shape = drawing::BuildAnnotationShape(annotation, to_world, units, *view)) {
      drawing::RecordAnnotationHighlight(recorder, *shape, kSelectionLineColor);
    }
  }
}

const std::vector<cgmath::Point3<double>>& SelectionOverlay::SegmentsForCamera(const viewport::ToolView* view) {
  if (camera_boxes_.empty()) return segments_;
  const camera::Camera* camera = view != nullptr ? &view->GetCamera() : nullptr;
  // The stored segments serve again only if the camera is equal, or if there was none then and
  // there is none now.
  const bool current = !per_camera_segments_.empty() && stored_camera_.has_value() == (camera != nullptr) &&
                       (camera == nullptr || *stored_camera_ == *camera);
  if (current) return per_camera_segments_;
  // Starts from a copy of the fixed segments, so camera edges never pile up in segments_.
  per_camera_segments_ = segments_;
  stored_camera_ = camera != nullptr ? std::optional(*camera) : std::nullopt;
  if (!outlines_) outlines_ = std::make_unique<OutlineCache>();
  for (const CameraBox& box : camera_boxes_) {
    detail::AppendCameraBoxEdges(box, camera, outlines_->outlines, per_camera_segments_);
  }
  return per_camera_segments_;
}

}  // namespace application
