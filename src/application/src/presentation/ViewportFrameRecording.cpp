// The frame's overlay lists: selection highlight, guides and annotations of the open document, the selected plugin
// items drawn into the view's overlay, and the sun.
#include <algorithm>
#include <utility>
#include <vector>

#include "application/plugins/PluginToolAdapter.h"
#include "application/presentation/FrameRecording.h"
#include "application/presentation/OverlayOccurrences.h"
#include "application/presentation/SelectionOverlay.h"
#include "model/Model.h"
#include "model/SunDirection.h"
#include "tools/Tool.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application {
namespace {

// Assembles the snapshot of one viewport frame. RecordViewportFrame records the selection, guides
// and annotations into separate recorders, while plugin items, plugin shapes and the current tool
// draw into the view's own overlay. That drawing has to fall between ResetOverlay and
// FillFrameSnapshot. The recorded lists and the sun are then added to the filled snapshot.
constexpr drawing::OverlayColor kGuideColor{0.35f, 0.35f, 0.35f, 1.0f};
constexpr float kGuidePointSize = 7;
constexpr drawing::OverlayColor kPluginSelectionColor{1.0f, 0.45f, 0.0f, 1.0f};
constexpr float kPluginSelectionWidth = 3;
// Half of the mark's side: a point shown at (100, 50) gets a square from (95.5, 45.5) to (104.5,
// 54.5).
constexpr float kPluginPointHalfSide = 4.5f;

// Every shown guide of the model in one call for the lines and one for the points; only those in camera-facing
// components are placed again for this frame.
void RecordGuides(drawing::OverlayRecorder& recorder, const OverlayOccurrences& occurrences,
                  const viewport::ToolView& view) {
  recorder.SetColor(kGuideColor);
  recorder.SetLineWidth(1);
  recorder.SetLineStyle(1);
  const std::vector<OverlayOccurrences::Occurrence>& facing = occurrences.FacingGuideOccurrences();
  // Without camera-facing guides the collected lists are recorded directly, with no copying.
  if (facing.empty()) {
    if (!occurrences.GuideLines().empty()) recorder.AddSegments(occurrences.GuideLines());
    if (!occurrences.GuidePoints().empty()) recorder.AddPoints(occurrences.GuidePoints(), kGuidePointSize);
    return;
  }
  // These are copies, because the camera-facing guides appended below hold for this frame only and
  // must not enter the lists kept in occurrences.
  std::vector<drawing::OverlayLine> lines = occurrences.GuideLines();
  std::vector<cgmath::Point3<double>> points = occurrences.GuidePoints();
  for (const OverlayOccurrences::Occurrence& occurrence : facing) {
    // The transformation is asked from the view for each occurrence, since it changes with the
    // camera.
    AppendShownGuides(occurrence.entities,
                      view.FacingTransform(occurrence.path, occurrence.transform, occurrence.facing_camera), view,
                      lines, points);
  }
  if (!lines.empty()) recorder.AddSegments(lines);
  if (!points.empty()) recorder.AddPoints(points, kGuidePointSize);
}

// The items the user picked among the plugins' pickable items: their segments and square point marks on screen.
void DrawSelectedPluginItems(viewport::ToolView& view) {
  view.SetOverlayColor(kPluginSelectionColor);
  view.SetOverlayLineWidth(kPluginSelectionWidth);
  const std::vector<viewport::PluginPickableItem>& items = view.PluginPickableItems();
  for (const std::string& key : view.GetPluginSelection()) {
    const auto item = std::ranges::find(items, key, &viewport::PluginPickableItem::id);
    // A selected id may no longer be among the pickable items; it is passed over and the selection
    // stays as it is.
    if (item == items.end()) continue;
    std::vector<cgmath::Point2<float>> segments;
    // Points are taken in pairs, and a last one without a partner is ignored: five points give two
    // segments. Writing i + 1 < size also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < item->segments.size(); i += 2) {
      // A segment the view cannot project is left out as a whole, so the screen list always holds
      // complete pairs.
      if (const auto shown = view.ProjectSegment(item->segments[i], item->segments[i + 1])) {
        segments.push_back(shown->first);
        segments.push_back(shown->second);
      }
    }
    if (!segments.empty()) view.DrawOverlayScreenPrimitives(drawing::kPathSegments, segments);
    std::vector<cgmath::Point2<float>> squares;
    for (const cgmath::Point3<double>& point : item->points) {
      const auto at = view.ProjectPoint(point);
      if (!at) continue;
      const float left = at->x - kPluginPointHalfSide, right = at->x + kPluginPointHalfSide;
      const float top = at->y - kPluginPointHalfSide, bottom = at->y + kPluginPointHalfSide;
      // Two triangles form each square and share the diagonal from top left to bottom right.
      squares.insert(squares.end(),
                     {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}});
    }
    if (!squares.empty()) view.DrawOverlayScreenPrimitives(drawing::kPathTriangles, squares);
  }
  // Color and width are state of the view, so they are set back to opaque black and 1 before
  // plugin shapes and the tool draw.
  view.SetOverlayLineWidth(1);
  view.SetOverlayColor({0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace

drawing::FrameSnapshot RecordViewportFrame(viewport::View& view, const std::optional<FrameDocument>& document,
                                           SelectionOverlay* selection_overlay,
                                           const std::optional<model::SunSettings>& sun_preview,
                                           const ToolDrawing& tool) {
  drawing::OverlayRecorder selection;
  drawing::OverlayRecorder guides;
  drawing::OverlayRecorder annotations;
  if (document) {
    SelectionOverlay fresh_overlay;
    // A caller that passes its overlay keeps the cached geometry between frames. The local one
    // starts empty and collects everything for this frame alone.
    SelectionOverlay& overlay = selection_overlay != nullptr ? *selection_overlay : fresh_overlay;
    overlay.Record(selection, document->context, &view, document->model.GetUnitSettings());
  }
  view.ResetOverlay();
  if (document) {
    OverlayOccurrences fresh_occurrences;
    OverlayOccurrences& occurrences = document->overlays != nullptr ? *document->overlays : fresh_occurrences;
    // Has to run before the two recording calls below, which read the occurrences it brings up to
    // date.
    occurrences.Update(document->model, view);
    RecordGuides(guides, occurrences, view);
    RecordAnnotations(annotations, occurrences, document->model.GetUnitSettings(), view);
  }
  DrawSelectedPluginItems(view);
  if (!tool.plugin_shapes.empty()) DrawPluginToolShapes(view, tool.plugin_shapes);
  if (tool.tools != nullptr && tool.context != nullptr) {
    // There may be no current tool, in which case nothing more is drawn.
    if (tools::Tool* current = tool.tools->FindCurrent()) current->Draw(*tool.context);
  }

  drawing::FrameSnapshot snapshot;
  // Filled only after all drawing into the view is done; the assignments below then set the fields
  // that come from the recorders.
  view.FillFrameSnapshot(snapshot);
  snapshot.guides = guides.GetCommands();
  snapshot.guides_on = view.ShowsGuides();
  snapshot.annotations = annotations.GetCommands();
  snapshot.working_marks = selection.GetCommands();
  if (document) {
    // A preview takes the place of the model's sun settings without changing the model, and it
    // counts only while a document is open.
    const model::SunSettings& sun = sun_preview ? *sun_preview : document->model.GetSun();
    // The direction is computed only when shadows are on; otherwise the snapshot's sun fields are
    // left alone.
    if (sun.shadows) {
      snapshot.sun = true;
      snapshot.sun_direction = model::SunDirection(sun);
    }
  }
  return snapshot;
}

}  // namespace application
