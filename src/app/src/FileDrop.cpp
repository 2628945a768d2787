// Files dropped on the window: one model file opens, anything else is refused with the reason.
#include "app/FileDrop.h"

#include <filesystem>

#include "app/FileDialogCompletion.h"
#include "app/HostContext.h"
#include "app/ModelImport.h"
#include "app/SaveWorkflow.h"
#include "application/session/DocumentSession.h"
#include "foundation/text/AsciiCase.h"
#include "plugins/extensions/PluginCoordinator.h"

namespace app {
namespace {

bool IsModelFile(const std::filesystem::path& path) {
  const std::string extension = AsciiLower(path.extension().string());
  return extension == ".qrvl" || extension == ".skp";
}

}  // namespace

bool HandleFileDrop(HostContext& context, const std::vector<std::string>& paths) {
  if (context.save_workflow.IsBusy()) return false;
  if (paths.size() != 1) {
    context.session.ReportError("Drop one file at a time.");
    return false;
  }
  const std::filesystem::path path(paths.front());
  if (IsModelFile(path)) {
    OpenModelFile(context, path);
    return true;
  }
  // A plugin's importer reads it on a later frame.
  if (context.plugins != nullptr && context.plugins->ImportFile(path)) return true;
  if (ImportModelFile(context, path)) return true;
  context.session.ReportError("Choose a .skp or .qrvl file, or a file Quarvel or a plugin imports.");
  return false;
}

}  // namespace app
