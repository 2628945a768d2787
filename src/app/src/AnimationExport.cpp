// File > Export Animation: checking the request, asking for a file name and starting the recorder.
#include "app/AnimationExport.h"

#include <utility>

#include "app/AnimationRecorder.h"
#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/ImageExport.h"
#include "application/session/DocumentSession.h"
#include "model/Model.h"

namespace app {

// First half of the export: it checks the request and opens the dialog. CompleteAnimationExport
// starts the recorder once a file is chosen.
void RequestAnimationExport(HostContext& context, const application::ExportAnimationAction& action) {
  if (!context.session.IsDocumentEditable() || context.recorder.IsRecording()) return;
  const AnimationExportOptions options{action.width, action.height, action.frames_per_second};
  const model::Model& model = context.session.GetModel();
  // Checked before the dialog opens, so nobody picks a name for an export that would be refused.
  auto checked = ValidateAnimationOptions(options, model.GetScenes().size(), model.GetSceneTransition());
  if (!checked) {
    context.session.ReportError(std::move(checked.error()));
    return;
  }
  // Kept until the dialog's answer, which brings only a path; a later request replaces them.
  context.state.pending_animation_export = options;
  context.services.OpenFileDialog({.kind = gui::FileDialogKind::kExportAnimation,
                                   .directory = context.state.last_folder,
                                   .defaultName = DefaultExportName(context.session.GetDocumentPath(), ".gif")});
}

void CompleteAnimationExport(HostContext& context, const std::filesystem::path& chosen) {
  RememberFolderOf(context.state, chosen);
  // Taking the options empties the slot, so one request starts at most one recording: a second
  // answer finds none and returns, having only updated the remembered folder.
  const auto options = std::exchange(context.state.pending_animation_export, std::nullopt);
  if (!options) return;
  context.recorder.Start(*options, WriteAnimationTo(context.session, chosen));
}

}  // namespace app
