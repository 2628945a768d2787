// Texts, dimensions and section planes of every shown context occurrence, in the colours that tell their state.
#include <optional>

#include "application/presentation/FrameRecording.h"
#include "application/presentation/OverlayOccurrences.h"
#include "drawing/AnnotationShape.h"
#include "drawing/SectionPlaneShape.h"
#include "drawing/ShapeRecording.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "viewport/View.h"

namespace application {
namespace {

// Records texts, dimensions and section planes into the overlay recorder, one annotated occurrence
// after another. RecordAnnotations walks the occurrences, and RecordOccurrenceAnnotations works
// out one placement that all annotations of that occurrence share. Each element must pass
// AnnotationShown before its shape is built and recorded. The colour is chosen per element, and
// being hidden outranks every other state.
constexpr drawing::OverlayColor kAnnotationTextColor{0.12f, 0.12f, 0.12f, 1.0f};
constexpr drawing::OverlayColor kHiddenAnnotationColor{0.55f, 0.55f, 0.55f, 1.0f};
constexpr drawing::OverlayColor kActiveSectionPlaneColor{1.0f, 0.5f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kInactiveSectionPlaneColor{0.45f, 0.45f, 0.5f, 1.0f};

// Hidden annotations are drawn only while hidden geometry is shown; a switched-off layer hides them always.
bool AnnotationShown(const model::DrawingElement& element, const viewport::ToolView& view) {
  return element.IsLayerVisible() && (!element.IsHidden() || view.ShowsHiddenGeometry());
}

void RecordTextOrDimension(drawing::OverlayRecorder& recorder, const model::DrawingElement& element,
                           const cgmath::Affine3<double>& transform, const units::UnitSettings& units,
                           const viewport::ToolView& view) {
  if (!AnnotationShown(element, view)) return;
  const std::optional<drawing::AnnotationShape> shape = drawing::BuildAnnotationShape(element, transform, units, view);
  // An element for which no shape could be built is skipped without stopping the rest.
  if (!shape) return;
  // Hidden grey wins even over a style's own colour; an unhidden shape without a style gets the
  // dark default.
  const drawing::OverlayColor color =
      element.IsHidden() ? kHiddenAnnotationColor : (shape->has_style ? shape->color : kAnnotationTextColor);
  drawing::RecordAnnotationShape(recorder, *shape, color);
}

void RecordOccurrenceAnnotations(drawing::OverlayRecorder& recorder, const OverlayOccurrences::Occurrence& occurrence,
                                 const units::UnitSettings& units, const viewport::ToolView& view) {
  // The occurrence's camera-facing part goes in with its path and placement, so the result depends
  // on the view and is worked out anew on each call.
  const cgmath::Affine3<double> transform =
      view.FacingTransform(occurrence.path, occurrence.transform, occurrence.facing_camera);
  for (const model::Text& text : occurrence.entities.GetTexts()) {
    RecordTextOrDimension(recorder, text, transform, units, view);
  }
  for (const model::LinearDimension& dimension : occurrence.entities.GetDimensions()) {
    RecordTextOrDimension(recorder, dimension, transform, units, view);
  }
  // This switch covers section planes only, so it stands after the texts and dimensions, which are
  // recorded either way.
  if (!view.ShowsSectionPlanes()) return;
  // The bounds are taken once for the whole occurrence and stay optional; they are untransformed,
  // as the placement is passed to the shape builder separately.
  const std::optional<cgmath::BBox3<double>> bounds = occurrence.entities.GetBounds();
  for (const model::SectionPlane& plane : occurrence.entities.GetSectionPlanes()) {
    if (!AnnotationShown(plane, view)) continue;
    // The order of the tests matters: a plane that is both hidden and active is drawn grey, not
    // orange.
    const drawing::OverlayColor color = plane.IsHidden()   ? kHiddenAnnotationColor
                                        : plane.IsActive() ? kActiveSectionPlaneColor
                                                           : kInactiveSectionPlaneColor;
    const cgmath::Plane3<double> placed = plane.GetPlane();
    drawing::RecordSectionPlaneShape(
        recorder, drawing::BuildSectionPlaneShape(placed.point, placed.normal, bounds, transform), color);
  }
}

}  // namespace

void RecordAnnotations(drawing::OverlayRecorder& recorder, const OverlayOccurrences& occurrences,
                       const units::UnitSettings& units, const viewport::ToolView& view) {
  for (const OverlayOccurrences::Occurrence& occurrence : occurrences.AnnotatedOccurrences()) {
    RecordOccurrenceAnnotations(recorder, occurrence, units, view);
  }
}

}  // namespace application
