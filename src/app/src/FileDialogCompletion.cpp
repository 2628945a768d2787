// Acting on the answers of the App's file dialogs, and opening a model file.
#include "app/FileDialogCompletion.h"

#include "app/AnimationExport.h"
#include "app/GltfModelExport.h"
#include "app/HostContext.h"
#include "app/HostState.h"
#include "app/ImageExport.h"
#include "app/ModelImport.h"
#include "app/SaveWorkflow.h"
#include "application/session/DocumentSession.h"
#include "plugins/extensions/PluginCoordinator.h"

namespace app {
namespace {

// Routes each finished file dialog by its kind and by whether a path was chosen. Plugin dialogs go
// to the plugin coordinator either way; the others go to a completion step or a cancellation step.
// The range test needs the plugin kinds to stay contiguous in the enum, from kPluginOpen to
// kInstallPlugin.
bool IsPluginDialog(gui::FileDialogKind kind) {
  return kind >= gui::FileDialogKind::kPluginOpen && kind <= gui::FileDialogKind::kInstallPlugin;
}

void CompleteChosen(HostContext& context, gui::FileDialogKind kind, const std::filesystem::path& path) {
  switch (kind) {
    case gui::FileDialogKind::kOpenModel:
      OpenModelFile(context, path);
      return;
    case gui::FileDialogKind::kSaveProject:
      context.save_workflow.CompleteSaveDialog(path);
      return;
    case gui::FileDialogKind::kExportImage:
      CompleteImageExport(context, path);
      return;
    case gui::FileDialogKind::kExportAnimation:
      CompleteAnimationExport(context, path);
      return;
    case gui::FileDialogKind::kImportModel:
      CompleteModelImport(context, path);
      return;
    case gui::FileDialogKind::kExportGltf:
      CompleteGltfExport(context, path);
      return;
    case gui::FileDialogKind::kRunScript:
      // A later frame runs it; a failure of a script the user chose shows in the status line.
      RememberFolderOf(context.state, path);
      context.state.pending_script = PendingScript{.path = path, .report_failure = true};
      return;
    default:
      // The interface's own windows complete theirs themselves.
      return;
  }
}

// Drops what a request left waiting for its answer, so that old export settings do not linger. A
// glTF export stores nothing and needs no step here.
void CompleteCancelled(HostContext& context, gui::FileDialogKind kind) {
  if (kind == gui::FileDialogKind::kSaveProject) context.save_workflow.CompleteSaveDialog(std::nullopt);
  if (kind == gui::FileDialogKind::kExportImage) context.state.pending_image_export.reset();
  if (kind == gui::FileDialogKind::kExportAnimation) context.state.pending_animation_export.reset();
}

}  // namespace

void CompleteFileDialog(HostContext& context, const gui::FileDialogResult& result) {
  if (IsPluginDialog(result.kind)) {
    if (result.path) RememberFolderOf(context.state, *result.path);
    if (context.plugins != nullptr) {
      // The offset from kPluginOpen becomes the PluginDialogKind: the first kind gives 0, the next
      // 1. Both enums must therefore keep the same order.
      const int32_t plugin_kind =
          static_cast<int32_t>(result.kind) - static_cast<int32_t>(gui::FileDialogKind::kPluginOpen);
      // An empty path is passed on as well, so the coordinator also learns of a cancelled dialog.
      context.plugins->CompleteDialog(static_cast<extensions::PluginDialogKind>(plugin_kind), result.path);
    }
    return;
  }
  if (result.path) {
    CompleteChosen(context, result.kind, *result.path);
  } else {
    CompleteCancelled(context, result.kind);
  }
}

void OpenModelFile(HostContext& context, const std::filesystem::path& path) {
  auto opened = context.session.OpenDocument(path);
  if (opened) {
    // Remembered only after a successful open; a failure reports its message and leaves the last
    // folder as it was.
    RememberFolderOf(context.state, path);
  } else {
    context.session.ReportError(std::move(opened.error().message));
  }
}

}  // namespace app
