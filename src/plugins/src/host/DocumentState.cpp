// The document as plugins see it in one frame, and the change events between two such snapshots.
#include "plugins/host/DocumentState.h"

#include "model/Model.h"

namespace plugins {
namespace {

// Exact comparison, and a value that is not a number always differs.
bool Same(double a, double b) {
  // A camera holding a NaN therefore differs even from itself, while 0.0 and -0.0 are equal.
  return a == b;
}

bool SameCamera(const camera::Camera& a, const camera::Camera& b) {
  const auto same_point = [](const auto& p, const auto& q) {
    return Same(p.x, q.x) && Same(p.y, q.y) && Same(p.z, q.z);
  };
  return same_point(a.Eye(), b.Eye()) && same_point(a.Target(), b.Target()) && same_point(a.Up(), b.Up()) &&
         a.IsPerspective() == b.IsPerspective() && Same(a.FieldOfView(), b.FieldOfView());
}

}  // namespace

// Serial, revision, path and selection are read inside one task, so they describe the same moment
// of the document. The viewport comes from the caller and is added only after the read succeeds; a
// failed task gives nullopt, never a half-filled state.
std::optional<DocumentState> CaptureState(document::TaskHost& tasks, const ViewportState& viewport) {
  DocumentState state;
  const document::TaskResult read = tasks.RunReadTask([&](document::DocumentTask& task) -> document::TaskResult {
    state.model_serial = task.model.GetSerial();
    state.model_revision = task.model.GetRevision();
    state.active_path = task.context.path;
    for (const model::DrawingElement& element : task.selection.GetElements()) {
      if (element.IsValid()) state.selection.push_back(element);
    }
    return {};
  });
  if (!read) return std::nullopt;
  state.viewport = viewport;
  return state;
}

// Events come out in a fixed order, and two equal states give an empty list unless the camera
// holds a NaN.
std::vector<std::string> DiffDocumentStates(const DocumentState& before, const DocumentState& after) {
  std::vector<std::string> events;
  if (before.model_serial != after.model_serial) {
    // Path, selection and revision are not compared across two models. Going from serial 4 to 5
    // with a moved camera gives documentClosed, documentOpened, cameraChanged, even if the
    // selection differs too.
    events = {"documentClosed", "documentOpened"};
  } else {
    if (before.active_path != after.active_path) events.emplace_back("activeContextChanged");
    if (before.selection != after.selection) events.emplace_back("selectionChanged");
    if (before.model_revision != after.model_revision) events.emplace_back("modelChanged");
  }
  if (!SameCamera(before.viewport.camera, after.viewport.camera)) events.emplace_back("cameraChanged");
  if (before.viewport.width != after.viewport.width || before.viewport.height != after.viewport.height) {
    events.emplace_back("viewResized");
  }
  return events;
}

}  // namespace plugins
