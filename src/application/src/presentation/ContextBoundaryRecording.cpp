// The dashed box around the active editing context and the active path's steps.
#include <vector>

#include "application/presentation/FrameRecording.h"

namespace application {

// Writes the active path's step ids into the snapshot and appends the boundary's edges to its
// working marks. The ids are replaced on each call, before the early return, so they are current
// even without a box to draw, while marks already recorded are kept.
void RecordContextBoundary(drawing::FrameSnapshot& snapshot, const tools::EditContext& context,
                           const ContextBoundary& boundary) {
  snapshot.active_path_steps.clear();
  for (const model::DrawingElement& step : context.path.GetSteps()) snapshot.active_path_steps.push_back(step.GetId());
  const std::vector<cgmath::Point3<double>> edges = boundary.EdgeSegments();
  if (edges.empty()) return;
  drawing::OverlayRecorder recorder;
  recorder.SetColor({0.25f, 0.25f, 0.25f, 1.0f});
  recorder.SetLineStyle(1);
  recorder.AddWorldPath(drawing::kPathSegments, edges);
  snapshot.working_marks.insert(snapshot.working_marks.end(), recorder.GetCommands().begin(),
                                recorder.GetCommands().end());
}

}  // namespace application
